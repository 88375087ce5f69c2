#include "TestSupport.h"

#include <QDir>

namespace tintor::test {

TempHome::TempHome()
{
    hadPrevious_ = qEnvironmentVariableIsSet("TINTOR_HOME");
    previous_ = qgetenv("TINTOR_HOME");
    qputenv("TINTOR_HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    if (hadPrevious_)
        qputenv("TINTOR_HOME", previous_);
    else
        qunsetenv("TINTOR_HOME");
}

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(TINTOR_TEST_DATA_DIR)).filePath(name);
}

QString binFile(const QString &name)
{
    return QDir(QStringLiteral(TINTOR_BIN_DIR)).filePath(name);
}

} // namespace tintor::test
