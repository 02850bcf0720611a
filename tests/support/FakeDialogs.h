#pragma once
// File dialogs for tests: none at all, or answers from a queue (an empty
// answer is a cancel) with downloads recorded by name.

#include "persistence/FileDialogs.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrine::ui::test {

/// Dialogs that offer nothing: no chooser, and downloads go nowhere.
class NoDialogs final : public FileDialogs {
public:
    bool hasSaveDialog() const override { return false; }
    bool hasOpenDialog() const override { return false; }
    std::optional<std::filesystem::path> showSaveDialog(const std::string&, const FileType&) override { return {}; }
    std::optional<std::filesystem::path> showOpenDialog(const FileType&) override { return {}; }
    void download(std::string_view, const std::string&, const std::string&) override {}
};

/// Dialogs that answer from a queue; an empty answer is a cancel. Without
/// `offersOpenDialog`, the host has a save dialog only.
class FakeDialogs final : public FileDialogs {
public:
    bool hasSaveDialog() const override { return true; }
    bool hasOpenDialog() const override { return offersOpenDialog; }
    std::optional<std::filesystem::path> showSaveDialog(const std::string&, const FileType&) override
    {
        ++saveDialogs;
        return next();
    }
    std::optional<std::filesystem::path> showOpenDialog(const FileType&) override
    {
        ++openDialogs;
        return next();
    }
    void download(std::string_view, const std::string& fileName, const std::string&) override
    {
        downloads.push_back(fileName);
    }

    std::deque<std::optional<std::filesystem::path>> answers;
    bool offersOpenDialog = true;
    int saveDialogs = 0;
    int openDialogs = 0;
    std::vector<std::string> downloads;

private:
    std::optional<std::filesystem::path> next()
    {
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace kestrine::ui::test
