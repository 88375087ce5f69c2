// Listing the strip folder for the import: 54 strip files of 3 MB each (161 MB in all, a long
// tail of values after the strip's own lines), as a folder that grew over the years holds them.
#include "BenchMain.h"
#include "StripFileImport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

constexpr int stripFiles = 54;
constexpr qsizetype fileBytes = 3 * 1000 * 1000;

void writeFolder(const QString &folder)
{
    for (int k = 0; k < stripFiles; ++k) {
        const QByteArray name = "Strip" + QByteArray::number(k);
        QByteArray text = name + "\r\n5\r\nDemo\r\n0\r\nx\r\nx\r\nx\r\n";
        while (text.size() < fileBytes)
            text += "0.5\r\n";
        QFile file(QDir(folder).filePath(QString::fromLatin1(name + ".vis")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
}

void BM_ListStripFolder(benchmark::State &state)
{
    QTemporaryDir dir;
    writeFolder(dir.path());
    const tintor::StripFileImport import;
    qsizetype listed = 0;
    for (auto _ : state) {
        const QStringList names = import.listFolder(dir.path());
        listed = names.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["files"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListStripFolder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runCoreBenchmarks(argc, argv);
}
