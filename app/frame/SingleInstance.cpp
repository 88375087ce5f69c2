/*
 * Keeps one running program per folder by holding a lock file there, and lets a later start reach
 * the holder through a local socket named beside it. The constructor only works out the two paths.
 * acquire takes the lock and, on success, listens; when the lock is held elsewhere, it sends a
 * show request to the holder instead. release, also run by the destructor, closes the server and
 * drops the lock, so it can be called early, as before a restart, and again later without effect.
 */
#include "SingleInstance.h"

#include "ProgramFolder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace tintor
{

namespace
{
const QByteArray showRequest("SHOW\n");
}

SingleInstance::SingleInstance(const QString &name, QObject *parent, const QString &folder)
    : QObject(parent)
{
    QString place = withTrailingSeparator(folder.isEmpty() ? programFolder() : folder);
    QDir().mkpath(place);
    // Through the canonical path, starts reached by different links share one lock and one socket;
    // a path that cannot be resolved stays as given.
    const QString canonical = QFileInfo(place).canonicalFilePath();
    if (!canonical.isEmpty())
        place = withTrailingSeparator(canonical);
    lockPath_ = place + name + QStringLiteral(".lock");
    serverName_ = place + name + QStringLiteral(".socket");
    // A socket's path has room for about a hundred bytes.
    if (QFile::encodeName(serverName_).size() > 100)
        serverName_ = QStringLiteral("/tmp/%1-%2-%3.socket")
                          .arg(name)
                          .arg(::getuid())
                          .arg(QString::fromLatin1(
                              QCryptographicHash::hash(QFile::encodeName(place), QCryptographicHash::Sha1)
                                  .toHex()
                                  .left(16)));
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    // A wait of 0 means a held lock is answered at once.
    if (!lock_->tryLock(0)) {
        // Only a lock held by a live process counts as another instance; acquire then returns
        // false after asking that process to show.
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            askRunningInstanceToShow();
            return false;
        }
        // The folder does not take a lock (read-only, say): the program runs without one.
        qWarning().noquote() << "No instance lock at" << lockPath_;
        lock_.reset();
    }
    // A socket left behind by a crashed instance would block listening.
    QLocalServer::removeServer(serverName_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Any data containing SHOW counts, so the request's newline is not needed; the
                // socket is disconnected after its first read either way.
                if (socket->readAll().contains("SHOW"))
                    emit showRequested();
                socket->disconnectFromServer();
            });
            // Each accepted socket deletes itself once it is disconnected.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    server_->listen(serverName_);
    return true;
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

bool SingleInstance::askRunningInstanceToShow()
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    // Every wait is bounded (2 s to connect, 2 s to write, 1 s to disconnect), so a hung holder
    // delays a second start by at most about 5 s.
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(showRequest);
    const bool written = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return written;
}

} // namespace tintor
