#pragma once
// A request to end the program from outside (SIGTERM at log-out or shut-down,
// SIGHUP when its terminal goes, SIGINT from Ctrl+C) ends it through the event
// loop, as a quit from the window does: the window flushes the pending
// autosaves first, so the last change reaches the library.

namespace kestrine::ui {

/// Routes the three signals to QCoreApplication::quit(). Call once, after the
/// application object exists; a second call does nothing.
void quitOnTerminationSignals();

} // namespace kestrine::ui
