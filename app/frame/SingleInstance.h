#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace tintor
{

// One running program per user: a lock file decides who runs, and a local server named after the
// program lets a second start ask the running one to show its window.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: the server's name ("Tintor"); the lock file is <temp folder>/<name>-<user>.lock.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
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

    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace tintor
