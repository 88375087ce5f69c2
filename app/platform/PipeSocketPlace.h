#pragma once

#include <QString>

namespace tintor
{

// Where the pipe between Tintor and TintorOPCServer lives. Both programs take the name and the
// place from here, so they agree without being told.
//
// The name is the environment variable TINTOR_OPC_PIPE when it is set and not empty, otherwise
// "TintorOPCPipe". A name with a '/' is the socket's path itself; any other name is a socket in
// the pipe folder, which only this program's user can write, so no other user can take the name
// first: $XDG_RUNTIME_DIR/tintor/ when XDG_RUNTIME_DIR is set, otherwise <program folder>run/.
QString pipeNameFromEnvironment();
QString pipeSocketFolder();
QString pipeSocketPath(const QString &name);
// Whether the name puts the socket into the pipe folder.
bool inPipeSocketFolder(const QString &name);

// Makes the folder ready for a socket: created with rights for its user only (0700) when missing;
// a folder of this user that others may write is narrowed to 0700. False with the reason when
// something else stands there (a file, a symbolic link, another user's folder) or it cannot be
// made.
bool preparePipeSocketFolder(const QString &folder, QString *reason = nullptr);

// The user id of the process at the other end of a connected local socket; -1 when unknown.
qint64 pipePeerUser(int socketDescriptor);
// A user id as "name (id)", or the id alone when the user has no name.
QString pipeUserName(qint64 uid);

} // namespace tintor
