/*
 * Presents the import by keeping one page in the layout and replacing it when the state's kind
 * changes. User actions go to the session or its store; the resulting state comes back through the
 * subscription to present(), which updates the proposal page in place or has buildPage() make a
 * new one. Navigation away passes mayLeave() first, and the destructor gives the import up.
 */
#include "ui/views/import/ImportView.h"

#include "import/FileIntake.h"
#include "ui/app/Desktop.h"
#include "ui/app/QtFileDialogs.h"
#include "store/ImportTexts.h"
#include "ui/app/AppNotices.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Spinner.h"
#include "ui/controls/TabOrder.h"
#include "ui/views/import/DropZone.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/import/ProposalPage.h"
#include "ui/app/Route.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// A widget centred in the view.
QWidget* centred(QWidget* content, int width)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    // Spare height is split 1 to 2, so the content sits above the middle: of 300 spare pixels, 100
    // go above it and 200 below.
    column->addStretch(1);
    content->setParent(page);
    content->setFixedWidth(width);
    if (content->hasHeightForWidth()) {
        content->setMinimumHeight(content->heightForWidth(width)); // wrapped text is not cut
    }
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

} // namespace

ImportView::ImportView(AppServices& services, ImportSession& session, Navigator& navigator, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_navigator(navigator)
    , m_session(session)
{
    setAccessibleName(QStringLiteral("Import"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The session remembers this pointer, and leave() resets the import only if it still matches.
    // A view that is destroyed after its successor has attached therefore leaves the new import
    // alone.
    m_session.attach(this);
    // Without a previous state neither early return in present() applies, so the first page is
    // built whatever the kind.
    present(m_session.state(), nullptr);
    m_subscription = m_session.store().subscribe(
        [this](const ImportState& now, const ImportState& before) { present(now, &before); });
    m_navigator.setLeaveGuard(this, [this](const QString& fragment) { return mayLeave(fragment); });
    m_guardedNavigator = &m_navigator;
}

ImportView::~ImportView()
{
    // Leaving the view discards the import (and drops a parse in flight).
    // A view deleted late, after its window, has no guard left to clear.
    if (m_guardedNavigator) {
        m_guardedNavigator->clearLeaveGuard(this);
    }
    if (m_leaveDialog) {
        m_leaveDialog->deleteLater(); // it lives on the window, not in this view
    }
    // Unsubscribe before leaving: leave() resets the store, and a subscription still held would
    // have present() build a page in a view that is being destroyed.
    m_subscription.reset();
    m_session.leave(this);
}

// Answers at once instead of waiting for the dialog. False keeps the view where it is, and the
// dialog's leave button starts the navigation again later.
bool ImportView::mayLeave(const QString& fragment)
{
    if (m_leaving || m_session.state().kind != ImportKind::Proposal) {
        return true;
    }
    if (!m_leaveDialog) {
        m_leaveDialog = new Dialog(window(), QStringLiteral("Leave the import?"),
                                   QStringLiteral("The plate from %1 has not been created yet. Leaving discards "
                                                  "what was found in the file.")
                                       .arg(qs(m_session.state().fileName)));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* leave = new Button(QStringLiteral("Discard and leave"), m_leaveDialog->panel(), ButtonVariant::Danger);
        auto* stay = new Button(QStringLiteral("Stay on Import"), m_leaveDialog->panel(), ButtonVariant::Primary);
        buttons->addWidget(leave);
        buttons->addWidget(stay);
        m_leaveDialog->content()->addLayout(buttons);
        m_leaveDialog->setInitialFocus(stay);
        connect(stay, &QAbstractButton::clicked, m_leaveDialog, &Dialog::close);
        connect(leave, &QAbstractButton::clicked, this, [this] {
            const QString target = m_leaveDialog->property("fragment").toString();
            m_leaveDialog->close();
            // Set before navigating, so that the guard, if asked again on the way, lets the move
            // through instead of reopening the dialog.
            m_leaving = true;
            // Nothing in this object may be touched after this call.
            m_navigator.setFragment(target); // this view is deleted on the way
        });
    }
    // Stored on each call because the button's handler is connected only once: it reads the
    // property when clicked and so goes to the fragment requested last.
    m_leaveDialog->setProperty("fragment", fragment);
    m_leaveDialog->open();
    return false;
}

void ImportView::chooseAnotherFile()
{
    // The reset comes first because startFile() takes a file only when the import is idle. If the
    // chooser is cancelled, the drop zone stays on show.
    m_session.store().reset();
    const std::optional<QString> path = m_services.desktop.chooseReaderFile(this);
    if (path) {
        m_session.startFile(*path);
    }
}

void ImportView::present(const ImportState& state, const ImportState* before)
{
    // Changes within a proposal, such as each letter typed in the plate name, update the existing
    // page; rebuilding it would lose the focus and the cursor.
    if (before && before->kind == state.kind && m_proposal) {
        m_proposal->setState(state);
        return;
    }
    if (before && before->kind == state.kind && state.kind != ImportKind::Proposal) {
        return;
    }
    // A keyboard on the page that goes (Confirm, Import another file) moves
    // to the new page's first control, not on to the frame around it.
    const QWidget* focus = QApplication::focusWidget();
    // No focus at all counts as well: Confirm disables itself while it works, which can leave no
    // widget focused. On the first call there is no page yet, so focus is not taken.
    const bool keepFocus = isVisible() && m_page && (!focus || m_page->isAncestorOf(focus));
    if (m_page) {
        m_page->hide();
        // Deletion is deferred because the page may hold the button whose click is being handled
        // right now, as with Cancel.
        m_page->deleteLater();
    }
    // Both are cleared before building, since buildPage() sets them only for some kinds. A stale
    // m_proposal would send later states to a page awaiting deletion.
    m_proposal = nullptr;
    m_initialFocus = nullptr;
    m_page = buildPage(state);
    layout()->addWidget(m_page);
    m_page->show(); // now, not on the layout's queued call, so no frame goes out without a page
    // The proposal page's constructor does not read the state, so it is filled here.
    if (m_proposal) {
        m_proposal->setState(state);
    }
    if (keepFocus) {
        // A page may name its starting control; otherwise the first tab stop is used, and a page
        // without stops leaves the focus alone.
        QWidget* first = m_initialFocus;
        if (!first) {
            const std::vector<QWidget*> stops = visualTabOrder({m_page}, this);
            first = stops.empty() ? nullptr : stops.front();
        }
        if (first) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Some pages come back without a parent; present() gives them one by adding them to the layout.
// Besides returning the page, this sets m_proposal or m_initialFocus where the kind needs it.
QWidget* ImportView::buildPage(const ImportState& state)
{
    switch (state.kind) {
    case ImportKind::Idle: {
        auto* zone = new DropZone([this] { return m_services.desktop.chooseReaderFile(this); }, this);
        connect(zone, &DropZone::fileChosen, this, [this](const QString& path) { m_session.startFile(path); });
        // The answer travels back through the pointer while the signal is being emitted, so this
        // connection must stay direct; a queued one would write too late.
        connect(zone, &DropZone::textPasted, this,
                [this](const QString& text, bool* taken) { *taken = m_session.startPaste(text); });
        return zone;
    }
    case ImportKind::Parsing: {
        auto* reading = new QWidget;
        auto* column = new QVBoxLayout(reading);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(new Spinner(qs(readingCaption(state.fileName)), reading));
        auto* cancel = new Button(QStringLiteral("Cancel"), reading, ButtonVariant::Secondary);
        cancel->setAccessibleName(cancel->text());
        connect(cancel, &QAbstractButton::clicked, this, [this] { m_session.cancel(); });
        column->addWidget(cancel, 0, Qt::AlignHCenter);
        return centred(reading, 360);
    }
    case ImportKind::Error:
        return centred(new Callout(Tone::Danger, qs(state.errorMessage), nullptr, qs(readFailureTitle(state.fileName))),
                       520);
    case ImportKind::Imported: {
        auto* done = new QWidget;
        auto* column = new QVBoxLayout(done);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        // Three plates are reported by their count, a single one by its name.
        if (state.importedPlateCount > 1) {
            column->addWidget(new Callout(
                Tone::Ok,
                qs(importedPlatesMessage(state.importedPlateCount, state.importedFormat, state.importedReadCount)),
                done, QStringLiteral("Plates imported")));
        } else {
            column->addWidget(new Callout(
                Tone::Ok, qs(importedMessage(state.importedPlateName, state.importedFormat, state.importedReadCount)),
                done, QStringLiteral("Plate imported")));
        }
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* layoutButton = new Button(QStringLiteral("Continue to layout"), done, ButtonVariant::Primary);
        auto* another = new Button(QStringLiteral("Import another file"), done, ButtonVariant::Secondary);
        m_initialFocus = layoutButton;
        connect(layoutButton, &QAbstractButton::clicked, this, [this] { m_navigator.navigateTo(ViewId::Layout); });
        connect(another, &QAbstractButton::clicked, this, [this] { m_session.store().startAgain(); });
        buttons->addWidget(layoutButton);
        buttons->addWidget(another);
        buttons->addStretch(1);
        column->addLayout(buttons);
        return centred(done, 520);
    }
    case ImportKind::Proposal: {
        m_proposal = new ProposalPage(m_session.store(), this);
        connect(m_proposal, &ProposalPage::saveRedactedCopy, this, &ImportView::saveRedactedCopy);
        connect(m_proposal, &ProposalPage::chooseAnotherFile, this, &ImportView::chooseAnotherFile,
                Qt::QueuedConnection); // the page goes away on the way
        return m_proposal;
    }
    }
    // Every case above returns, so only a value outside the enumerators gets here; the caller
    // still receives a widget it can add.
    return new QWidget(this);
}

void ImportView::saveRedactedCopy()
{
    auto notify = [this](const Notice& notice) { m_services.notices.showNotice(notice); };
    const ImportState& state = m_session.state();
    if (!state.raw) {
        return;
    }
    // Finding the folder, redacting and writing can each throw. All failures end in one notice,
    // because an exception must not escape into Qt's event handling.
    try {
        const QString folder = m_services.desktop.downloadFolder();
        const std::filesystem::path written = saveDownload(redactedCopyName(state.fileName), redactGrid(*state.raw),
                                                           folder);
        // The path goes through UTF-16 because its narrow form on Windows can fail on characters
        // outside the code page.
        notify({Tone::Ok, QStringLiteral("Redacted copy saved"),
                QStringLiteral("Saved to %1.").arg(QString::fromStdU16String(written.u16string()))});
    } catch (const std::exception& error) {
        notify({Tone::Danger, QStringLiteral("Could not save the redacted copy"), QString::fromUtf8(error.what())});
    }
}

} // namespace kestrine::ui
