#pragma once
// POSIX-style argument parsing for kestrine-cli: long options as
// "--name value" or "--name=value", flags, "--" ending the options, and
// positional arguments in order.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrine::cli {

/// Exit codes of every subcommand.
enum ExitCode : int {
    ExitDone = 0,
    ExitFailed = 1,    // the analysis or import failed
    ExitUsage = 2,     // the command line was wrong
    ExitUnreadable = 3 // a file could not be read or failed its integrity check
};

/// A usage error; main prints its message and the subcommand's usage line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file that could not be read or failed its integrity check (exit 3).
class UnreadableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::set<std::string> valued; // options that take a value
    std::set<std::string> flags;  // options without a value
};

class Args {
public:
    static Args parse(const std::vector<std::string>& argv, const OptionSpec& spec);

    bool has(const std::string& name) const { return m_values.count(name) > 0 || m_flags.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& positional() const { return m_positional; }
    /// Exactly `count` positional arguments, else a UsageError.
    void requirePositional(size_t count, const std::string& what) const;

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
    std::vector<std::string> m_positional;
};

/// Parses a whole decimal number, else UsageError naming the option.
double parseNumberOption(const std::string& name, const std::string& text);

} // namespace kestrine::cli
