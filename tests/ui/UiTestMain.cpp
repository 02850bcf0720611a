// Runs the interface tests inside one QApplication on the offscreen platform.

#include "support/TestSupport.h"
#include "ui/app/KestrineApplication.h"
#include "ui/theme/Theme.h"

#include <QDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A platform that is already set is kept. This has to happen before the application is
    // constructed, because Qt picks its platform there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("KESTRINE_NO_PORTAL", "1");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/kestrine-ui-tests-runtime");
        QDir().mkpath(runtime);
        // Only the owner gets access, as a runtime directory requires.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    ::testing::InitGoogleTest(&argc, argv);
    kestrine::test::useTemporaryDataDir();
    kestrine::ui::KestrineApplication app(argc, argv);
    // Font registration needs the application object, and the default font below needs the
    // registered fonts.
    kestrine::ui::registerApplicationFonts();
    QApplication::setFont(kestrine::ui::Theme::font(kestrine::ui::TextSize::Sm));
    // Starts the tests from the light scheme.
    kestrine::ui::Theme::instance().setSystemDark(false);
    kestrine::ui::Theme::instance().apply();
    return RUN_ALL_TESTS();
}
