#pragma once
// The user's layout templates, kept across runs under "kestrine:templates"
// as {"state":{"templates":[…]},"version":0}. The store only holds records;
// building assignments from a layout is the layout module's job.

#include "layout/LayoutTemplate.h"
#include "model/Workbook.h"
#include "persistence/KeyValueStorage.h"
#include "util/Observable.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

inline constexpr std::string_view kTemplatesStorageKey = "kestrine:templates";
/// Prefix of the side keys that keep a stored value this build could not
/// read, copied there before the value is first rewritten.
inline constexpr std::string_view kTemplatesUnreadablePrefix = "kestrine:templates:unreadable:";

/// Members in the order id, name, format, assignments, createdAt.
Json toJson(const LayoutTemplate& layoutTemplate);
/// Fails with Error naming the first missing or ill-typed member.
LayoutTemplate layoutTemplateFromJson(const Json& json, const std::string& path = "template");

struct TemplateState {
    std::vector<LayoutTemplate> templates; // oldest first
    bool operator==(const TemplateState&) const = default;
};

/// The stored text of a list: {"state":{"templates":[…]},"version":0}.
std::string templatesRecordText(const std::vector<LayoutTemplate>& templates);

/// What a stored value gives. `complete` is false when some or all of the
/// text could not be taken (not JSON, another version, damaged records):
/// such a text must be kept aside before it is overwritten.
struct TemplatesRecordReading {
    std::vector<LayoutTemplate> templates;
    bool complete = true;
};
TemplatesRecordReading readTemplatesRecord(const std::optional<std::string>& text);

class TemplateStore {
public:
    using Listener = Listeners<TemplateState>::Fn;

    /// Reads the stored list once. A null storage, or one that fails to
    /// write, keeps the templates in memory for this run.
    explicit TemplateStore(KeyValueStorage* storage);

    const TemplateState& state() const { return m_state.get(); }
    StateCell<TemplateState>::Ptr snapshot() const { return m_state.snapshot(); }
    [[nodiscard]] Subscription subscribe(Listener fn) { return m_listeners.add(std::move(fn)); }

    /// Appends a template with a fresh id and the current time; the name is
    /// trimmed. Fails when the trimmed name is empty or the format is not a
    /// plate format.
    const LayoutTemplate& saveTemplate(std::string_view name, PlateFormat format,
                                       const std::map<int, WellSpec>& assignments);
    /// Removes every template with this id (no confirmation, no undo).
    void deleteTemplate(std::string_view id);

    /// False while the templates live in memory only (no storage, or the
    /// last write failed).
    bool persistent() const { return m_storage != nullptr && !m_writeFailed; }

private:
    void commit(TemplateState next);
    void persist();

    KeyValueStorage* m_storage;
    bool m_writeFailed = false;
    StateCell<TemplateState> m_state;
    Listeners<TemplateState> m_listeners;
};

} // namespace kestrine
