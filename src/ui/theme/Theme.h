#pragma once
// The one theme object: resolves the mode (light, dark or the system's
// scheme), hands out token colours and fonts, and tells every widget to
// repaint when anything changes.

#include "store/uiStore.h"
#include "ui/theme/Tokens.h"

#include <QFont>
#include <QObject>
#include <QPalette>

class QPainter;
class QRectF;
class QWidget;

namespace kestrine::ui {

enum class FontFamily { Sans, Mono };

class Theme : public QObject {
    Q_OBJECT
public:
    /// The application's theme (created on first use).
    static Theme& instance();

    /// The user's choice; System follows the operating system.
    void setMode(ThemeMode mode);
    ThemeMode mode() const { return m_mode; }
    /// The operating system's colour-scheme preference.
    void setSystemDark(bool dark);
    bool systemDark() const { return m_systemDark; }
    void setReducedMotion(bool reduced);
    bool reducedMotion() const { return m_reducedMotion; }

    /// True when the dark values apply.
    bool isDark() const;

    QColor color(Token token) const;
    /// The token at `percent` % opacity.
    QColor color(Token token, int percent) const;
    /// r, g and b × 1.1, clamped (hover on filled buttons).
    static QColor brighten(const QColor& color);

    /// Duration of colour transitions (0 with reduced motion).
    int durationFastMs() const;

    /// A font of the shipped families; weights above 600 are capped so no
    /// synthetic bold is ever produced.
    static QFont font(TextSize size, int weight = kWeightRegular, FontFamily family = FontFamily::Sans);
    /// Small upper-case label font (micro, tracking 0.08 em).
    static QFont microCaps(int weight = kWeightMedium, FontFamily family = FontFamily::Sans);
    /// JetBrains Mono Italic 400 (extrapolated values).
    static QFont monoItalic(TextSize size);

    QPalette palette() const;
    QString styleSheet() const;

    /// Applies palette and style sheet to the application and repaints
    /// every widget.
    void apply();

signals:
    void changed();

private:
    Theme() = default;
    void update();

    ThemeMode m_mode = ThemeMode::System;
    bool m_systemDark = false;
    bool m_reducedMotion = false;
    bool m_appliedDark = false;
    bool m_applied = false;
};

inline Theme& theme()
{
    return Theme::instance();
}
inline QColor tok(Token token)
{
    return Theme::instance().color(token);
}
inline QColor tok(Token token, int percent)
{
    return Theme::instance().color(token, percent);
}

/// Soft drop shadows approximated with stacked translucent rounded rects.
enum class Shadow { Pop, Modal, Page };
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, Shadow kind);

/// Registers the packaged fonts; returns false when any failed to load.
bool registerApplicationFonts();

} // namespace kestrine::ui
