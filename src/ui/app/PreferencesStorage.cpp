/*
 * Hands out the shared local storage as a never-null pointer.
 */
#include "ui/app/PreferencesStorage.h"

#include "persistence/LocalKeyValueStorage.h"

namespace kestrine::ui {

KeyValueStorage* openPreferencesStorage()
{
    return &localKeyValueStorage();
}

} // namespace kestrine::ui
