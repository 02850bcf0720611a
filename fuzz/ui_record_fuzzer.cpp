// The stored preferences record "kestrine:ui": whatever text the key-value
// storage holds, the store starts with usable sizes-or-defaults, the theme
// attribute reads without failing, and what the store writes back reads
// back as the state it holds.

#include "FuzzSupport.h"
#include "store/uiStore.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(fuzz::bytesOf(data, size));
    (void)uiStateFromRecord(text);

    auto storage = makeMemoryKeyValueStorage();
    storage->setItem(std::string(kUiStorageKey), text);
    (void)storedThemeAttribute(storage.get());
    UiStore store(storage.get());
    store.setInspectorWidth(store.state().inspectorWidth + 1);
    store.toggleDrawerCollapsed();
    const auto stored = storage->getItem(std::string(kUiStorageKey));
    fuzz::check(stored.has_value(), "the record is written");
    fuzz::check(uiStateFromRecord(stored) == store.state(), "the written record reads back");
    return 0;
}
