// Appending 10 000 entries to the error log with rotation at its limit of 10 000 lines.
// The log starts with 15 000 lines, so the run crosses the 20 001-line mark once and writes an
// archive; every entry is saved to the file as it is added.
#include "OperatorDialogs.h"
#include "LanguageTexts.h"
#include "ProgramLogs.h"
#include "TLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

class FixedClock final : public tintor::WallClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)); }
};

void prefill(const QString &path, int lines)
{
    QByteArray content;
    for (int i = 1; i <= lines; ++i)
        content += QByteArray::number(i) + "\t13.12.2026 01:02:03\tError 20.1 Save CSV earlier entry\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void runAppend(benchmark::State &state, int limit, int initialLines)
{
    const FixedClock clock;
    constexpr int entries = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        prefill(dir.filePath(QStringLiteral("Errlog.txt")), initialLines);
        tintor::LanguageTexts texts;
        tintor::ProgramDialogs dialogs(texts);
        tintor::TLog log(QStringLiteral("Errlog"), dialogs, clock, dir.path());
        log.setRotation(limit);
        log.open();
        state.ResumeTiming();
        for (int i = 0; i < entries; ++i)
            log.add(QStringLiteral("Error 4.1 Load Fields (10) entry %1").arg(i));
        state.PauseTiming();
        if (!QFile::exists(dir.filePath(QStringLiteral("Errlog_old1.txt"))))
            state.SkipWithError("no archive was written");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ErrlogAppend10000WithRotation(benchmark::State &state)
{
    runAppend(state, tintor::kProgramLogLineLimit, 15000);
}
BENCHMARK(BM_ErrlogAppend10000WithRotation)->Unit(benchmark::kMillisecond);

// A small limit: the same 10 000 entries rotate eighteen times.
void BM_ErrlogAppend10000Limit500(benchmark::State &state)
{
    runAppend(state, 500, 0);
}
BENCHMARK(BM_ErrlogAppend10000Limit500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
