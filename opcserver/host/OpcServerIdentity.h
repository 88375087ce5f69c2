#pragma once

#include <QString>

namespace opcserver
{

// Who the server is to OPC clients and to the registration.
namespace identity
{
inline QString progId()
{
    return QStringLiteral("Marovel.Tintor_OPC_Server.1");
}
// Also the application's title.
inline QString description()
{
    return QStringLiteral("Marovel Tintor OPC Server");
}
// The server's class id, also its AppID.
inline QString classId()
{
    return QStringLiteral("{EB554A5E-4B54-4B3F-A5D1-0056F389B2F4}");
}
inline QString typeLibId()
{
    return QStringLiteral("{B6DD1136-6615-41DD-B8C8-5E4FD7878183}");
}
inline QString typeLibVersion()
{
    return QStringLiteral("1.0");
}
// CATID_OPCDAServer20, the OPC Foundation's category of Data Access 2.0 servers.
inline QString categoryId()
{
    return QStringLiteral("{63D5F432-CFE4-11d1-B2C8-0060083BA1FB}");
}
inline QString categoryDescription()
{
    return QStringLiteral("OPC Daten Server V2.0");
}
// Locale of the category description (the user's default locale; English, United States).
inline QString categoryLocale()
{
    return QStringLiteral("409");
}
inline QString runAs()
{
    return QStringLiteral("Interactive User");
}
// Key of the program values (PrgDir, Version) under the machine root.
inline QString programKeyPath()
{
    return QStringLiteral("Software\\Marovel\\TintorOPCServer");
}
// Name of the single-instance guard.
inline QString instanceName()
{
    return QStringLiteral("TintorOPCServer");
}
// Shown in the tray and the window caption.
inline QString windowTitle()
{
    return QStringLiteral("Tintor OPC Server");
}
} // namespace identity

} // namespace opcserver
