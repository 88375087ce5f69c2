#pragma once

// An OPC server's pipe side inside the test process: the real listener on its thread, the real
// store, and the user-interface side on a thread of its own (the test's main thread is free to
// play the client, whose calls block).

#include "ListenerClock.h"
#include "PatchValueStore.h"
#include "PipeListener.h"
#include "PipeServerModel.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>

namespace tintor::test
{

// A listener clock the test moves.
class ManualListenerClock final : public opcserver::ListenerClock
{
public:
    qint64 nowMs() const override { return now_.load(); }
    void advance(qint64 ms) { now_ += ms; }

private:
    std::atomic<qint64> now_ { 1000000 };
};

// A pipe name of its own for every server of the test run.
inline QString uniquePipeName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("tintor-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

class PipeTestServer
{
public:
    explicit PipeTestServer(const opcserver::ListenerClock &clock,
        opcserver::PipeListener::Limits limits = {}, QString name = uniquePipeName())
    {
        model_ = new opcserver::PipeServerModel(store_);
        model_->moveToThread(&uiThread_);
        uiThread_.start();
        listener_ = std::make_unique<opcserver::PipeListener>(name, *model_, clock, limits);
        started_ = listener_->start(&error_);
    }
    explicit PipeTestServer(opcserver::PipeListener::Limits limits = {}, QString name = uniquePipeName())
        : PipeTestServer(steadyClock(), limits, std::move(name))
    {
    }
    ~PipeTestServer()
    {
        listener_->stop();
        QMetaObject::invokeMethod(
            model_, [model = model_] { delete model; }, Qt::BlockingQueuedConnection);
        uiThread_.quit();
        uiThread_.wait();
    }

    bool started() const { return started_; }
    const QString &error() const { return error_; }
    QString name() const { return listener_->pipeName(); }
    opcserver::PipeListener &listener() { return *listener_; }
    PatchValueStore &store() { return store_; }
    opcserver::PipeServerModel &model() { return *model_; }

    // Runs a function on the user-interface thread and waits for it.
    template <typename F> void onUiThread(F f)
    {
        QMetaObject::invokeMethod(model_, f, Qt::BlockingQueuedConnection);
    }

private:
    static const opcserver::ListenerClock &steadyClock()
    {
        static opcserver::SteadyListenerClock clock;
        return clock;
    }

    PatchValueStore store_;
    QThread uiThread_;
    opcserver::PipeServerModel *model_ = nullptr;
    std::unique_ptr<opcserver::PipeListener> listener_;
    bool started_ = false;
    QString error_;
};

} // namespace tintor::test
