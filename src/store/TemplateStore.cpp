/*
 * Converts layout templates to and from JSON and keeps the list in memory with a copy in key-value
 * storage. The constructor reads the stored record once; saving and deleting build a new list and
 * pass it to commit, which swaps it in, writes it and then notifies. Reading drops damaged
 * templates one by one and reports the loss through complete, which persist uses to decide whether
 * the old text must be kept aside before it is overwritten.
 */
#include "store/TemplateStore.h"

#include "persistence/LocalKeyValueStorage.h"
#include "util/Error.h"
#include "util/Identity.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine {

Json toJson(const LayoutTemplate& layoutTemplate)
{
    Json out = Json::object();
    out["id"] = layoutTemplate.id;
    out["name"] = layoutTemplate.name;
    out["format"] = layoutTemplate.format;
    Json assignments = Json::object();
    for (const auto& [well, spec] : layoutTemplate.assignments) {
        // JSON member names are text, so well 12 is stored under "12".
        assignments[std::to_string(well)] = toJson(spec);
    }
    out["assignments"] = std::move(assignments);
    out["createdAt"] = layoutTemplate.createdAt;
    return out;
}

namespace {

// The result refers into json and is valid only while json lives and is unchanged. Path and key
// make up the message, as in "template.name is missing or not a text."
const std::string& requireText(const Json& json, const std::string& path, const char* key)
{
    const Json* value = jsonMember(json, key);
    if (value == nullptr || !value->is_string()) {
        fail(path + "." + key + " is missing or not a text.");
    }
    return value->get_ref<const std::string&>();
}

} // namespace

LayoutTemplate layoutTemplateFromJson(const Json& json, const std::string& path)
{
    if (!json.is_object()) {
        fail(path + " is not an object.");
    }
    LayoutTemplate out;
    out.id = requireText(json, path, "id");
    out.name = requireText(json, path, "name");
    const Json* format = jsonMember(json, "format");
    // The type is tested before the number is read, so a text or a floating-point value is
    // rejected here. The format must be settled before the assignments, which are read against it.
    if (format == nullptr || !format->is_number_integer() || !isPlateFormat(format->get<long long>())) {
        fail(path + ".format is not a plate format.");
    }
    out.format = static_cast<PlateFormat>(format->get<long long>());
    // A template saved with no assignments member applies as an empty layout.
    if (const Json* assignments = jsonMember(json, "assignments"); assignments != nullptr) {
        // layoutFromJson takes an object with an assignments member, so the bare value is wrapped
        // in one.
        Json wrapper = Json::object();
        wrapper["assignments"] = *assignments;
        out.assignments = layoutFromJson(wrapper, out.format, path).assignments;
    }
    out.createdAt = requireText(json, path, "createdAt");
    return out;
}

std::string templatesRecordText(const std::vector<LayoutTemplate>& templates)
{
    Json list = Json::array();
    for (const auto& t : templates) {
        list.push_back(toJson(t));
    }
    Json state = Json::object();
    state["templates"] = std::move(list);
    Json record = Json::object();
    record["state"] = std::move(state);
    record["version"] = 0;
    return writeJsonCompact(record);
}

TemplatesRecordReading readTemplatesRecord(const std::optional<std::string>& text)
{
    TemplatesRecordReading out;
    // No stored text means nothing can be lost, so the empty result still counts as complete. The
    // same holds below for a state without a templates member.
    if (!text) {
        return out;
    }
    Json record;
    try {
        record = parseJson(*text);
    } catch (const Error&) {
        out.complete = false;
        return out;
    }
    // The object test comes first so that a record that is a list or a number has no version and
    // is reported as incomplete.
    const Json* version = record.is_object() ? jsonMember(record, "version") : nullptr;
    if (version == nullptr || !version->is_number() || version->get<double>() != 0) {
        out.complete = false;
        return out;
    }
    const Json* state = jsonMember(record, "state");
    if (state == nullptr || !state->is_object()) {
        out.complete = false;
        return out;
    }
    const Json* templates = jsonMember(*state, "templates");
    if (templates == nullptr) {
        return out;
    }
    if (!templates->is_array()) {
        out.complete = false;
        return out;
    }
    // Keep every template that reads; a damaged one is left out (the whole
    // text is kept aside before the next rewrite).
    for (size_t i = 0; i < templates->size(); ++i) {
        // The try sits inside the loop so that a bad entry costs only itself: of three with the
        // second damaged, the first and third are kept and complete becomes false.
        try {
            out.templates.push_back(layoutTemplateFromJson((*templates)[i], "templates[" + std::to_string(i) + "]"));
        } catch (const Error&) {
            out.complete = false;
        }
    }
    return out;
}

TemplateStore::TemplateStore(KeyValueStorage* storage)
    : m_storage(storage)
{
    if (m_storage == nullptr) {
        return;
    }
    // The complete flag is not kept, because persist judges the stored text afresh when it writes.
    // No notification is needed, as nobody can have subscribed yet.
    TemplatesRecordReading reading = readTemplatesRecord(m_storage->getItem(std::string(kTemplatesStorageKey)));
    m_state.replace(TemplateState{std::move(reading.templates)});
}

const LayoutTemplate& TemplateStore::saveTemplate(std::string_view name, PlateFormat format,
                                                  const std::map<int, WellSpec>& assignments)
{
    std::string trimmed = text::trim(name);
    if (trimmed.empty()) {
        fail("saveTemplate: a template needs a name.");
    }
    if (!isPlateFormat(format)) {
        fail("saveTemplate: " + std::to_string(format) + " is not a plate format.");
    }
    // Wells are checked against the template's own format before the state is touched, so a bad
    // index saves nothing.
    const int count = wellCount(format);
    for (const auto& [well, spec] : assignments) {
        if (well < 0 || well >= count) {
            fail("saveTemplate: well index " + std::to_string(well) + " is not on a " + std::to_string(format)
                 + "-well plate.");
        }
    }
    TemplateState next = state();
    next.templates.push_back({newUuid(), std::move(trimmed), format, assignments, nowIsoTimestamp()});
    commit(std::move(next));
    // The reference points into the current state, and a later save or delete can end its life.
    // Copy the template or hold a snapshot to keep it longer.
    return state().templates.back();
}

void TemplateStore::deleteTemplate(std::string_view id)
{
    TemplateState next = state();
    // An unknown id removes nothing, yet the list is still committed, written and announced.
    std::erase_if(next.templates, [id](const LayoutTemplate& t) { return t.id == id; });
    commit(std::move(next));
}

void TemplateStore::commit(TemplateState next)
{
    // The order matters: persist writes state(), so the new list must be in place first, and
    // listeners come last so that persistent() already reflects this write.
    auto before = m_state.replace(std::move(next));
    persist();
    m_listeners.notify(m_state.get(), *before);
}

// The failure flag is set anew by each write, so a later success makes persistent() true again.
void TemplateStore::persist()
{
    if (m_storage == nullptr) {
        return;
    }
    // A stored value this build cannot fully read (another version, damaged
    // records) is copied to a side key before the first rewrite.
    m_writeFailed = !setItemPreservingUnreadable(
        *m_storage, std::string(kTemplatesStorageKey), templatesRecordText(state().templates),
        [](const std::string& stored) { return readTemplatesRecord(stored).complete; });
}

} // namespace kestrine
