#pragma once
// A desktop for tests: the choosers answer through functions (none set: a
// cancel), downloads go into a folder of the test's, and the folders asked
// to be shown are recorded.

#include "ui/app/Desktop.h"

#include <functional>
#include <vector>

namespace kestrine::ui::test {

class FakeDesktop final : public Desktop {
public:
    using Answer = std::function<std::optional<QString>()>;

    std::optional<QString> chooseReaderFile(QWidget*) override
    {
        ++readerChoices;
        return readerFiles ? readerFiles() : std::nullopt;
    }
    std::optional<QString> chooseWorkbookFile(QWidget*) override
    {
        ++workbookChoices;
        return workbookFiles ? workbookFiles() : std::nullopt;
    }
    QString downloadFolder() override { return downloads; }
    bool showFolder(const QString& folder) override
    {
        shownFolders.push_back(folder);
        return true;
    }

    Answer readerFiles;
    Answer workbookFiles;
    QString downloads; ///< empty: the user's Downloads folder
    int readerChoices = 0;
    int workbookChoices = 0;
    std::vector<QString> shownFolders;
};

} // namespace kestrine::ui::test
