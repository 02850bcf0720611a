#pragma once
// The Library's cards: a way in (a button with an accent pictogram, a title
// and a subtitle) and the "Open now" card of the open workbook.

#include "ui/controls/Icon.h"
#include "ui/controls/Interactive.h"

#include <QWidget>

class QPainter;

namespace kestrine::ui {

class Button;

/// A card's surface with a hairline border in `border`, over the widget.
void paintCardFrame(QPainter& p, const QWidget* card, const QColor& border);
class TextLabel;

/// A card that is a button: accent pictogram (18 px), title, subtitle.
class WayInCard : public Interactive {
    Q_OBJECT
public:
    WayInCard(IconName icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {280, 76}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconName m_icon;
    QString m_title;
    QString m_subtitle;
};

/// "Open now", the open workbook's name and summary line, "Open" and "Save".
class OpenNowCard : public QWidget {
    Q_OBJECT
public:
    explicit OpenNowCard(QWidget* parent = nullptr);
    void setWorkbook(const QString& name, const QString& summary);

    Button* openButton() const { return m_open; }
    Button* saveButton() const { return m_save; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_name;
    TextLabel* m_summary;
    Button* m_open;
    Button* m_save;
};

} // namespace kestrine::ui
