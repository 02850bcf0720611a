/*
 * Builds the two side panels as a heading above a scroll body, and swaps the widget that body
 * shows. Both panels pass setContent on to setScrollContent, which takes the old widget out,
 * queues its deletion and puts the new one in. The drawer does not collapse itself: a click on its
 * button emits toggleRequested, and nothing changes until setCollapsed is called.
 */
#include "ui/frame/Panels.h"

#include "ui/controls/IconButton.h"
#include "ui/controls/ScrollFocusRing.h"
#include "ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrine::ui {

QScrollArea* makeScrollBody(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport is a widget of its own, so its fill is turned off as well as the area's
    // background; otherwise it would cover the panel's colour.
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    showFocusRingOn(area);
    return area;
}

// The area takes ownership of content. Null leaves the body empty. Content must not be the widget
// already shown, since that one is queued for deletion here before setWidget would put it back.
void setScrollContent(QScrollArea* area, QWidget* content)
{
    if (QWidget* old = area->takeWidget()) {
        // Deleted later, as the change may come from inside it (a click),
        // and at the latest with the area: a retired view never outlives the
        // frame, and so never the stores it was built over.
        old->hide();
        old->deleteLater();
        // takeWidget leaves the old widget without a parent, so the area's destructor would no
        // longer delete it. With old as the context, the connection goes away once deleteLater has
        // run, so it is not deleted twice.
        QObject::connect(area, &QObject::destroyed, old, [old] { delete old; });
    }
    if (content) {
        area->setWidget(content);
        // setWidget turns background filling on; the panel paints beneath.
        content->setAutoFillBackground(false);
    }
}

InspectorPanel::InspectorPanel(QWidget* parent)
    : Surface(parent, Token::Surface, Surface::None)
{
    setAccessibleName(QStringLiteral("Inspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new TextLabel(QStringLiteral("Inspector"), this, TextSize::Micro, Token::InkMuted, kWeightMedium);
    heading->setMicroCaps(true);
    column->addWidget(padded(heading, 16, 14, 16, 8));
    m_body = makeScrollBody(this);
    // The body takes Tab to scroll by keys: a reader names what it scrolls.
    m_body->setAccessibleName(QStringLiteral("Inspector content"));
    column->addWidget(m_body, 1);
}

void InspectorPanel::setContent(QWidget* content)
{
    setScrollContent(m_body, content);
}

ResultsDrawer::ResultsDrawer(QWidget* parent)
    : Surface(parent, Token::Surface, Surface::Top)
{
    setAccessibleName(QStringLiteral("Results"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    auto* heading = new TextLabel(QStringLiteral("Results"), header, TextSize::Micro, Token::InkMuted, kWeightMedium);
    heading->setMicroCaps(true);
    row->addWidget(heading);
    row->addStretch(1);
    m_toggle = new IconButton(IconName::ChevronDown, QStringLiteral("Collapse results drawer"), header,
                              ButtonVariant::Ghost, ControlSize::Sm);
    connect(m_toggle, &QAbstractButton::clicked, this, &ResultsDrawer::toggleRequested);
    row->addWidget(m_toggle);
    column->addWidget(header);
    m_body = makeScrollBody(this);
    m_body->setAccessibleName(QStringLiteral("Results content"));
    column->addWidget(m_body, 1);
}

void ResultsDrawer::setContent(QWidget* content)
{
    setScrollContent(m_body, content);
}

// Hides only the body: the header and its button stay, so the drawer can be opened again. The
// drawer's own height is left to the caller. The constructor's icon and name match the expanded
// state.
void ResultsDrawer::setCollapsed(bool collapsed)
{
    m_body->setVisible(!collapsed);
    m_toggle->setIconName(collapsed ? IconName::ChevronUp : IconName::ChevronDown);
    m_toggle->setAccessibleName(collapsed ? QStringLiteral("Expand results drawer")
                                          : QStringLiteral("Collapse results drawer"));
}

} // namespace kestrine::ui
