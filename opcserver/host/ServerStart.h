#pragma once

#include "RegistryStore.h"

#include <QString>
#include <QStringList>

namespace opcserver
{

// How the program was started: the command-line words of a COM local server. The word may be
// written with a leading '/' or '-' and in any case ("/RegServer", "-regserver"); any other word
// is a normal start. "--help" and "--version", exactly so, are answered and end the program.
enum class StartWord { Normal, RegServer, UnregServer, Embedding, Automation, Help, Version };
StartWord startWordFrom(const QStringList &arguments); // arguments without the program path
// What "--help" prints.
QString usageText();

// The program values written at every start under Software\Marovel\TintorOPCServer (machine
// root): PrgDir (the program's folder with a trailing separator) and Version (four parts).
tintor::RegWriteResult writeProgramValues(tintor::RegistryStore &store, const QString &programFolder);

// Registers the server in the settings store, as a COM class is registered under the machine's
// Software\Classes: the class key with its local server, ProgID, version and type library; the
// ProgID key; the AppID with "RunAs"; the OPC DA 2.0 category and the class's place in it.
tintor::RegWriteResult registerServer(tintor::RegistryStore &store, const QString &programPath);
// Removes every entry registerServer wrote. The category description goes too: in this
// program's own store no other class implements the category.
tintor::RegWriteResult unregisterServer(tintor::RegistryStore &store);

// Key paths of the registration (machine root).
QString classKeyPath(); // Software\Classes\CLSID\<class id>
QString appIdKeyPath(); // Software\Classes\AppID\<class id>
QString progIdKeyPath(); // Software\Classes\<ProgID>
QString categoryKeyPath(); // Software\Classes\Component Categories\<category id>

// Name of the single-instance guard: one server per pipe, so parallel tests with pipes of
// their own each get their own instance.
QString instanceNameFor(const QString &pipeName);

} // namespace opcserver
