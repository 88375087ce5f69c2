#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tintor::test {

// A fresh program folder for one test: TINTOR_HOME points at it while the object lives.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Folder of small fixtures kept beside the tests.
QString dataFile(const QString &name);

// Folder of the built executables (head emulator, service tool).
QString binFile(const QString &name);

} // namespace tintor::test
