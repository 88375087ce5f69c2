/*
 * Forwards the server window's counts and requests to the shared OpcServerState.
 */
#include "ModelServerObjects.h"

#include "OpcServerState.h"

namespace opcserver
{

ModelServerObjects::ModelServerObjects(OpcServerState &state)
    : state_(state)
{
}

int ModelServerObjects::clientCount() const
{
    return state_.clientCount();
}

int ModelServerObjects::groupCount() const
{
    return state_.groupCount();
}

void ModelServerObjects::Run()
{
    if (!state_.running())
        state_.run();
}

void ModelServerObjects::ShutdownClients(const QString &reason)
{
    // An empty or standard reason takes the state's own shutdown path; any other text goes to the
    // server as UTF-16.
    if (reason.isEmpty() || reason == QStringView(OpcServerState::ShutdownReason)) {
        state_.notifyShutdown();
        return;
    }
    state_.server().shutdownClients(reason.toStdU16String());
}

} // namespace opcserver
