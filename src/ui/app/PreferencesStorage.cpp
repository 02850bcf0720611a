#include "ui/app/PreferencesStorage.h"

namespace kestrine::ui {

std::unique_ptr<KeyValueStorage> openPreferencesStorage()
{
    return makeMemoryKeyValueStorage();
}

} // namespace kestrine::ui
