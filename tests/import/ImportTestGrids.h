#pragma once
// Small helpers that build raw tables for the import tests.

#include "model/ImportRecords.h"

#include <string>

namespace kestrine::test {

/// Rows split at LF, cells at `separator`; every line is a row.
inline RawGrid gridOf(const std::string& text, char separator = ',')
{
    RawGrid grid;
    std::vector<std::string> row;
    std::string cell;
    for (char c : text) {
        if (c == '\n') {
            row.push_back(cell);
            grid.push_back(row);
            row.clear();
            cell.clear();
        } else if (c == separator) {
            row.push_back(cell);
            cell.clear();
        } else {
            cell.push_back(c);
        }
    }
    if (!cell.empty() || !row.empty()) {
        row.push_back(cell);
        grid.push_back(row);
    }
    return grid;
}

/// A labelled matrix as CSV lines: a header ",1,...,cols" and one line per
/// row letter in `rowLettersText`, each well holding "0.<row><col>".
inline std::string matrixText(int cols, const std::string& rowLettersText, const std::string& lead = "")
{
    std::string out = lead;
    for (int c = 1; c <= cols; ++c) {
        out += "," + std::to_string(c);
    }
    out += "\n";
    for (char letter : rowLettersText) {
        out += lead + std::string(1, letter);
        for (int c = 1; c <= cols; ++c) {
            out += ",0." + std::to_string(letter - 'A' + 1) + std::to_string(c);
        }
        out += "\n";
    }
    return out;
}

} // namespace kestrine::test
