/*
 * Turns a drop, a file choice or a paste into one of two signals, fileChosen or textPasted. The
 * dashed zone is a plain child widget of fixed size; its parent handles its events through an
 * event filter and paints its frame behind it. Drag and drop events share one test of the dropped
 * URLs, so a drag is accepted exactly when its drop would be.
 */
#include "ui/views/import/DropZone.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/Icon.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

// `choose` must hold a callable, since the button's click calls it without checking.
DropZone::DropZone(ChooseFile choose, QWidget* parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    m_zone = new QWidget(this);
    m_zone->setAccessibleName(QStringLiteral("Drop zone"));
    m_zone->setAccessibleDescription(QStringLiteral("Drop a plate-reader file here, choose one, or paste a table."));
    m_zone->setFixedSize(440, 220);
    m_zone->setFocusPolicy(Qt::StrongFocus);
    // Set on the zone alone, so the margin around it takes no drops.
    m_zone->setAcceptDrops(true);
    m_zone->installEventFilter(this);
    auto* column = new QVBoxLayout(m_zone);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new Icon(IconName::Upload, m_zone, 24, Token::Signal), 0, Qt::AlignHCenter);
    column->addWidget(
        new TextLabel(QStringLiteral("Drop a plate-reader file here, or"), m_zone, TextSize::Sm, Token::Ink), 0,
        Qt::AlignHCenter);
    auto* chooseButton = new Button(QStringLiteral("Choose a file"), m_zone, ButtonVariant::Secondary);
    connect(chooseButton, &QAbstractButton::clicked, this, [this] {
        // An empty answer means the choice was cancelled, and no signal is sent.
        if (std::optional<QString> path = m_choose()) {
            emit fileChosen(*path);
        }
    });
    column->addWidget(chooseButton, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral(".csv, .tsv, .txt, .xlsx, .xls — or paste (⌘V)"), m_zone,
                                    TextSize::Xs, Token::InkFaint),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(m_zone, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

// Later URLs are not looked at: a web link followed by a local file gives nothing.
std::optional<QString> DropZone::firstDroppedFile(const QList<QUrl>& urls)
{
    // Only the first dropped file is imported, and only a local one.
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    return urls.front().toLocalFile();
}

// The receiver answers through a pointer to a local variable, so it must be connected directly; a
// queued slot would run after this has returned. With no receiver the answer stays false.
bool DropZone::paste()
{
    const QString text = QApplication::clipboard()->text();
    bool taken = false;
    emit textPasted(text, &taken);
    return taken;
}

// Returning true ends the event here; returning false lets the zone handle it as usual.
bool DropZone::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_zone) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A click on the zone's text puts the keyboard focus in the zone.
        m_zone->setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::FocusIn:
    // The frame is drawn by this widget, not the zone, so a focus change in the zone has to
    // repaint the parent.
    case QEvent::FocusOut: update(); return false;
    // Keys that the focused button leaves unhandled travel up to the zone, so pasting works from
    // there too.
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            // Blank text is left alone, so the paste goes on to others.
            return paste();
        }
        return false;
    }
    case QEvent::ContextMenu: {
        QMenu menu(m_zone);
        QAction* pasteAction = menu.addAction(QStringLiteral("Paste"));
        pasteAction->setEnabled(!QApplication::clipboard()->text().trimmed().isEmpty());
        // exec() gives null when the menu is dismissed, which never equals the action, so nothing
        // is pasted.
        if (menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos()) == pasteAction) {
            paste();
        }
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (firstDroppedFile(drag->mimeData()->urls())) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (std::optional<QString> path = firstDroppedFile(drop->mimeData()->urls())) {
            drop->acceptProposedAction();
            emit fileChosen(*path);
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void DropZone::paintEvent(QPaintEvent*)
{
    guardPaint(this, "DropZone", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = m_zone->hasFocus();
        QPen pen(tok(focused ? Token::Signal : Token::LineStrong), focused ? 1.5 : 1, Qt::DashLine);
        // Dash lengths count in pen widths: 4 on and 3 off at width 1, but 6 and 4.5 pixels at the
        // focused width of 1.5.
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.setBrush(tok(Token::Surface));
        // The zone's geometry is already in this widget's coordinates. The half-pixel inset makes
        // 440 by 220 into 439 by 219 and puts a 1 pixel line squarely on whole pixels.
        p.drawRoundedRect(QRectF(m_zone->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    });
}

} // namespace kestrine::ui
