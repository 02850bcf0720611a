#include "ui/views/import/ImportSession.h"

#include "store/WorkbookStore.h"
#include "ui/app/ChoiceDialog.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <memory>

namespace kestrine::ui {

/// The workbook store as the import's target, asking first where a plate
/// goes when a workbook is open.
class ImportSession::Destination final : public PlateImportTarget {
public:
    explicit Destination(WorkbookStore& workbooks)
        : m_workbooks(workbooks)
    {
    }

    Plate importPlate(const ImportedFile& file, const ImportProposal& proposal,
                      const std::vector<int>& selectedBlockIndices, const std::string& plateName,
                      bool userCorrected) override
    {
        const std::shared_ptr<const Workbook> open = m_workbooks.state().workbook;
        if (open && m_question) {
            const std::optional<ImportDestination> answer = m_question(QString::fromStdString(open->name));
            if (!answer) {
                throw ImportCancelled();
            }
            if (*answer == ImportDestination::NewWorkbook) {
                m_workbooks.newWorkbook(plateName);
                try {
                    return m_workbooks.importPlate(file, proposal, selectedBlockIndices, plateName, userCorrected);
                } catch (...) {
                    m_workbooks.loadWorkbook(*open); // back to the workbook that was open
                    throw;
                }
            }
        }
        return m_workbooks.importPlate(file, proposal, selectedBlockIndices, plateName, userCorrected);
    }

    DestinationQuestion m_question;

private:
    WorkbookStore& m_workbooks;
};

std::optional<ImportDestination> askImportDestination(QWidget* host, const QString& openWorkbookName)
{
    const std::optional<int> answer = askChoice(
        host, QStringLiteral("Where does this plate go?"),
        QStringLiteral("“%1” is open. Add the plate to this workbook, or start a new workbook with it.")
            .arg(openWorkbookName),
        {{QStringLiteral("Add to this workbook"), ButtonVariant::Primary},
         {QStringLiteral("New workbook"), ButtonVariant::Secondary}},
        0);
    if (!answer) {
        return std::nullopt;
    }
    return *answer == 0 ? ImportDestination::ThisWorkbook : ImportDestination::NewWorkbook;
}

ImportSession::ImportSession(PlateImportTarget& target, QObject* parent)
    : QObject(parent)
    , m_store(target)
{
}

ImportSession::ImportSession(WorkbookStore& workbooks, QObject* parent)
    : QObject(parent)
    , m_destination(std::make_unique<Destination>(workbooks))
    , m_store(*m_destination)
{
}

void ImportSession::setDestinationQuestion(DestinationQuestion question)
{
    if (m_destination) {
        m_destination->m_question = std::move(question);
    }
}

ImportSession::~ImportSession()
{
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

bool ImportSession::startFile(const QString& path)
{
    const uint64_t ticket = m_store.beginParsing(QFileInfo(path).fileName().toStdString());
    if (ticket == 0) {
        return false;
    }
    auto result = std::make_shared<ParsedImport>();
    const std::filesystem::path file(path.toStdU16String());
    QThread* thread = QThread::create([result, file] { *result = readAndParseImport(file); });
    m_threads.push_back(thread);
    // Delivered on this object's thread once the worker is done.
    connect(thread, &QThread::finished, this, [this, thread, result, ticket] {
        m_threads.erase(std::remove(m_threads.begin(), m_threads.end(), thread), m_threads.end());
        thread->wait(); // finished is sent just before the thread ends
        delete thread;
        m_store.finishParsing(ticket, std::move(*result));
        emit parseFinished();
    });
    thread->setStackSize(8u << 20); // as much as the interface thread has
    thread->start(QThread::LowPriority);
    return true;
}

bool ImportSession::startPaste(const QString& text)
{
    return m_store.startWithPastedText(text.toStdString());
}

} // namespace kestrine::ui
