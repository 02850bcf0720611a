// Every download the window makes goes one way: into the folder under a safe
// name that takes no existing file.

#include "support/TestSupport.h"
#include "ui/app/QtFileDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kestrine::ui::test {
namespace {

TEST(Downloads, OneWayForEveryDownloadWithASafeNameThatTakesNoFile)
{
    const QString folder = QString::fromStdString(kestrine::test::makeTempDir("downloads").string());
    const std::filesystem::path first = saveDownload("Plate 1: run/2?.csv", "a", folder);
    EXPECT_EQ(first.filename().string(), "Plate 1_ run_2_.csv");
    const std::filesystem::path second = saveDownload("Plate 1: run/2?.csv", "b", folder);
    EXPECT_EQ(second.filename().string(), "Plate 1_ run_2_ (1).csv");
    QFile written(QString::fromStdString(second.string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("b"));

    EXPECT_EQ(saveDownload("con.kestrine", "c", folder).filename().string(), "_con.kestrine");
}

} // namespace
} // namespace kestrine::ui::test
