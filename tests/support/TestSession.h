#pragma once
// A window's services as the interface tests and the widget benchmarks
// build them: the application's own Session over in-memory preferences,
// manual timers and, when asked, a library database, with what a test swaps
// in (dialogs, actions, an analysis) through the session's hooks.

#include "persistence/Autosave.h"
#include "persistence/KeyValueStorage.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/Timer.h"
#include "support/FakeDesktop.h"
#include "support/FakeDialogs.h"
#include "ui/app/AppNotices.h"
#include "ui/app/Session.h"

#include <filesystem>
#include <memory>

namespace kestrine::ui::test {

struct TestSessionOptions {
    /// The library database autosave writes into; empty: writes go nowhere.
    std::filesystem::path libraryFile;
    /// Whether the views and the actions see that library too (the Library
    /// view, the question about an older copy).
    bool offerLibrary = true;
    FileDialogs* dialogs = nullptr; ///< null: NoDialogs
    SessionHooks hooks;
};

/// The parts a window's session is built over, owned here, and the session.
struct TestSession {
    explicit TestSession(TestSessionOptions options = {});

    Session& session() const { return built.session(); }

    std::filesystem::path libraryFile; ///< empty without a library
    std::unique_ptr<KeyValueStorage> storage;
    ManualTimers timers;
    std::unique_ptr<LibraryDatabase> library; ///< null without a library file
    AutosaveScheduler autosave;
    NoDialogs noDialogs;
    FakeDesktop desktop; ///< never the platform's dialogs in a test
    AppNotices notices;
    SessionServices built;
    AppServices& services;
    ViewRegistry& views;
};

} // namespace kestrine::ui::test
