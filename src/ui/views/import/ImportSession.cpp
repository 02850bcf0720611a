#include "ui/views/import/ImportSession.h"

#include "ui/app/LocalPaths.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <memory>

namespace kestrine::ui {

ImportSession::ImportSession(PlateImportTarget& target, QObject* parent)
    : QObject(parent)
    , m_store(target)
{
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
    const std::filesystem::path file = localPath(path);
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
