/*
 * Shows a modal panel as a child widget stretched over its host rather than as a window of its
 * own. open() saves the focused widget, fits the backdrop to the host, places the panel and then
 * shows both; close() hides them and hands the focus back. While the dialog is visible, an event
 * filter on the host repeats the fitting on each resize. Keys that the panel's controls leave
 * unhandled travel up to keyPressEvent(), and Tab requests to focusNextPrevChild().
 */
#include "ui/controls/Dialog.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TabOrder.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// The panel itself: surface, border, modal shadow drawn by the backdrop.
class DialogPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "DialogPanel", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(tok(Token::Line), 1));
            p.setBrush(tok(Token::Surface));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
        });
    }
};

} // namespace

Dialog::Dialog(QWidget* host, const QString& title, const QString& description)
    : QWidget(host)
    , m_host(host)
{
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new DialogPanel(this);
    m_panel->setAccessibleName(title);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(20, 16, 16, 20);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->setContentsMargins(0, 4, 0, 0);
    auto* titleLabel = new TextLabel(title, m_panel, TextSize::Base, Token::Ink, kWeightSemibold);
    titles->addWidget(titleLabel);
    if (!description.isEmpty()) {
        auto* desc = new TextLabel(description, m_panel, TextSize::Sm, Token::InkMuted);
        desc->setWordWrap(true);
        titles->addWidget(desc);
    }
    header->addLayout(titles, 1);
    m_close = new IconButton(IconName::Close, QStringLiteral("Close"), m_panel, ButtonVariant::Ghost, ControlSize::Sm);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 12, 4, 0);
    m_content->setSpacing(10);
    column->addLayout(m_content);

    connect(m_close, &QAbstractButton::clicked, this, &Dialog::close);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // The overlay takes its size from the host by hand, so it has to watch the host's resize
    // events.
    host->installEventFilter(this);
    hide();
}

void Dialog::open()
{
    if (isVisible()) {
        return;
    }
    // Taken before show() and setFocus() can move the focus. The QPointer turns null if that
    // widget is deleted meanwhile, and close() then leaves the focus alone.
    m_returnFocus = QApplication::focusWidget();
    setGeometry(m_host->rect());
    place();
    show();
    raise();
    QWidget* target = m_initialFocus ? m_initialFocus.data() : static_cast<QWidget*>(m_close);
    target->setFocus(Qt::PopupFocusReason);
    emit openChanged(true);
}

void Dialog::close()
{
    if (!isVisible()) {
        return;
    }
    hide();
    if (m_returnFocus) {
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    }
    emit openChanged(false);
}

void Dialog::place()
{
    // In a host 1000 px wide the panel gets its full 448 px at x = 276; in one of 300 px it gets
    // 268 and a 16 px margin on either side.
    const int width = std::min(kMaxWidth, std::max(240, this->width() - 32));
    // A heightForWidth() not above 0 is taken to mean that the height does not depend on the
    // width, and sizeHint() serves instead. The cap leaves 16 px above and below: in a host 600 px
    // high, a panel wanting 700 gets 568.
    const int h = std::min(m_panel->heightForWidth(width) > 0 ? m_panel->heightForWidth(width)
                                                              : m_panel->sizeHint().height(),
                           std::max(120, height() - 32));
    m_panel->setGeometry((this->width() - width) / 2, std::max(16, (height() - h) / 2), width, h);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(m_host->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool Dialog::focusNextPrevChild(bool next)
{
    // Tab cycles through the dialog's own controls only (it is modal), in
    // the order they are read.
    moveFocusAlong(visualTabOrder({m_panel}, this), next);
    return true;
}

void Dialog::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Dialog", [&] {
        QPainter p(this);
        p.fillRect(rect(), tok(Token::Ink, 40));
        p.setRenderHint(QPainter::Antialiasing);
        // Painted here because the panel cannot draw outside its own rectangle, where the shadow
        // falls.
        paintShadow(p, QRectF(m_panel->geometry()), kRadiusPanel, Shadow::Modal);
    });
}

void Dialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

QAbstractButton* Dialog::defaultButton() const
{
    if (m_defaultButton) {
        return m_defaultButton;
    }
    for (Button* button : m_panel->findChildren<Button*>()) {
        // isVisibleTo() asks whether the button would show once the panel does, so the search also
        // works while the dialog is closed. IconButton does not derive from Button, which keeps
        // the close button out.
        if (button->isVisibleTo(m_panel)
            && (button->variant() == ButtonVariant::Primary || button->variant() == ButtonVariant::Danger)) {
            return button;
        }
    }
    return nullptr;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QAbstractButton* button = defaultButton();
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
        }
        // Enter stops here even when no button could be pressed, so it does not travel on to the
        // host.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kestrine::ui
