/*
 * Turns the command line into a StartWord, and writes or removes the server's registry entries
 * under the machine root. Each batch of writes goes through Steps, so one failed write doesn't
 * stop the rest. All registration key paths are built under Software\Classes by classesKey.
 * instanceNameFor gives each pipe its own single-instance name.
 */
#include "ServerStart.h"

#include "GeneralRoutines.h"
#include "OpcServerIdentity.h"
#include "ProgramFolder.h"

#include <QRegularExpression>

using tintor::RegRoot;
using tintor::RegType;
using tintor::RegValue;
using tintor::RegWriteResult;

namespace opcserver
{

namespace
{

const QString defaultValue; // the unnamed value of a key

QString classesKey(const QString &path)
{
    return QStringLiteral("Software\\Classes\\") + path;
}

// Runs the steps in order and keeps the first failure; the remaining steps still run, so a
// failure leaves as much registered (or removed) as possible.
class Steps
{
public:
    explicit Steps(tintor::RegistryStore &store)
        : store_(store)
    {
    }
    void set(const QString &key, const QString &name, const QString &text)
    {
        keep(store_.setValue(RegRoot::LocalMachine, key, name, RegValue::fromText(RegType::Sz, text)));
    }
    void removeKey(const QString &key) { keep(store_.removeKey(RegRoot::LocalMachine, key)); }
    RegWriteResult result() const { return result_; }

private:
    // result_ is replaced only while it still tests true, so the first failing result is kept and
    // later ones are dropped.
    void keep(const RegWriteResult &r)
    {
        if (!r && result_)
            result_ = r;
    }
    tintor::RegistryStore &store_;
    RegWriteResult result_;
};

} // namespace

StartWord startWordFrom(const QStringList &arguments)
{
    // word is a copy, so stripping and upper-casing leave arguments unchanged. The first
    // recognised word wins and unknown words are passed over, so ["x", "/Embedding"] gives
    // Embedding.
    for (QString word : arguments) {
        // These two are matched before stripping and case folding, so "--HELP" or "/help" match
        // nothing.
        if (word == QLatin1String("--help"))
            return StartWord::Help;
        if (word == QLatin1String("--version"))
            return StartWord::Version;
        if (word.startsWith(QLatin1Char('/')) || word.startsWith(QLatin1Char('-')))
            word.remove(QRegularExpression(QStringLiteral("^[-/]+")));
        word = word.toUpper();
        if (word == QLatin1String("REGSERVER"))
            return StartWord::RegServer;
        if (word == QLatin1String("UNREGSERVER"))
            return StartWord::UnregServer;
        if (word == QLatin1String("EMBEDDING"))
            return StartWord::Embedding;
        if (word == QLatin1String("AUTOMATION"))
            return StartWord::Automation;
    }
    return StartWord::Normal;
}

QString usageText()
{
    return QStringLiteral(
        "usage: TintorOPCServer [REGSERVER | UNREGSERVER | EMBEDDING | AUTOMATION]\n"
        "       TintorOPCServer --help | --version\n"
        "\n"
        "Receives the press records of Tintor through its pipe and serves them to OPC DA clients.\n"
        "Without a word it starts in the system tray. The words may be written with a leading '/'\n"
        "or '-' and in any case; any other word starts the server normally.\n"
        "\n"
        "  REGSERVER    register the server and end\n"
        "  UNREGSERVER  remove the registration and end\n"
        "  EMBEDDING    start for a connecting OPC client\n"
        "  AUTOMATION   start for an automation client\n"
        "  --help       show this text and end\n"
        "  --version    show the version and end\n"
        "\n"
        "environment:\n"
        "  TINTOR_OPC_PIPE  the pipe shared with Tintor (default TintorOPCPipe)\n");
}

RegWriteResult writeProgramValues(tintor::RegistryStore &store, const QString &programFolder)
{
    Steps steps(store);
    steps.set(
        identity::programKeyPath(), QStringLiteral("PrgDir"), tintor::withTrailingSeparator(programFolder));
    steps.set(identity::programKeyPath(), QStringLiteral("Version"), tintor::programVersionText(4));
    // Both values are written even when the first write fails; the result is the first failure.
    return steps.result();
}

QString classKeyPath()
{
    return classesKey(QStringLiteral("CLSID\\") + identity::classId());
}
QString appIdKeyPath()
{
    return classesKey(QStringLiteral("AppID\\") + identity::classId());
}
QString progIdKeyPath()
{
    return classesKey(identity::progId());
}
QString categoryKeyPath()
{
    return classesKey(QStringLiteral("Component Categories\\") + identity::categoryId());
}

RegWriteResult registerServer(tintor::RegistryStore &store, const QString &programPath)
{
    Steps steps(store);
    const QString classKey = classKeyPath();
    steps.set(classKey, defaultValue, identity::description());
    steps.set(classKey + QStringLiteral("\\LocalServer32"), defaultValue, programPath);
    steps.set(classKey + QStringLiteral("\\ProgID"), defaultValue, identity::progId());
    steps.set(classKey + QStringLiteral("\\Version"), defaultValue, identity::typeLibVersion());
    steps.set(classKey + QStringLiteral("\\TypeLib"), defaultValue, identity::typeLibId());
    steps.set(progIdKeyPath(), defaultValue, identity::description());
    steps.set(progIdKeyPath() + QStringLiteral("\\Clsid"), defaultValue, identity::classId());

    // This named value on the class key links the class to the AppID key, whose name is the same
    // class id.
    steps.set(classKey, QStringLiteral("AppID"), identity::classId());
    steps.set(appIdKeyPath(), defaultValue, identity::description());
    steps.set(appIdKeyPath(), QStringLiteral("RunAs"), identity::runAs());

    // The category description is a value named by the locale, not the key's default value.
    steps.set(categoryKeyPath(), identity::categoryLocale(), identity::categoryDescription());
    steps.set(classKey + QStringLiteral("\\Implemented Categories\\") + identity::categoryId(), defaultValue,
        QString());
    return steps.result();
}

RegWriteResult unregisterServer(tintor::RegistryStore &store)
{
    Steps steps(store);
    const QString classKey = classKeyPath();
    // Subkeys go before the key that holds them, and the class key goes last; its AppID named
    // value needs no step of its own, because it lives on that key.
    steps.removeKey(classKey + QStringLiteral("\\Implemented Categories"));
    steps.removeKey(categoryKeyPath());
    steps.removeKey(appIdKeyPath());
    steps.removeKey(classKey + QStringLiteral("\\ProgID"));
    steps.removeKey(progIdKeyPath() + QStringLiteral("\\Clsid"));
    steps.removeKey(progIdKeyPath());
    steps.removeKey(classKey + QStringLiteral("\\LocalServer32"));
    steps.removeKey(classKey + QStringLiteral("\\TypeLib"));
    steps.removeKey(classKey + QStringLiteral("\\Version"));
    steps.removeKey(classKey);
    return steps.result();
}

QString instanceNameFor(const QString &pipeName)
{
    // The default pipe keeps the plain name, with no suffix.
    if (pipeName == QLatin1String("TintorOPCPipe"))
        return identity::instanceName();
    QString suffix = pipeName;
    // Characters other than letters, digits, '_', '.' and '-' become '_', so a pipe named "test
    // pipe/1" gives the plain name followed by "-test_pipe_1".
    suffix.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return identity::instanceName() + QLatin1Char('-') + suffix;
}

} // namespace opcserver
