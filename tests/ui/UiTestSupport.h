#pragma once
// Helpers for driving the real window in tests: a window over the
// session with recording actions, and lookups by accessible name.

#include "persistence/KeyValueStorage.h"
#include "support/TestSession.h"
#include "ui/app/AppActions.h"
#include "ui/app/AppNotices.h"
#include "ui/app/AppServices.h"
#include "ui/app/AppWindow.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrine::ui::test {

/// Records what the frame asked for; the status can be set by the test.
class FakeActions : public AppActions {
    Q_OBJECT
public:
    using AppActions::AppActions;

    std::optional<WorkbookStatus> status() const override { return m_status; }
    void setStatus(std::optional<WorkbookStatus> status)
    {
        m_status = std::move(status);
        emit workbookChanged();
    }
    SaveResult saveWorkbook(bool forceDialog) override
    {
        calls.push_back(forceDialog ? "save-as" : "save");
        return SaveResult::SavedToFile;
    }
    OpenResult openWorkbookFromDialog(FailureReport) override
    {
        calls.push_back("open");
        return {};
    }
    OpenResult openWorkbookFile(const QString& path, FailureReport) override
    {
        calls.push_back("open-file:" + path.toStdString());
        return {OpenResult::Kind::Opened, {}};
    }
    bool openStoredWorkbook(const Workbook&) override
    {
        calls.push_back("open-stored");
        return true;
    }
    bool openDemo(DemoId demo) override
    {
        calls.push_back(demo == DemoId::Bca ? "demo-bca" : "demo-elisa");
        return true;
    }
    void flushPendingWrites() override { calls.push_back("flush"); }

    std::vector<std::string> calls;

private:
    std::optional<WorkbookStatus> m_status;
};

/// One window over the session's services, with recording actions;
/// storage may be pre-filled.
struct TestApp {
    explicit TestApp(const QString& fragment = {}, std::optional<std::string> storedUi = std::nullopt);
    ~TestApp();

    std::string storedRecord() const;

    FakeActions actions;
    TestSession session{{.hooks = {.actions = &actions}}};
    std::unique_ptr<KeyValueStorage>& storage = session.storage;
    AppNotices& notices = session.notices;
    ViewRegistry& views = session.views;
    AppServices& services = session.services;
    std::unique_ptr<AppWindow> window;
};

/// A window over the session with its stores by name, for fixtures that
/// open workbooks themselves; recording actions stand in unless the
/// session's own are asked for. The stores named are the first session's:
/// a Reload builds new ones.
struct SessionWindow {
    enum class Actions { Recorded, Session };
    explicit SessionWindow(Actions use = Actions::Recorded, TestSessionOptions options = {});
    ~SessionWindow();
    SessionWindow(const SessionWindow&) = delete;
    SessionWindow& operator=(const SessionWindow&) = delete;

    /// Builds and shows the window on `route`, at `size` unless that is
    /// empty; with `activate`, the keyboard goes to it; with `settle`, the
    /// events the showing queued are handled before this returns.
    void showWindow(const QString& route, QSize size = {}, bool activate = false, bool settle = true);
    /// Opens `workbook` and lets every view follow.
    void open(const Workbook& workbook);
    KeyValueStorage& storage() { return *app.storage; }

    FakeActions recorded;
    TestSession app;
    WorkbookStore& workbooks;
    QuantConfigStore& quantConfig;
    ActivePlateAnalysis& analysis;
    AppServices& services;
    std::unique_ptr<AppWindow> window;
};

/// The stored record of the window's layout: the theme by name, the
/// inspector's width and the drawer's height and state.
std::string storedUiRecord(const char* theme, int inspectorWidth, int drawerHeight, bool drawerCollapsed);

/// A chooser that answers with the front of `queue` (taken off it), or
/// nothing when it is empty.
std::function<std::optional<QString>()> answersFrom(std::deque<QString>& queue);

/// The visible widget of type T whose accessible name is `name` (fails the
/// test with a sentence when there is none).
template <typename T = QWidget>
T* findNamed(const QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>()) {
        if (w->accessibleName() == name && w->isVisible()) {
            return w;
        }
    }
    ADD_FAILURE() << "No visible widget named \"" << name.toStdString() << "\".";
    return nullptr;
}

/// True when a visible widget of type T is named `name`.
template <typename T = QWidget>
bool hasNamed(const QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>()) {
        if (w->accessibleName() == name && w->isVisible()) {
            return true;
        }
    }
    return false;
}

/// True when a visible label under `root` shows exactly `text`.
bool showsText(const QWidget* root, const QString& text);

/// Presses a key on the widget with the keyboard focus (or `target`).
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
              QWidget* target = nullptr);

} // namespace kestrine::ui::test
