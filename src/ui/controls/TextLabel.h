#pragma once
// A plain-text label drawn in a token colour and a type-scale font. Text
// from data never turns into markup here. A wrapping label remembers its
// height at each width asked for its text: a window's layout asks the
// same few widths again and again, and QLabel lays the text out anew each
// time.

#include "ui/theme/Theme.h"

#include <QHash>
#include <QLabel>

namespace kestrine::ui {

class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, QWidget* parent = nullptr, TextSize size = TextSize::Sm,
                       Token color = Token::Ink, int weight = kWeightRegular, FontFamily family = FontFamily::Sans);

    void setColorToken(Token token);
    Token colorToken() const { return m_color; }
    /// Small upper-case label with micro tracking.
    void setMicroCaps(bool on);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    Token m_color;
    mutable QString m_heightsText; ///< the text `m_heights` were measured for
    mutable QHash<int, int> m_heights;
};

/// Wraps `widget` in a container with the given margins (style-sheet
/// polishing never resets them, unlike a label's own contents margins).
QWidget* padded(QWidget* widget, int left, int top, int right, int bottom);

/// A heading at the given size, semibold.
TextLabel* makeHeading(const QString& text, QWidget* parent, TextSize size = TextSize::Lg);

} // namespace kestrine::ui
