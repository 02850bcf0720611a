#pragma once
// Local key-value storage for small records such as the preferences
// ("kestrine:ui") and the layout templates ("kestrine:templates"): text keys
// mapped to JSON text.

#include <memory>
#include <optional>
#include <string>

namespace kestrine {

class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    /// The stored text, or nothing when the key is absent or cannot be read.
    virtual std::optional<std::string> getItem(const std::string& key) = 0;
    /// Stores the text; returns false when the write failed.
    virtual bool setItem(const std::string& key, const std::string& value) = 0;
    virtual void removeItem(const std::string& key) = 0;
};

/// Storage held in memory only (tests, and the fallback when the file
/// storage cannot be opened).
std::unique_ptr<KeyValueStorage> makeMemoryKeyValueStorage();

} // namespace kestrine
