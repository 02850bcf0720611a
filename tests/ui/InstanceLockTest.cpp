// One running Kestrine per data folder: the lock, the hand-over of a file
// to the first program, and the real application started twice on one
// folder, then killed.

#include "support/TestSupport.h"
#include "model/DemoWorkbooks.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/WorkbookFile.h"
#include "ui/app/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrine::ui::test {
namespace {

using kestrine::test::makeTempDir;

QString folderOf(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

TEST(InstanceLock, TheFirstProgramHoldsTheFolderAndALaterOneHandsItsFilesOver)
{
    // A fresh folder for each test keeps one test's lock from affecting another.
    const QString folder = folderOf(makeTempDir("instance"));
    InstanceLock first(folder);
    ASSERT_EQ(first.acquire(), InstanceLock::Role::First);
    QStringList received;
    int handovers = 0;
    QObject::connect(&first, &InstanceLock::handedOver, [&](const QStringList& files) {
        received = files;
        ++handovers;
    });

    // Both locks live in one process here, so the folder must be refused to a second lock object
    // as well as to a second program.
    InstanceLock second(folder);
    ASSERT_EQ(second.acquire(), InstanceLock::Role::Other);
    // Spaces, a dash and accented letters check that the path survives the hand-over unchanged.
    // The file is never created: only its name is passed on.
    const QString file = folder + QStringLiteral("/run — µ ünïcode.kestrine");
    EXPECT_TRUE(second.handOver({file}));
    // No event loop is run in between, so the first lock has emitted its signal by the time
    // handOver() returns.
    EXPECT_EQ(handovers, 1);
    EXPECT_EQ(received, QStringList{file});
    // No file only brings the window forward.
    EXPECT_TRUE(second.handOver({}));
    EXPECT_EQ(handovers, 2);
    EXPECT_TRUE(received.isEmpty());

    // Another folder is another program's.
    InstanceLock elsewhere(folderOf(makeTempDir("instance")));
    EXPECT_EQ(elsewhere.acquire(), InstanceLock::Role::First);
}

TEST(InstanceLock, AMissingFolderRunsAlone)
{
    // The subfolder is never created. A folder that cannot be locked gives the third role, Alone,
    // so the program is neither First nor refused.
    InstanceLock nowhere(folderOf(makeTempDir("instance") / "missing"));
    EXPECT_EQ(nowhere.acquire(), InstanceLock::Role::Alone);
}

#ifdef KESTRINE_BINARY
TEST(InstanceLock, TheRealApplicationStartedTwiceOnOneFolderOpensTheFileInTheFirstWindow)
{
    const std::filesystem::path dir = makeTempDir("instance-app");
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    Workbook workbook = buildDemoWorkbooks().bca;
    // The fixed id is what the library is searched for at the end.
    workbook.id = "handed-over";
    workbook.name = "Handed over";
    workbook.isDemo.reset();
    const std::filesystem::path file = dir / "handed.kestrine";
    kestrine::test::writeFileBytes(file, workbookFileText(workbook));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both processes get the same data folder, which is what makes them compete for one lock.
    environment.insert(QStringLiteral("KESTRINE_DATA_DIR"), folderOf(data));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTRINE_NO_PORTAL"), QStringLiteral("1"));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(KESTRINE_BINARY), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first program holds the folder once its socket is there.
    QElapsedTimer clock;
    clock.start();
    // waitForStarted() says only that the process exists, not that it listens. Starting the second
    // one too early could make it the first holder.
    while (!QFileInfo::exists(InstanceLock::socketName(folderOf(data))) && clock.elapsed() < 15000) {
        QTest::qWait(50);
    }
    ASSERT_TRUE(QFileInfo::exists(InstanceLock::socketName(folderOf(data))));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KESTRINE_BINARY), {folderOf(file)});
    ASSERT_TRUE(second.waitForFinished(15000));
    // Handing the file over counts as success, so the second program ends by itself with code 0
    // and explains itself on standard error.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(
        QString::fromUtf8(second.readAllStandardError()).trimmed(),
        QStringLiteral("kestrine: Kestrine is already open on %1; the file was handed to it.").arg(folderOf(data)));

    // The first window opened it: its autosave lands in the library.
    bool stored = false;
    clock.restart();
    while (!stored && clock.elapsed() < 15000) {
        QTest::qWait(100);
        // The database may not exist yet or may be busy while the first program writes. Such an
        // attempt counts as not stored, and a new connection is tried 100 ms later until 15
        // seconds have passed.
        try {
            LibraryDatabase library(data / "kestrine.db");
            stored = library.findWorkbookRecord("handed-over").has_value();
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killed, it leaves its lock and socket behind: the next program takes
    // them over.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    InstanceLock next(folderOf(data));
    EXPECT_EQ(next.acquire(), InstanceLock::Role::First);
    InstanceLock later(folderOf(data));
    ASSERT_EQ(later.acquire(), InstanceLock::Role::Other);
    // Being refused is not enough: the hand-over must also succeed, which shows that the new
    // holder answers on a working socket and not on the one left behind.
    EXPECT_TRUE(later.handOver({}));
}
#endif

} // namespace
} // namespace kestrine::ui::test
