/*
 * Uses a lock file to decide which program owns a data folder and a local socket to pass file
 * names to that owner. acquire comes first: the winner starts listening, while a program told
 * Other calls handOver. One message is a single line of JSON such as {"files":["/a.csv"]},
 * answered with "ok" and a line feed. The owner needs a running event loop to answer; the sender
 * waits in a loop of its own.
 */
#include "ui/app/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

namespace kestrine::ui {

namespace {

constexpr qint64 kMaxMessageBytes = 1 << 20; // the paths of a few files
const char* const kAnswer = "ok\n";

} // namespace

InstanceLock::InstanceLock(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_folder(dataFolder)
{
}

InstanceLock::~InstanceLock()
{
    // Closed before the members are destroyed, so the lock is released last. Closing after that
    // could remove the socket of a program that has just taken the folder.
    if (m_server) {
        m_server->close();
    }
}

QString InstanceLock::socketName(const QString& dataFolder)
{
    QString inFolder = QDir(dataFolder).absoluteFilePath(QStringLiteral("kestrine.socket"));
    // sockaddr_un holds 108 bytes with its terminator.
    if (inFolder.toLocal8Bit().size() < 100) {
        return inFolder;
    }
    const QByteArray key = QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(),
                                                    QCryptographicHash::Sha256);
    return QStringLiteral("kestrine-") + QString::fromLatin1(key.toHex().left(24));
}

InstanceLock::Role InstanceLock::acquire()
{
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        m_role = Role::Alone;
        return m_role;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).absoluteFilePath(QStringLiteral("kestrine.lock")));
    // Only a lock whose program has gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_role = Role::First;
        listen();
        return m_role;
    }
    // Only LockFailedError means that another program holds the lock. Other errors, such as a
    // folder that cannot be written to, let this program run without one.
    m_role = m_lock->error() == QLockFile::LockFailedError ? Role::Other : Role::Alone;
    m_lock.reset();
    return m_role;
}

void InstanceLock::listen()
{
    const QString name = socketName(m_folder);
    // Whoever holds the lock owns the name: a socket left behind is stale.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    // Has to be set before listen, which applies it when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        return; // later programs then find no answer and say so
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A connection dropped here gets no answer, so handOver returns false in the
                // sender.
                if (socket->bytesAvailable() > kMaxMessageBytes) {
                    socket->abort();
                    return;
                }
                // A message can arrive in pieces; what has come stays buffered until a later
                // readyRead completes the line.
                if (!socket->canReadLine()) {
                    return;
                }
                // Text that is not valid JSON yields an empty list, which is still answered and
                // announced like a request without files.
                const QJsonDocument message = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes));
                QStringList files;
                for (const auto& file : message.object().value(QStringLiteral("files")).toArray()) {
                    if (file.isString()) {
                        files << file.toString();
                    }
                }
                // The answer goes out before the signal, so the sender need not wait while the
                // files are opened.
                socket->write(kAnswer);
                socket->flush();
                socket->disconnectFromServer();
                emit handedOver(files);
            });
        }
    });
}

bool InstanceLock::handOver(const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    QByteArray reply;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        QJsonObject message;
        message.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
        // Compact JSON escapes line feeds inside strings, so the one added here is the only one
        // and marks the end of the message.
        socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.startsWith(kAnswer)) {
            answered = true;
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError) {
        if (!answered) {
            loop.quit();
        }
    });
    // One timer covers both connecting and waiting for the answer.
    timeout.start(timeoutMs);
    socket.connectToServer(socketName(m_folder));
    // connectToServer can fail at once, and a quit sent before exec has no effect. Without the
    // state check the loop would then run until the timeout.
    if (!answered && socket.state() != QLocalSocket::UnconnectedState) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    socket.abort();
    return answered;
}

} // namespace kestrine::ui
