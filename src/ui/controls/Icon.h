#pragma once
// Line pictograms drawn on a 16-unit grid with a 1.5 px stroke, and the
// Icon widget that shows one (hidden from assistive technology).

#include "ui/theme/Tokens.h"

#include <QWidget>

class QPainter;

namespace kestrine::ui {

enum class IconName {
    Beaker,
    Library,
    Upload,
    Grid,
    Chart,
    Document,
    Monitor,
    Sun,
    Moon,
    Info,
    Warning,
    CrossCircle,
    CheckCircle,
    Close,
    ChevronDown,
    ChevronUp,
    ChevronRight,
    Check,
    Flask,
    FolderOpen,
    Save,
    Trash,
    Search,
    Keyboard,
    Copy,
    Reload,
    Undo,
    Redo,
};

/// Draws `name` into `rect` (square) with the given colour; the stroke is
/// 1.5 px at 16 px and scales with the rect.
void paintIcon(QPainter& painter, const QRectF& rect, IconName name, const QColor& color);

class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(IconName name, QWidget* parent = nullptr, int size = 16, Token color = Token::Ink);
    void setName(IconName name);
    void setColorToken(Token token);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconName m_name;
    Token m_color;
};

} // namespace kestrine::ui
