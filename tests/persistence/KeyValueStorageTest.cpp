/*
 * Checks the small key-value storage, both in memory and in an SQLite file, and the choice of the
 * data folder that holds it. Values must survive a reopened file, and a value that can't be read
 * must be copied aside before it is overwritten. The folder test changes environment variables of
 * the whole process, so it saves them first and puts them back at the end.
 */
#include "persistence/DataFolder.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/LocalKeyValueStorage.h"

#include "support/TestSupport.h"
#include "util/Identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

TEST(KeyValueStorage, SqliteFileKeepsValuesAcrossOpens)
{
    const fs::path file = test::makeTempDir("kv") / "storage.db";
    {
        // The inner scope closes this storage, so the reads further down have to come from the
        // file.
        auto storage = openSqliteKeyValueStorage(file);
        EXPECT_FALSE(storage->getItem("kestrine:ui"));
        EXPECT_TRUE(storage->setItem("kestrine:ui", "{\"state\":{},\"version\":0}"));
        EXPECT_TRUE(storage->setItem("kestrine:templates", "x"));
        EXPECT_TRUE(storage->setItem("kestrine:templates", "y"));
        storage->removeItem("kestrine:templates");
        // Removing a key that was not set must pass quietly.
        storage->removeItem("never set");
    }
    auto storage = openSqliteKeyValueStorage(file);
    EXPECT_EQ(storage->getItem("kestrine:ui"), "{\"state\":{},\"version\":0}");
    EXPECT_FALSE(storage->getItem("kestrine:templates"));

    // The parent folder is absent, and opening reports that instead of creating it.
    const fs::path missingFolder = test::makeTempDir("kv") / "missing" / "storage.db";
    EXPECT_THROW_MSG(openSqliteKeyValueStorage(missingFolder),
                     "The local storage could not be opened (unable to open database file).");
}

TEST(KeyValueStorage, UnreadableValueIsCopiedAsideOnceBeforeItIsOverwritten)
{
    auto storage = makeMemoryKeyValueStorage();
    // Finding the text at position 0 makes this a prefix test, so a value with version 7 counts as
    // unreadable although it is JSON.
    auto readable = [](const std::string& stored) { return stored.rfind("{\"version\":0", 0) == 0; };

    storage->setItem("kestrine:templates", "{\"version\":7,\"state\":\"from a newer build\"}");
    EXPECT_TRUE(setItemPreservingUnreadable(*storage, "kestrine:templates", "{\"version\":0,\"a\":1}", readable));
    // The stored value is readable by now, so this call replaces it without another copy.
    EXPECT_TRUE(setItemPreservingUnreadable(*storage, "kestrine:templates", "{\"version\":0,\"a\":2}", readable));
    EXPECT_EQ(storage->getItem("kestrine:templates"), "{\"version\":0,\"a\":2}");

    // Exactly one side copy, under a key of its own.
    ScopedClock clock([] { return int64_t{0}; });
    // With the clock fixed at 0, the time in the side copy's key is known in advance.
    storage->setItem("kestrine:ui", "garbage");
    EXPECT_TRUE(setItemPreservingUnreadable(*storage, "kestrine:ui", "{\"version\":0}", readable));
    EXPECT_EQ(storage->getItem("kestrine:ui:unreadable:1970-01-01T00:00:00.000Z"), "garbage");
    storage->setItem("kestrine:ui", "garbage 2");
    EXPECT_TRUE(setItemPreservingUnreadable(*storage, "kestrine:ui", "{\"version\":0}", readable));
    EXPECT_EQ(storage->getItem("kestrine:ui:unreadable:1970-01-01T00:00:00.000Z"), "garbage");
    // Both copies carry the same time. The second gets the suffix "-2", so the first is not lost.
    EXPECT_EQ(storage->getItem("kestrine:ui:unreadable:1970-01-01T00:00:00.000Z-2"), "garbage 2");
}

TEST(DataFolder, EnvironmentChoosesTheFolder)
{
    struct Saved {
        const char* name;
        // Stays empty for a variable that was not set, so that the end of the test unsets it again
        // and does not leave an empty value.
        std::optional<std::string> value;
    } saved[] = {{"KESTRINE_DATA_DIR", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
    for (auto& s : saved) {
        if (const char* v = std::getenv(s.name)) {
            // Copied into a string, because the pointer from getenv may become invalid once setenv
            // changes the variable.
            s.value = v;
        }
    }
    const fs::path dir = test::makeTempDir("folder");
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("KESTRINE_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dataFolderPath(), dir / "home" / ".local" / "share" / "com.kestrine.app");
    // A relative path is passed over and the folder under HOME is used as before.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(dataFolderPath(), dir / "home" / ".local" / "share" / "com.kestrine.app");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(dataFolderPath(), dir / "xdg" / "com.kestrine.app");
    EXPECT_EQ(ensureDataFolder(), dir / "xdg" / "com.kestrine.app");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "xdg" / "com.kestrine.app").c_str(), &info), 0);
    // The mask keeps the permission bits; just the owner may enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The override is taken as it is, with no application folder added below it.
    setenv("KESTRINE_DATA_DIR", (dir / "override").c_str(), 1);
    EXPECT_EQ(dataFolderPath(), dir / "override");

    for (auto& s : saved) {
        if (s.value) {
            setenv(s.name, s.value->c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

TEST(KeyValueStorage, LocalStorageLivesInTheDataFolder)
{
    KeyValueStorage& storage = localKeyValueStorage();
    EXPECT_EQ(&storage, &localKeyValueStorage());
    EXPECT_TRUE(storage.setItem("kestrine:test", "1"));
    EXPECT_TRUE(fs::exists(dataFolderPath() / kKeyValueFileName));
    // A second connection reads the value while the first is still open, so the write must already
    // be committed to the file.
    auto reopened = openSqliteKeyValueStorage(dataFolderPath() / kKeyValueFileName);
    EXPECT_EQ(reopened->getItem("kestrine:test"), "1");
    EXPECT_EQ(localLibrary().file(), dataFolderPath() / "kestrine.db");
}

} // namespace
} // namespace kestrine
