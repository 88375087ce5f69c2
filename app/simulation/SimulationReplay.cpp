#include "SimulationReplay.h"

#include "EngineLimits.h"
#include "LineInput.h"
#include "MeasurementModel.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tintor
{

namespace
{

constexpr const char *Columns
    = "MK, BogenNr, FeldNr, CH0, CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8, CH9, CH10, "
      "CH11, CH12, CH13, CH14, Black, Spot, Ref, speed";

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

SimulationReplay::SimulationReplay(
    LineInput &lines, MeasurementModel &model, const QString &connection, QObject *parent)
    : QObject(parent)
    , lines_(lines)
    , model_(model)
    , connection_(connection)
{
}

SimulationReplay::~SimulationReplay()
{
    close();
}

bool SimulationReplay::open(const QString &tableName, QString *error)
{
    close();
    if (tableName.isEmpty())
        return failWith(error, QStringLiteral("No simulation table named"));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen())
        return failWith(error, QStringLiteral("The simulation database %1 is not open").arg(connection_));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A table name cannot be a bound value: it is quoted as an identifier.
    const QString sql = QStringLiteral("SELECT %1 FROM sim.%2 ORDER BY rowid")
                            .arg(QLatin1String(Columns), quotedIdentifier(tableName));
    if (!query.exec(sql))
        return failWith(error,
            QStringLiteral("The simulation table %1 cannot be read: %2")
                .arg(tableName, query.lastError().text()));
    while (query.next()) {
        Record record {};
        for (int i = 0; i < FieldCount; ++i)
            record[static_cast<size_t>(i)] = query.value(i).toLongLong();
        records_.push_back(record);
        field0_.push_back(query.value(0).toString().toLatin1());
    }
    tableName_ = tableName;
    current_ = 0;
    open_ = true;
    model_.simulationTableOpen = true;
    emit runningChanged(true);
    return true;
}

void SimulationReplay::close()
{
    if (!open_)
        return;
    open_ = false;
    records_.clear();
    field0_.clear();
    current_ = 0;
    model_.simulationTableOpen = false;
    emit runningChanged(false);
}

void SimulationReplay::rewind()
{
    if (open_)
        current_ = 0;
}

void SimulationReplay::simulationArm()
{
    if (!open_)
        return;
    rewind();
    emit runningChanged(true);
}

void SimulationReplay::simulationAllStopped()
{
    emit runningChanged(false);
}

QByteArray SimulationReplay::frameText(const QByteArray &field0, const Record &record)
{
    // Values that do not fit their columns widen the line; the protocol then takes it for a
    // service line, as it would a garbled frame.
    char text[512];
    const int headWidth = static_cast<int>(std::min<qsizetype>(field0.size(), 64));
    int n = std::snprintf(text, sizeof text, "T%.*s", headWidth, field0.constData());
    const auto add = [&text, &n](const char *format, qint64 value) {
        n += std::snprintf(
            text + n, sizeof text - static_cast<size_t>(n), format, static_cast<long long>(value));
    };
    add(" %8lld", record[1]);
    add(" %2lld", record[2]);
    for (int field = 3; field <= 17; ++field)
        add(" %4lld", record[static_cast<size_t>(field)]);
    add(" %5lld", record[20]);
    add(" %3lld", record[21]);
    return QByteArray(text, n);
}

int SimulationReplay::intervalForSpeed(int hertz)
{
    if (hertz <= 0)
        hertz = 20;
    return static_cast<int>(std::lround(1000.0 / hertz));
}

void SimulationReplay::TimerSimTimer()
{
    if (!open_ || records_.empty())
        return;
    const int count = recordCount();
    current_ = current_ >= count - 1 ? 0 : current_ + 1;
    emit progressChanged(QStringLiteral("%1/%2").arg(current_ + 1).arg(count));
    const QByteArray &field0 = field0_[static_cast<size_t>(current_)];
    const QByteArray frame = frameText(field0, records_[static_cast<size_t>(current_)]);
    bool whole = false;
    const int head = field0.toInt(&whole);
    if (whole && head >= 0 && head < HeadPositions && model_.heads[static_cast<size_t>(head)].active)
        lines_.lineReceived({ frame.constData(), static_cast<size_t>(frame.size()) });
    // Replaying starts again at either end of the table: the web position counts from 0.
    if (current_ == 0 || current_ == count - 1)
        model_.resetWebPosition();
    if (current_ == count - 1)
        emit lastRecordReached();
}

} // namespace tintor
