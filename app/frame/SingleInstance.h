#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace tintor
{

// One running program per program folder: a lock file in the folder decides who runs, and a
// local server beside it lets a second start ask the running one to show its window. Copies with
// other program folders (TINTOR_HOME) run side by side; the temporary folder plays no part.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: the program's name ("Tintor"); the lock file is <folder><name>.lock and the server
    // <folder><name>.socket (a short name in /tmp when that path is too long for a socket).
    // An empty folder means the program folder.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr, const QString &folder = {});
    ~SingleInstance() override;

    // True when this process is the only instance (it then listens for show requests).
    // False when another instance runs; it has then been asked to show its window.
    bool acquire();
    void release();

    QString serverName() const { return serverName_; }

signals:
    // A second start asked this instance to show its main window.
    void showRequested();

private:
    bool askRunningInstanceToShow();

    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace tintor
