#pragma once
// The one exception type of the core: its what() is a complete English
// sentence that views show unchanged.

#include <stdexcept>
#include <string>

namespace kestrine {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws Error carrying `message`.
[[noreturn]] void fail(const std::string& message);

} // namespace kestrine
