// The drawn-widget tests need a QApplication; the offscreen platform is
// chosen here when none is set, so the binary also runs outside CTest.

#include "support/TestSupport.h"
#include "ui/theme/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    kestrine::ui::registerApplicationFonts();
    ::testing::InitGoogleTest(&argc, argv);
    kestrine::test::useTemporaryDataDir();
    return RUN_ALL_TESTS();
}
