#pragma once
// One line of the QC verdict in the results panel: a dot in the colour of
// the check's level, then "{label}:" in medium weight, the measured text,
// the threshold in parentheses (faint) and, unless the check passed,
// " — {remedy}", wrapping at words. The text is shaped once as one line;
// at any width that holds it whole (the usual case) that line is measured
// and drawn, and only narrower widths lay the text out again, once each.
// So a new result only costs the lines whose text changed, once.

#include "analysis/QuantResult.h"
#include "ui/theme/Theme.h"

#include <QHash>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace kestrine::ui {

/// The wrapped text of a check line; on the bus a static text whose name is
/// the line as read aloud and whose description is the level.
class CheckText : public QWidget {
    Q_OBJECT
public:
    explicit CheckText(QWidget* parent = nullptr);

    void setCheck(const QcCheck& check);
    const QString& text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// The text laid out at `width` (kept for the last width asked).
    const QTextLayout& layoutAt(int width) const;
    /// The whole text on one line, shaped once per text.
    const QTextLayout& naturalLayout() const;
    int naturalWidth() const;
    void forget();

    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    mutable std::unique_ptr<QTextLayout> m_natural;
    mutable int m_naturalWidth = -1;
    mutable QHash<int, int> m_heights;
};

class CheckLine : public QWidget {
    Q_OBJECT
public:
    explicit CheckLine(QWidget* parent = nullptr);

    void setCheck(const QcCheck& check);
    CheckText* text() const { return m_text; }

private:
    class Dot;
    Dot* m_dot;
    CheckText* m_text;
};

/// The colour of a QC level: pass ok, warn warning, fail danger.
Token levelToken(const std::string& level);

} // namespace kestrine::ui
