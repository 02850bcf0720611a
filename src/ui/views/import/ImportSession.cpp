#include "ui/views/import/ImportSession.h"

#include "import/FileIntake.h"
#include "store/WorkbookStore.h"
#include "ui/app/ChoiceDialog.h"
#include "ui/app/LocalPaths.h"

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

    std::vector<Plate> importPlates(const ImportedFile& file, const ImportProposal& proposal,
                                    const std::vector<PlateHandover>& plates, const std::string& workbookName,
                                    bool userCorrected) override
    {
        const std::shared_ptr<const Workbook> open = m_workbooks.state().workbook;
        if (open && m_question) {
            const std::optional<ImportDestination> answer = m_question(QString::fromStdString(open->name));
            if (!answer) {
                throw ImportCancelled();
            }
            if (*answer == ImportDestination::NewWorkbook) {
                m_workbooks.newWorkbook(workbookName);
                try {
                    return m_workbooks.importPlates(file, proposal, plates, workbookName, userCorrected);
                } catch (...) {
                    m_workbooks.loadWorkbook(*open); // back to the workbook that was open
                    throw;
                }
            }
        }
        return m_workbooks.importPlates(file, proposal, plates, workbookName, userCorrected);
    }

    Plate importPlate(const ImportedFile& file, const ImportProposal& proposal,
                      const std::vector<int>& selectedBlockIndices, const std::string& plateName,
                      bool userCorrected) override
    {
        return importPlates(file, proposal, {{plateName, selectedBlockIndices}}, plateName, userCorrected).front();
    }

    DestinationQuestion m_question;

private:
    WorkbookStore& m_workbooks;
};

std::optional<ImportDestination> askImportDestination(QWidget* host, const QString& openWorkbookName)
{
    const std::optional<int> answer =
        askChoice(host, QStringLiteral("Where does this plate go?"),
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
    // Deleting a running QThread ends the program, so each one is waited for first.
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
    const std::filesystem::path file = localPath(path);
    runParse(ticket, [file] { return readAndParseImport(file); });
    return true;
}

namespace {

/// Pastes from this size on are parsed on a worker; smaller ones take less
/// than a frame.
constexpr qsizetype kPasteOnWorkerChars = qsizetype{256} * 1024;

bool isBlank(const QString& text)
{
    // As the store trims: ASCII white space only.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    });
}

} // namespace

bool ImportSession::startPaste(const QString& text)
{
    if (text.size() < kPasteOnWorkerChars) {
        return m_store.startWithPastedText(text.toStdString()); // parsed at once: nothing to wait for
    }
    if (m_store.state().kind != ImportKind::Idle || isBlank(text)) {
        return false;
    }
    const uint64_t ticket = m_store.beginParsing(pastedFileName);
    if (ticket == 0) {
        return false;
    }
    // The pasted "file" is the UTF-8 bytes of the text as pasted, made on the
    // worker too (the text is shared, not copied, until then).
    runParse(ticket, [text] {
        ParsedImport parsed;
        parsed.file.name = pastedFileName;
        try {
            std::string bytes = text.toStdString();
            parsed.proposal = parsePastedText(bytes);
            parsed.file.size = static_cast<double>(bytes.size());
            parsed.file.bytes = std::move(bytes);
        } catch (const std::bad_alloc&) {
            parsed.failure = "There is not enough memory to read this file.";
        } catch (const std::exception& e) {
            parsed.failure = *e.what() ? std::string(e.what()) : std::string("The file could not be read.");
        } catch (...) {
            parsed.failure = "The file could not be read.";
        }
        return parsed;
    });
    return true;
}

void ImportSession::cancel()
{
    if (m_store.state().kind == ImportKind::Parsing) {
        m_store.reset(); // the parse's ticket is no longer current
    }
}

void ImportSession::runParse(uint64_t ticket, std::function<ParsedImport()> work)
{
    auto result = std::make_shared<ParsedImport>();
    QThread* thread = QThread::create([result, work = std::move(work)] { *result = work(); });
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
}

} // namespace kestrine::ui
