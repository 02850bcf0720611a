/*
 * Builds a session from its options. Initialisers run in the header's member order, so the library
 * and timers exist before autosave, and the dialogs, desktop and notices before the services built
 * over them.
 */
#include "support/TestSession.h"

namespace kestrine::ui::test {

namespace {

std::unique_ptr<LibraryDatabase> openLibrary(const std::filesystem::path& file)
{
    // Null here makes the constructor give autosave a writer that does nothing.
    return file.empty() ? nullptr : std::make_unique<LibraryDatabase>(file);
}

} // namespace

TestSession::TestSession(TestSessionOptions options)
    : libraryFile(options.libraryFile)
    , storage(makeMemoryKeyValueStorage())
    , library(openLibrary(libraryFile))
    , autosave(timers, library ? libraryWriter(*library) : AutosaveScheduler::Writer([](const Workbook&) {}))
    , built({storage.get(), notices, options.dialogs ? *options.dialogs : noDialogs, desktop, autosave,
             options.offerLibrary ? library.get() : nullptr},
            std::move(options.hooks))
    , services(built.services)
    , views(built.services.views)
{
}

} // namespace kestrine::ui::test
