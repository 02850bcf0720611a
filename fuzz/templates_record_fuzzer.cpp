// The stored layout templates "kestrine:templates": any text reads without
// failing; a text that cannot be taken whole is kept aside before the first
// rewrite; and the store's rewritten record reads back whole.

#include "FuzzSupport.h"
#include "store/TemplateStore.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(fuzz::bytesOf(data, size));
    const TemplatesRecordReading reading = readTemplatesRecord(text);

    auto storage = makeMemoryKeyValueStorage();
    storage->setItem(std::string(kTemplatesStorageKey), text);
    TemplateStore store(storage.get());
    fuzz::check(store.state().templates == reading.templates, "the store holds what the record gives");
    WellSpec standard;
    standard.role = "standard";
    standard.concentration = 1;
    store.saveTemplate("Fuzz", 96, {{0, standard}});

    const auto stored = storage->getItem(std::string(kTemplatesStorageKey));
    fuzz::check(stored.has_value(), "the record is written");
    const TemplatesRecordReading again = readTemplatesRecord(stored);
    fuzz::check(again.complete, "a rewritten record reads whole");
    fuzz::check(again.templates == store.state().templates, "the rewritten record reads back");
    return 0;
}
