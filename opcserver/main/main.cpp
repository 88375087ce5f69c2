// TintorOPCServer: receives result records from Tintor and serves them to OPC DA clients.
#include "FileRegistryStore.h"
#include "ListenerClock.h"
#include "ModelServerObjects.h"
#include "OpcPipeName.h"
#include "OpcServerIdentity.h"
#include "OpcServerState.h"
#include "PatchValueStore.h"
#include "PipeListener.h"
#include "PipeServerModel.h"
#include "ServerStart.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "opcserver/screens/TFrmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <utility>

namespace
{

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// "REGSERVER" and "UNREGSERVER" change the registration and end; a failure is reported and the
// program still ends normally.
int changeRegistration(int argc, char **argv, opcserver::StartWord word)
{
    QCoreApplication app(argc, argv);
    tintor::FileRegistryStore store;
    const tintor::RegWriteResult result = word == opcserver::StartWord::RegServer
        ? opcserver::registerServer(store, QCoreApplication::applicationFilePath())
        : opcserver::unregisterServer(store);
    if (!result)
        QTextStream(stderr) << "TintorOPCServer: registration failed: " << result.message << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before the window system is touched.
    const opcserver::StartWord word = opcserver::startWordFrom(argumentsOf(argc, argv));
    if (word == opcserver::StartWord::Help) {
        QTextStream(stdout) << opcserver::usageText();
        return 0;
    }
    if (word == opcserver::StartWord::Version) {
        QTextStream(stdout) << "TintorOPCServer " << TINTOR_VERSION << '\n';
        return 0;
    }
    if (word == opcserver::StartWord::RegServer || word == opcserver::StartWord::UnregServer)
        return changeRegistration(argc, argv, word);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TintorOPCServer"));
    QApplication::setApplicationDisplayName(opcserver::identity::description());
    QApplication::setQuitOnLastWindowClosed(false);

    const QString pipeName = opcserver::opcPipeName();
    tintor::SingleInstance instance(opcserver::instanceNameFor(pipeName));
    if (!instance.acquire())
        return 0; // the running server has been asked to show its window

    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // The listener writes the store on the user-interface thread; the OPC groups read it on
    // their own threads.
    PatchValueStore store;
    opcserver::PipeServerModel model(store);
    OpcServerState opc(store);
    opcserver::ModelServerObjects objects(opc);
    opcserver::TFrmMain window(model, objects, objects);

    tintor::FileRegistryStore settings;
    if (const auto written = opcserver::writeProgramValues(settings, QCoreApplication::applicationDirPath());
        !written)
        QTextStream(stderr) << "TintorOPCServer: program values not written: " << written.message << '\n';
    window.setStatusFolder(QDir::currentPath());

    opcserver::SteadyListenerClock clock;
    opcserver::PipeListener listener(pipeName, model, clock);
    QString error;
    if (!listener.start(&error))
        QTextStream(stderr) << "TintorOPCServer: pipe not created yet (" << error << "); trying again\n";

    objects.Run();
    QObject::connect(
        &instance, &tintor::SingleInstance::showRequested, &window, &opcserver::TFrmMain::showWindow);
    QObject::connect(
        &window, &opcserver::TFrmMain::shutdownFinished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // SIGTERM and SIGINT end the server as "ShutDown" does, so the pipe's socket is removed.
    tintor::TerminationSignals terminationSignals;
    bool shuttingDown = false;
    QObject::connect(
        &terminationSignals, &tintor::TerminationSignals::requested, &window, [&window, &shuttingDown] {
            if (!std::exchange(shuttingDown, true))
                window.requestShutdown();
        });
    window.startInTray();

    const int result = app.exec();
    listener.stop();
    return result;
}
