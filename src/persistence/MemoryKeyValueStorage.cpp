/*
 * Keeps the pairs in a map owned by the object, so they are gone when it is destroyed; callers
 * reach it only through the KeyValueStorage interface.
 */
#include "persistence/KeyValueStorage.h"

#include <map>

namespace kestrine {

namespace {

class MemoryKeyValueStorage final : public KeyValueStorage {
public:
    std::optional<std::string> getItem(const std::string& key) override
    {
        auto it = m_items.find(key);
        if (it == m_items.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    bool setItem(const std::string& key, const std::string& value) override
    {
        // Adds the key or overwrites its value; unlike the SQLite storage, this never returns
        // false.
        m_items[key] = value;
        return true;
    }
    void removeItem(const std::string& key) override { m_items.erase(key); }

private:
    std::map<std::string, std::string> m_items;
};

} // namespace

std::unique_ptr<KeyValueStorage> makeMemoryKeyValueStorage()
{
    return std::make_unique<MemoryKeyValueStorage>();
}

} // namespace kestrine
