#pragma once
// One running Kestrine per data folder. The first program to start on a
// folder holds the lock file "kestrine.lock" in it (a lock left by a program
// that died is taken over) and listens on a local socket beside it; a program
// started later on the same folder hands its files to the first one, which
// brings its window forward and opens them, and then ends. The socket is a
// local one (a file of this computer, readable by this user only): nothing
// here opens a network connection.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace kestrine::ui {

class InstanceLock : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First, ///< this program holds the folder
        Other, ///< another running program holds it
        Alone, ///< no lock could be made (no folder): run without one
    };

    explicit InstanceLock(const QString& dataFolder, QObject* parent = nullptr);
    ~InstanceLock() override;

    /// Takes the lock, or finds who holds it. In First the program listens
    /// for the files of later ones.
    Role acquire();
    Role role() const { return m_role; }

    /// In Other: hands the files (absolute paths; none just brings the
    /// window forward) to the first program and waits for its answer; false
    /// when it did not answer within `timeoutMs`.
    bool handOver(const QStringList& files, int timeoutMs = 5000);

    /// The local socket's name for a data folder: a file in the folder while
    /// its path is short enough for a socket, else a name of its own.
    static QString socketName(const QString& dataFolder);

signals:
    /// In First: a later program handed these files over.
    void handedOver(const QStringList& files);

private:
    void listen();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    Role m_role = Role::Alone;
};

} // namespace kestrine::ui
