// Kestrine's native entry point: application identity, packaged fonts and
// icon, the theme before the first paint, then the one main window.

#include "StartOptions.h"

#include "persistence/Autosave.h"
#include "persistence/DataFolder.h"
#include "persistence/LibraryDatabase.h"
#include "store/uiStore.h"
#include "ui/app/AppActions.h"
#include "ui/app/AppNotices.h"
#include "ui/app/AppServices.h"
#include "ui/app/Desktop.h"
#include "ui/app/AppWindow.h"
#include "ui/app/InstanceLock.h"
#include "ui/app/KestrineApplication.h"
#include "ui/app/TerminationSignals.h"
#include "ui/app/PreferencesStorage.h"
#include "ui/app/QtFileDialogs.h"
#include "ui/app/QtTimers.h"
#include "ui/app/Session.h"
#include "ui/app/WindowDrops.h"
#include "ui/frame/AboutDialog.h"
#include "ui/frame/Frame.h"
#include "ui/theme/SystemAppearance.h"
#include "ui/theme/Theme.h"
#include "ui/views/import/ImportSession.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace kestrine;
using namespace kestrine::ui;

namespace {

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 64, 192, 512}) {
        icon.addFile(QStringLiteral(":/icons/kestrine-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

/// Peak resident memory in KiB (Linux), or -1.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

void openForScreenshot(Frame* frame, AppActions& actions, const QString& which)
{
    if (which == QStringLiteral("demo-bca")) {
        actions.openDemo(DemoId::Bca);
        return;
    }
    if (which == QStringLiteral("demo-elisa")) {
        actions.openDemo(DemoId::Elisa);
        return;
    }
    if (!frame) {
        return;
    }
    if (which == QStringLiteral("palette")) {
        frame->setPaletteOpen(true);
    } else if (which == QStringLiteral("shortcuts")) {
        frame->openShortcuts();
    } else if (which == QStringLiteral("about")) {
        frame->aboutDialog()->open();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // --help, --version and usage errors answer without a display.
    const shell::StartOptions early = shell::parseStartOptions(shell::argumentList(argc, argv));
    if (!early.error.isEmpty()) {
        std::fprintf(stderr, "kestrine: %s\n%s", early.error.toUtf8().constData(), shell::kUsageHint);
        return 2;
    }
    if (early.help) {
        std::fputs(shell::kUsage, stdout);
        return 0;
    }
    if (early.version) {
        std::printf("Kestrine %s\n", KESTRINE_APP_VERSION);
        return 0;
    }
    KestrineApplication app(argc, argv);
    quitOnTerminationSignals();
    // Read again once Qt has taken its own options (-platform NAME …) out.
    const shell::StartOptions options = shell::parseStartOptions(shell::argumentList(argc, argv));

    // One program per data folder: a later one hands its file to the first
    // and ends. Screenshot and timing runs look and leave, and take no part.
    QString dataFolder;
    try {
        dataFolder = QString::fromStdU16String(ensureDataFolder().u16string());
    } catch (const std::exception&) {
        // The library's open fails and says so.
    }
    InstanceLock instanceLock(dataFolder);
    if (options.screenshot.isEmpty() && !options.quitAfterFirstPaint
        && instanceLock.acquire() == InstanceLock::Role::Other) {
        QStringList files;
        for (const QString& file : options.files) {
            files << QFileInfo(file).absoluteFilePath();
        }
        if (instanceLock.handOver(files)) {
            std::fprintf(stderr, "kestrine: Kestrine is already open on %s; %s\n", dataFolder.toUtf8().constData(),
                         files.isEmpty() ? "its window was brought forward." : "the file was handed to it.");
            return 0;
        }
        std::fprintf(stderr, "kestrine: Kestrine is already open on %s but did not answer; close it or try again.\n",
                     dataFolder.toUtf8().constData());
        return 1;
    }

    registerApplicationFonts();
    QApplication::setFont(Theme::font(TextSize::Sm));

    // The stored theme applies before anything is drawn.
    KeyValueStorage* storage = openPreferencesStorage();
    Theme::instance().setMode(storedThemeAttribute(storage).value_or(ThemeMode::System));
    SystemAppearance appearance;
    appearance.start();
    Theme::instance().apply();

    AppNotices notices;
    // The library and autosave outlive the window and every Reload of it;
    // the stores are the session's.
    QtTimerFactory timers;
    AutosaveScheduler autosave(timers, libraryWriter(localLibrary()));
    QtFileDialogs dialogs;
    KestrineApplication::setActionFailureHandler([&notices](const QString& message) {
        notices.showNotice({Tone::Danger, QStringLiteral("That did not work"), message});
    });
    QPointer<AppWindow> mainWindow;
    SessionHooks hooks;
    hooks.dialogHost = [&mainWindow]() -> QWidget* { return mainWindow ? mainWindow->frame() : nullptr; };
    hooks.downloadLocation = [&dialogs] { return QString::fromStdU16String(dialogs.lastDownload().u16string()); };
    PlatformDesktop desktop;
    SessionServices built({storage, notices, dialogs, desktop, autosave, &localLibrary()}, hooks);
    // A library that cannot be written stays on screen until a write succeeds.
    const Subscription libraryHealth =
        localLibrary().subscribeHealth([&notices](const LibraryHealth& now, const LibraryHealth&) {
            if (now.failure) {
                notices.setLibraryProblem(QString::fromStdString(*now.failure));
            } else {
                notices.clearLibraryProblem();
            }
        });

    AppWindow window(built, options.fragment);
    mainWindow = &window;
    dialogs.setParentWidget(&window);
    if (options.theme) {
        if (auto mode = parseThemeMode(options.theme->toStdString())) {
            window.uiStore().setThemeMode(*mode);
        }
    }

    // Reading the icon loads the image plugins: keep that off the first paint.
    QObject::connect(&window, &AppWindow::firstFramePainted, &window, [&window] {
        QTimer::singleShot(0, &window, [] { QApplication::setWindowIcon(applicationIcon()); });
    });

    if (options.quitAfterFirstPaint) {
        QObject::connect(&window, &AppWindow::firstFramePainted, &window, [&window] {
            std::printf("first-paint-epoch-ms %lld\npeak-rss-kib %ld\ncpu-ms %ld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), peakResidentKiB(),
                        static_cast<long>(std::clock() * 1000 / CLOCKS_PER_SEC));
            std::fflush(stdout);
            // Queued behind the icon, so the line says whether it was set.
            QTimer::singleShot(0, &window, [] {
                std::printf("window-icon %s\n", QApplication::windowIcon().isNull() ? "unset" : "set");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    } else if (!options.screenshot.isEmpty()) {
        QObject::connect(&window, &AppWindow::firstFramePainted, &window, [&window, &options, &built] {
            openForScreenshot(window.frame(), built.session().actions, options.open);
            QTimer::singleShot(400, &window, [&window, &options] {
                const bool saved = window.grab().save(options.screenshot);
                if (!saved) {
                    std::fprintf(stderr, "kestrine: could not write %s\n", options.screenshot.toUtf8().constData());
                }
                QCoreApplication::exit(saved ? 0 : 1);
            });
        });
    }

    // A screenshot keeps the usual size whatever the screen; a window for
    // the user fits the screen it opens on.
    if (options.screenshot.isEmpty()) {
        if (const QScreen* screen = window.screen()) {
            window.resize(AppWindow::openingSize(screen->availableGeometry().size()));
        }
    }
    window.show();
    if (!options.files.isEmpty()) {
        window.openFile(options.files.front());
    }
    // A later program on this data folder hands its file over.
    QObject::connect(&instanceLock, &InstanceLock::handedOver, &window, [&window](const QStringList& files) {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
        if (!files.isEmpty()) {
            window.openFile(files.front());
        }
    });
    const int status = QApplication::exec();
    // The window flushes on close; this catches every other way out.
    autosave.flushPendingWrites();
    return status;
}
