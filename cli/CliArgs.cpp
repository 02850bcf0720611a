/*
 * Sorts the command line into valued options, flags and positional arguments in one pass, guided
 * by the option names a caller passes in. Anything it can't place raises a UsageError naming the
 * culprit. Callers then query the result and check the number of positionals and the form of
 * numbers separately, as parsing itself checks neither.
 */
#include "CliArgs.h"

#include <charconv>
#include <cmath>

namespace kestrine::cli {

Args Args::parse(const std::vector<std::string>& argv, const OptionSpec& spec)
{
    Args args;
    bool optionsEnded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // A lone "-" and an empty string count as positional, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            args.m_positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            args.m_flags.insert("help");
            continue;
        }
        // Single-dash words other than -h are refused, so a negative number can't be a positional
        // unless "--" comes first.
        if (arg.rfind("--", 0) != 0) {
            throw UsageError("unknown option '" + arg + "'.");
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first "=": "--name=a=b" gives the value "a=b", and "--name=" an empty
        // value, not a missing one.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "help") {
            args.m_flags.insert("help");
        } else if (spec.flags.count(name)) {
            if (inlineValue) {
                throw UsageError("option '--" + name + "' takes no value.");
            }
            args.m_flags.insert(name);
        } else if (spec.valued.count(name)) {
            if (inlineValue) {
                args.m_values[name] = *inlineValue;
            } else if (i + 1 < argv.size()) {
                // Takes the next argument whatever it looks like, so "--name -5" works. A repeated
                // option keeps its last value.
                args.m_values[name] = argv[++i];
            } else {
                throw UsageError("option '--" + name + "' needs a value.");
            }
        } else {
            throw UsageError("unknown option '--" + name + "'.");
        }
    }
    return args;
}

std::optional<std::string> Args::value(const std::string& name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Args::requirePositional(size_t count, const std::string& what) const
{
    if (m_positional.size() < count) {
        throw UsageError("missing " + what + ".");
    }
    if (m_positional.size() > count) {
        throw UsageError("unexpected argument '" + m_positional[count] + "'.");
    }
}

double parseNumberOption(const std::string& name, const std::string& text)
{
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12abc" is caught by ptr falling
    // short of the end. It also accepts "inf" and "nan", which isfinite turns away.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
        throw UsageError("option '--" + name + "' needs a number (got '" + text + "').");
    }
    return value;
}

} // namespace kestrine::cli
