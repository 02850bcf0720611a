/*
 * Decides whether the light or the dark values apply and pushes the result to the widgets as a
 * style sheet, a palette and the changed() signal. The mode and system-scheme setters store their
 * input and go through update(), which runs the full apply() only when the light/dark result
 * differs from the one last applied. palette() and styleSheet() look their tokens up for the
 * current isDark() state, so a QColor fetched earlier stays as it was after a switch and has to be
 * asked for again on changed(). The font and shadow helpers take what they need as arguments and
 * keep no state.
 */
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

Theme& Theme::instance()
{
    // Allocated once and never deleted, so no destructor runs at exit and late callers can still
    // read colours.
    static Theme* theme = new Theme; // lives as long as the process
    return *theme;
}

void Theme::setMode(ThemeMode mode)
{
    // Setting the mode it already has still ends in changed(), since update() compares colours,
    // not modes.
    m_mode = mode;
    update();
}

void Theme::setSystemDark(bool dark)
{
    // Stored in every mode, though isDark() reads it only under System: a change that arrives
    // while Light is chosen takes effect once the mode goes back to System.
    m_systemDark = dark;
    update();
}

void Theme::setReducedMotion(bool reduced)
{
    if (m_reducedMotion == reduced) {
        return;
    }
    m_reducedMotion = reduced;
    // No colour depends on this flag, so listeners are told without a restyle.
    emit changed();
}

bool Theme::isDark() const
{
    switch (m_mode) {
    case ThemeMode::Dark: return true;
    case ThemeMode::Light: return false;
    case ThemeMode::System: break;
    }
    return m_systemDark;
}

QColor Theme::color(Token token) const
{
    // tokenHex() throws std::out_of_range for Token::Count, which has no table entry.
    return QColor(QLatin1String(tokenHex(token, isDark())));
}

QColor Theme::color(Token token, int percent) const
{
    QColor c = color(token);
    c.setAlphaF(std::clamp(percent, 0, 100) / 100.0);
    return c;
}

QColor Theme::brighten(const QColor& color)
{
    // Each channel is rounded, then capped: #0d7c74 (13, 124, 116) becomes (14, 136, 128). A
    // channel at 0 stays at 0, so black does not get lighter.
    auto up = [](int v) { return std::min(255, static_cast<int>(std::lround(v * 1.1))); };
    return QColor(up(color.red()), up(color.green()), up(color.blue()), color.alpha());
}

int Theme::durationFastMs() const
{
    return m_reducedMotion ? 0 : kDurationFastMs;
}

QFont Theme::font(TextSize size, int weight, FontFamily family)
{
    QFont f;
    if (family == FontFamily::Sans) {
        // Inter carries the symbols Instrument Sans lacks (µ, ±, ², ³).
        f.setFamilies({QStringLiteral("Instrument Sans"), QStringLiteral("Inter")});
        f.setStyleHint(QFont::SansSerif);
    } else {
        f.setFamilies({QStringLiteral("JetBrains Mono")});
        f.setStyleHint(QFont::Monospace);
    }
    f.setPixelSize(typeStep(size).pixelSize);
    // The caps match the upright files in registerApplicationFonts(): Sans goes up to 600, Mono
    // only to 500. A request for 600 in Mono therefore yields 500, and anything below 400 yields
    // 400.
    const int cap = family == FontFamily::Mono ? kWeightMedium : kWeightSemibold;
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, kWeightRegular, cap)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont Theme::microCaps(int weight, FontFamily family)
{
    QFont f = font(TextSize::Micro, weight, family);
    f.setCapitalization(QFont::AllUppercase);
    // The tracking is in em but AbsoluteSpacing takes pixels, hence the product: 11 × 0.08 = 0.88
    // px.
    f.setLetterSpacing(QFont::AbsoluteSpacing, typeStep(TextSize::Micro).pixelSize * kTrackingMicro);
    return f;
}

QFont Theme::monoItalic(TextSize size)
{
    // There is no weight parameter because the one packaged italic is Mono 400.
    QFont f = font(size, kWeightRegular, FontFamily::Mono);
    f.setStyle(QFont::StyleItalic);
    return f;
}

QPalette Theme::palette() const
{
    QPalette p;
    const QColor canvas = color(Token::Canvas), surface = color(Token::Surface), ink = color(Token::Ink);
    p.setColor(QPalette::Window, canvas);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, color(Token::SurfaceSunk));
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, color(Token::OnAccent));
    p.setColor(QPalette::Highlight, color(Token::Signal));
    p.setColor(QPalette::HighlightedText, color(Token::OnAccent));
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, color(Token::InkFaint));
    p.setColor(QPalette::Link, color(Token::Signal));
    p.setColor(QPalette::Mid, color(Token::Line));
    p.setColor(QPalette::Dark, color(Token::LineStrong));
    p.setColor(QPalette::Light, surface);
    p.setColor(QPalette::Midlight, color(Token::SurfaceSunk));
    p.setColor(QPalette::Shadow, color(Token::LineStrong));
    // This must follow the calls above: setColor() without a group writes the Disabled group too
    // and would overwrite these faded values.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, color(Token::Ink, 40));
    }
    return p;
}

QString Theme::styleSheet() const
{
    auto hex = [this](Token t) { return color(t).name(QColor::HexRgb); };
    auto rgba = [this](Token t, int pct) {
        const QColor c = color(t, pct);
        // Alpha is written on the 0–255 scale, so 40 % comes out as 102.
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    QString css;
    // The state rules have equal specificity, so the later one wins: a focused field that is also
    // invalid keeps the Danger border. Moving the invalid rule above hover or focus would lose
    // that.
    css += QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                          " padding: 0 8px; min-height: 30px; max-height: 30px; selection-background-color: %4;"
                          " selection-color: %5; }\n"
                          "QLineEdit:hover { border-color: %6; }\n"
                          "QLineEdit:focus { border: 1px solid %4; }\n"
                          "QLineEdit[invalid=\"true\"] { border-color: %7; }\n"
                          "QLineEdit:disabled { color: %8; background: %9; }\n")
               .arg(hex(Token::Surface), hex(Token::Ink), hex(Token::Line), hex(Token::Signal), hex(Token::OnAccent),
                    hex(Token::LineStrong), hex(Token::Danger), rgba(Token::Ink, 40), rgba(Token::Surface, 40));
    // A 10 px bar less 2 px of margin on each side leaves a 6 px handle, so the 3 px radius rounds
    // its ends fully. The 24 px minimum keeps the handle large enough to grab in long content.
    css += QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
               "QScrollBar::handle { background: %1; border-radius: 3px; margin: 2px; }\n"
               "QScrollBar::handle:vertical { min-height: 24px; }\n"
               "QScrollBar::handle:horizontal { min-width: 24px; }\n"
               "QScrollBar::handle:hover { background: %2; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"
               "QScrollArea, QScrollArea > QWidget > QWidget#scrollBody { background: transparent; border: none; }\n"
               "QAbstractScrollArea { border: none; }\n")
               .arg(hex(Token::Line), hex(Token::LineStrong));
    // Menus are windows of their own, built after the theme was applied:
    // the sheet, not the palette, gives them the theme's colours.
    css += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }\n"
                          "QMenu::item { padding: 5px 16px 5px 12px; border-radius: 4px; }\n"
                          "QMenu::item:selected { background: %4; }\n"
                          "QMenu::item:disabled { color: %5; }\n")
               .arg(hex(Token::Surface), hex(Token::Ink), hex(Token::Line), hex(Token::SurfaceSunk),
                    hex(Token::InkFaint));
    return css;
}

void Theme::apply()
{
    m_applied = true;
    // Recorded before changed() goes out, so a slot that calls setMode() is compared with the new
    // state, not the old one.
    m_appliedDark = isDark();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(styleSheet());
        const QPalette pal = palette();
        // Only windows that exist now get the palette; their children inherit it where they have
        // not set colours of their own.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            w->setPalette(pal);
            w->update();
        }
    }
    emit changed();
}

void Theme::update()
{
    // Before the first apply() m_applied is false, so the first call always styles. Later, going
    // from System on a dark desktop to Dark takes this short path.
    if (m_applied && m_appliedDark == isDark()) {
        emit changed(); // same colours; listeners may still show the mode
        return;
    }
    apply();
}

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, Shadow kind)
{
    struct Layer {
        qreal dy, blur, spread;
        int alpha;
    };
    std::vector<Layer> layers;
    switch (kind) {
    case Shadow::Pop: layers = {{1, 2, 0, 0x0f}, {8, 24, -8, 0x24}}; break;
    case Shadow::Modal: layers = {{24, 64, -16, 0x47}}; break;
    case Shadow::Page: layers = {{1, 3, 0, 0x1a}, {1, 2, -1, 0x1a}}; break;
    }
    // Paired with restore() below, so the caller's pen and brush survive.
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const Layer& layer : layers) {
        // A blur of radius b is approximated by `steps` rings whose alphas
        // add up to the layer's alpha at the centre.
        const int steps = std::max(2, static_cast<int>(layer.blur / 3));
        // A negative spread shrinks the shape: -8 pulls every side in by 8 before dy moves it
        // down.
        const QRectF base =
            rect.adjusted(-layer.spread, -layer.spread, layer.spread, layer.spread).translated(0, layer.dy);
        for (int i = 0; i < steps; ++i) {
            // Rings run from largest to smallest. The second Pop layer has blur 24, hence 8 steps,
            // and grow goes 12, 9, 6 and so on to -9; the rings overlap most in the middle, which
            // makes the edge fade.
            const qreal grow = layer.blur / 2 * (1.0 - 2.0 * i / steps);
            const QRectF r = base.adjusted(-grow, -grow, grow, grow);
            // On a small rect the inward rings can shrink to nothing.
            if (r.width() <= 0 || r.height() <= 0) {
                continue;
            }
            // Integer division: 0x24 (36) over 8 steps gives 4 per ring. The minimum of 1 keeps a
            // ring from becoming fully transparent.
            painter.setBrush(QColor(0, 0, 0, std::max(1, layer.alpha / steps)));
            painter.drawRoundedRect(r, radius + std::max<qreal>(0, grow), radius + std::max<qreal>(0, grow));
        }
    }
    painter.restore();
}

bool registerApplicationFonts()
{
    static const char* const kFiles[] = {
        ":/fonts/instrument-sans-latin-400-normal.ttf",
        ":/fonts/instrument-sans-latin-500-normal.ttf",
        ":/fonts/instrument-sans-latin-600-normal.ttf",
        ":/fonts/jetbrains-mono-latin-400-normal.ttf",
        ":/fonts/jetbrains-mono-latin-500-normal.ttf",
        ":/fonts/jetbrains-mono-latin-400-italic.ttf",
        ":/fonts/inter-symbols-Regular.otf",
        ":/fonts/inter-symbols-Medium.otf",
        ":/fonts/inter-symbols-SemiBold.otf",
    };
    bool ok = true;
    for (const char* file : kFiles) {
        // The load stands before `&& ok` so that the remaining files are still tried after a
        // failure; the other way round, the first failure would skip them. addApplicationFont()
        // returns -1 on failure.
        ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
    }
    return ok;
}

} // namespace kestrine::ui
