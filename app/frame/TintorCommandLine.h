#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tintor
{

// Tintor's command line, read before any window system is touched, so that "--help",
// "--version" and a wrong option are answered on a machine without a display.
struct TintorCommandLine {
    enum class Action {
        Start, // start the program with the options below
        Help, // print usage() on standard output and end with 0
        Version, // print the version on standard output and end with 0
        Refused, // print error and usage() on standard error and end with 2
    };
    // "--set Name=Value" (byDefault false) or "--default Name=Value" (true), in their order.
    struct Assignment {
        QString name;
        QString value;
        bool byDefault = false;
    };

    Action action = Action::Start;
    QString error; // why the line was refused
    std::vector<Assignment> assignments;
    bool servicePassword = false; // "--service-password": read a new one from standard input
    QString runTemplate; // "--run-template NAME"
    bool startRun = false; // "--run": the template job's run starts at once
    QString replay; // "--replay TABLE": the heads are a recorded measurement table played back
    double replaySpeed = 1; // "--speed N": times the recorded pace; 0 as fast as the link reads

    // Parses the arguments without the program path.
    static TintorCommandLine parse(const QStringList &arguments);
    static QString usage();
};

} // namespace tintor
