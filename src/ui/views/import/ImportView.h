#pragma once
// The Import view: it presents the import session's state, one page per
// kind (the drop zone, the spinner, the error, the proposal, the imported
// plate), and discards the state when it is left.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "store/ImportStore.h"
#endif
#include "ui/app/AppServices.h"
#include "util/Observable.h"

#include <QPointer>
#include <QWidget>

namespace kestrine::ui {

class Dialog;
class ImportSession;
class ProposalPage;

class ImportView : public QWidget {
    Q_OBJECT
public:
    /// Every argument must outlive the view.
    ImportView(AppServices& services, ImportSession& session, Navigator& navigator, QWidget* parent = nullptr);
    ~ImportView() override;

    /// The page on show (for tests).
    QWidget* page() const { return m_page; }
    /// The "Leave the import?" dialog while it asks (for tests).
    Dialog* leaveDialog() const { return m_leaveDialog; }

private:
    void present(const ImportState& state, const ImportState* before);
    QWidget* buildPage(const ImportState& state);
    void saveRedactedCopy();
    /// Back to the drop zone, then the file chooser at once.
    void chooseAnotherFile();
    /// Whether the view may be left for `fragment`; an unconfirmed proposal
    /// asks first and navigates there itself if the user leaves.
    bool mayLeave(const QString& fragment);

    AppServices& m_services;
    Navigator& m_navigator;
    QPointer<Navigator> m_guardedNavigator; // the window's, which may go first
    ImportSession& m_session;
    Subscription m_subscription;
    QWidget* m_page = nullptr;
    QWidget* m_initialFocus = nullptr; ///< the control the page being built starts on
    ProposalPage* m_proposal = nullptr;
    Dialog* m_leaveDialog = nullptr;
    bool m_leaving = false;
};

} // namespace kestrine::ui
