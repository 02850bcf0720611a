/*
 * Keeps text values by key in one SQLite table. Opening reports trouble as an error, but once
 * open, a storage answers a failed call with no value or false, or drops it. The process-wide
 * storage is opened through the same function and falls back to memory. The preserving write goes
 * through getItem and setItem alone, so it works with either kind.
 */
#include "persistence/DataFolder.h"
#include "persistence/LocalKeyValueStorage.h"
#include "persistence/Sqlite.h"

#include "util/Identity.h"

namespace kestrine {

namespace {

class SqliteKeyValueStorage final : public KeyValueStorage {
public:
    explicit SqliteKeyValueStorage(std::unique_ptr<SqliteConnection> connection)
        : m_db(std::move(connection))
    {
    }

    std::optional<std::string> getItem(const std::string& key) override
    {
        // A missing key and a failed read both come back as nullopt, so a caller cannot tell them
        // apart.
        try {
            SqliteStatement get(m_db->handle(), "SELECT value FROM kv WHERE key = ?1");
            get.bind(1, key);
            if (get.step()) {
                return std::string(get.columnText(0));
            }
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }

    bool setItem(const std::string& key, const std::string& value) override
    {
        try {
            // The primary key on the key column makes a second write replace the first. Both
            // strings are bound without a copy and must live until run() returns.
            SqliteStatement put(m_db->handle(), "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)");
            put.bind(1, key);
            put.bind(2, value);
            put.run();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    void removeItem(const std::string& key) override
    {
        try {
            SqliteStatement remove(m_db->handle(), "DELETE FROM kv WHERE key = ?1");
            remove.bind(1, key);
            remove.run();
        } catch (const std::exception&) {
        }
    }

private:
    std::unique_ptr<SqliteConnection> m_db;
};

} // namespace

std::unique_ptr<KeyValueStorage> openSqliteKeyValueStorage(const std::filesystem::path& file)
{
    try {
        OpenedDatabase opened = openVersionedDatabase(
            file, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
            kKeyValueVersion);
        return std::make_unique<SqliteKeyValueStorage>(std::move(opened.connection));
    } catch (const NewerDatabaseVersion&) {
        // Caught ahead of the general handler so that a newer file gets its own sentence.
        fail("The local storage was written by a newer version of Kestrine and is left untouched.");
    } catch (const std::exception& e) {
        fail(std::string("The local storage could not be opened (") + e.what() + ").");
    }
}

KeyValueStorage& localKeyValueStorage()
{
    // Runs once, on the first call, and the outcome holds for the whole run: after a fall back to
    // memory the file is not tried again.
    static std::unique_ptr<KeyValueStorage> storage = []() -> std::unique_ptr<KeyValueStorage> {
        try {
            return openSqliteKeyValueStorage(ensureDataFolder() / kKeyValueFileName);
        } catch (const std::exception&) {
            return makeMemoryKeyValueStorage();
        }
    }();
    return *storage;
}

bool setItemPreservingUnreadable(KeyValueStorage& storage, const std::string& key, const std::string& value,
                                 const std::function<bool(const std::string& stored)>& isReadable)
{
    std::optional<std::string> stored = storage.getItem(key);
    // Writing the same text again loses nothing, so equal values need no side copy and isReadable
    // is not asked.
    if (stored && *stored != value && !isReadable(*stored)) {
        const std::string base = key + ":unreadable:" + nowIsoTimestamp();
        std::string side = base;
        // A taken name moves on to the ending "-2", then "-3", because setItem would replace what
        // is stored there.
        for (int n = 2; storage.getItem(side); ++n) {
            side = base + "-" + std::to_string(n);
        }
        // The copy has to be stored before the key is rewritten; if it fails, the old value stays
        // under its key.
        if (!storage.setItem(side, *stored)) {
            return false;
        }
    }
    return storage.setItem(key, value);
}

} // namespace kestrine
