#pragma once
// The core's texts are UTF-8 std::strings; the widgets take QStrings.

#include <QString>

#include <string>

namespace kestrine::ui {

inline QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace kestrine::ui
