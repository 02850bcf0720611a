#pragma once
// A request to end the program from outside (SIGTERM at log-out or shut-down,
// SIGHUP when its terminal goes, SIGINT from Ctrl+C) ends it through the event
// loop: the window flushes the pending autosaves on the way out, so the last
// change reaches the library. It never waits for an answer: with a library
// that cannot be written it ends without asking to save.

namespace kestrine::ui {

/// Routes the three signals to QCoreApplication::exit(0). Call once, after the
/// application object exists; a second call does nothing.
void quitOnTerminationSignals();

} // namespace kestrine::ui
