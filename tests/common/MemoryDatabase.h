#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

namespace tintor::test
{

// A database of its own in memory, on a connection name no other test uses; closed and removed
// with the object.
class MemoryDatabase
{
public:
    MemoryDatabase()
        : name_(QUuid::createUuid().toString())
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    ~MemoryDatabase()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    MemoryDatabase(const MemoryDatabase &) = delete;
    MemoryDatabase &operator=(const MemoryDatabase &) = delete;

    QSqlDatabase db;

private:
    QString name_;
};

} // namespace tintor::test
