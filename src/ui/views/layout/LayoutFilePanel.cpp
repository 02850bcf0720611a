/*
 * Puts the Export CSV and Import CSV buttons into the inspector and carries out what they start.
 * An import reads the chosen file, hands its text to the layout editor and keeps the problems it
 * reports, which syncSkipped then shows in a callout under the buttons. An export takes the text
 * and file name from the editor, saves them and reports the outcome as a notice.
 */
#include "ui/views/layout/LayoutFilePanel.h"

#include "layout/LayoutInspectorText.h"
#include "ui/app/QtFileDialogs.h"
#include "persistence/FileDialogs.h"
#include "persistence/LayoutFile.h"
#include "ui/app/AppNotices.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

const FileType kLayoutFileType{"Layout file", "text/csv", ".csv"};
// Limits the lines listed, not the count in the title: with 9 problem lines and 9 messages, six
// are listed and the title is given 9.
constexpr std::size_t kSkippedShown = 6;

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

LayoutFilePanel::LayoutFilePanel(FileDialogs& dialogs, AppNotices& notices, LayoutEditor& editor, QWidget* owner,
                                 QVBoxLayout* into, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_notices(notices)
    , m_editor(editor)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* exportButton = new Button(QStringLiteral("Export CSV"), owner, ButtonVariant::Secondary, ControlSize::Sm);
    auto* importButton = new Button(QStringLiteral("Import CSV"), owner, ButtonVariant::Secondary, ControlSize::Sm);
    row->addWidget(exportButton);
    row->addWidget(importButton);
    row->addStretch(1);
    into->addLayout(row);
    m_skipped = new QWidget(owner);
    m_skipped->setLayout(new QVBoxLayout);
    m_skipped->layout()->setContentsMargins(0, 0, 0, 0);
    into->addWidget(m_skipped);
    connect(exportButton, &QAbstractButton::clicked, this, &LayoutFilePanel::exportLayoutFile);
    connect(importButton, &QAbstractButton::clicked, this, [this] {
        // A fresh chooser each time, so the same file can be chosen again.
        if (auto path = m_dialogs.showOpenDialog(kLayoutFileType)) {
            importLayoutFile(*path);
        }
    });
}

// The errors and the problem count are replaced by each import, so a later one without problems
// removes the callout of the one before.
void LayoutFilePanel::importLayoutFile(const std::filesystem::path& path)
{
    const std::string text = readLayoutFile(path);
    m_importErrors = m_editor.importLayoutCsv(text, path.filename().string(), &m_importProblemLines);
    syncSkipped();
}

void LayoutFilePanel::exportLayoutFile()
{
    const auto csv = m_editor.exportLayoutCsv();
    const auto name = m_editor.exportLayoutFileName();
    // Either value can be absent, and then nothing is written and no notice appears.
    if (!csv || !name) {
        return;
    }
    // Like a browser download: the Downloads folder, a safe name, never over
    // an existing file, and a notice naming where it went.
    std::filesystem::path written;
    try {
        written = saveDownload(*name, *csv);
    } catch (const std::exception& error) {
        m_notices.showNotice(
            {Tone::Danger, QStringLiteral("Could not export the layout"), QString::fromUtf8(error.what())});
        return;
    }
    // Going through UTF-16 keeps file names with non-ASCII letters whole whatever the system's
    // narrow encoding is.
    m_notices.showNotice({Tone::Ok, QStringLiteral("Layout exported"),
                          QStringLiteral("Saved to %1").arg(QString::fromStdU16String(written.u16string()))});
}

// Rebuilds the callout from the last import's results; without errors the area stays empty.
void LayoutFilePanel::syncSkipped()
{
    clearLayout(m_skipped->layout());
    if (m_importErrors.empty()) {
        return;
    }
    QStringList lines;
    for (std::size_t i = 0; i < m_importErrors.size() && i < kSkippedShown; ++i) {
        lines << QString::fromStdString(m_importErrors[i]);
    }
    m_skipped->layout()->addWidget(
        new Callout(Tone::Warn, lines.join(QLatin1Char('\n')), m_skipped,
                    QString::fromStdString(
                        skippedRowsTitle(m_importProblemLines > 0 ? m_importProblemLines : m_importErrors.size()))));
}

} // namespace kestrine::ui
