// "tintor-tool demo-data": prepares the program folder for a demonstration with the head
// emulator's two heads: head count, head assignment, demo strips and triggers and the template
// job "Demo" with references and panel assignments. Nothing that exists is overwritten.
#include "HeadAssignment.h"
#include "JobRecord.h"
#include "ProgramFolder.h"
#include "ProgramServices.h"
#include "Settings.h"
#include "StripTables.h"
#include "TTinDataDm.h"
#include "ToolCommand.h"
#include "TriggerStripStore.h"

#include <QDir>
#include <QFileInfo>

namespace
{

using namespace tintor;
using namespace tintor::tool;

constexpr int OneTriggerStrip = 91;
constexpr int ThreeTriggerStrip = 92;
const QString DemoJob = QStringLiteral("Demo");

// Inks of the emulator's first patches: cyan, magenta, yellow, black (red in the low byte).
constexpr std::array<int32_t, 4> InkColours { 0xE3A000, 0x7C00E4, 0x00EDFF, 0x1E1E1E };
// References: the densities x 100 the console evaluates for them (at the emulator's steady inks).
constexpr std::array<int32_t, 4> InkReferences { 146, 139, 107, 165 };

int runDemoData(const QStringList &arguments, QTextStream &, QTextStream &out, QTextStream &err)
{
    if (!arguments.isEmpty()) {
        err << "tintor-tool demo-data: takes no arguments\n";
        return ExitUsage;
    }
    QDir().mkpath(logFolder());
    ProgramServices services;
    const ProgramContext &context = services.context();
    Settings settings = context.settings();
    TTinDataDm dm(context);
    if (!dm.create()) {
        err << "tintor-tool demo-data: database: " << dm.lastError() << '\n';
        return ExitInvalidInput;
    }
    QStringList failures;
    const auto report = [&failures](int message, const QString &detail) {
        // the tool has no language texts: a failure names its message by number
        failures << QStringLiteral("Message %1").arg(message)
                + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
    };
    const auto fail = [&err, &failures](const QString &what) {
        err << "tintor-tool demo-data: " << what;
        if (!failures.isEmpty())
            err << ": " << failures.join(QStringLiteral("; "));
        err << '\n';
        return ExitInvalidInput;
    };

    TriggerStripStore strips(dm.db());
    QObject::connect(&strips, &TriggerStripStore::failureReported, report);
    StripTables tables;
    const StripTableNumbering numbering(tables);
    JobRecord record(dm.db(), numbering, systemWallClock());
    QObject::connect(&record, &JobRecord::failureReported, report);

    // Refuse before changing anything.
    const auto triggers = strips.triggerRecords();
    const auto stripRows = strips.stripRows();
    if (!triggers || !stripRows)
        return fail(QStringLiteral("the strip and trigger tables cannot be read"));
    // A strip names its triggers by their place in the trigger table: the demo's four triggers
    // follow the stored ones and carry those numbers.
    const int first = static_cast<int>(triggers->size()) + 1;
    for (const auto &t : *triggers)
        if (t[0] >= first && t[0] < first + 4)
            return fail(QStringLiteral("trigger %1 exists; nothing was changed").arg(t[0]));
    for (const auto &s : *stripRows)
        if (s.stripNo == OneTriggerStrip || s.stripNo == ThreeTriggerStrip)
            return fail(QStringLiteral("strip %1 exists; nothing was changed").arg(s.stripNo));
    if (record.NameExists(DemoJob))
        return fail(QStringLiteral("job \"%1\" exists; nothing was changed").arg(DemoJob));

    // Triggers: number, patches, distances 1 to 5, patch length, delay (lengths in 0.01 mm).
    std::vector<TriggerGridModel::Values> newTriggers = *triggers;
    newTriggers.push_back({ first, 8, 0, 0, 0, 0, 0, 500, 0 });
    newTriggers.push_back({ first + 1, 8, 0, 0, 0, 0, 0, 500, 0 });
    newTriggers.push_back({ first + 2, 6, 3000, 0, 0, 0, 0, 500, 0 });
    newTriggers.push_back({ first + 3, 4, 6000, 0, 0, 0, 0, 500, 0 });
    std::vector<StripGridModel::Row> newStrips = *stripRows;
    newStrips.push_back({ OneTriggerStrip, QStringLiteral("Demo one trigger"), { first, 0, 0, 0, 0 }, true });
    newStrips.push_back({ ThreeTriggerStrip, QStringLiteral("Demo three triggers"),
        { first + 1, first + 2, first + 3, 0, 0 }, true });
    if (static_cast<int>(newStrips.size()) > TriggerStripStore::MaxStrips)
        return fail(QStringLiteral("the strip table is full"));
    if (!strips.replaceTriggerRecords(newTriggers) || !strips.replaceStripRows(newStrips))
        return fail(QStringLiteral("the demo strips cannot be stored"));

    if (!strips.LoadStripTables(tables))
        return fail(QStringLiteral("the strips cannot be read back"));

    JobRecipe job;
    job.clearHeads(5, 9);
    job.name = DemoJob;
    job.code = NewJobCode();
    job.paper = QStringLiteral("Demo");
    job.paperLength = 6000;
    job.head(1).strip = numbering.stripPosition(OneTriggerStrip);
    job.head(1).fieldCount = 8;
    job.head(2).strip = numbering.stripPosition(ThreeTriggerStrip);
    job.head(2).fieldCount = 18;
    for (int h = 1; h <= 2; ++h)
        for (int u = 1; u <= 4; ++u) {
            job.head(h).panelSlots[static_cast<size_t>(u - 1)] = static_cast<uint8_t>(u);
            JobRecipe::Field &field = job.field(h, u);
            field.colour = InkColours[static_cast<size_t>(u - 1)];
            field.reference = InkReferences[static_cast<size_t>(u - 1)];
            field.solidField = u;
        }
    if (!record.CreateJobRow(job) || !record.EndJob(job))
        return fail(QStringLiteral("the template job cannot be stored"));

    settings.setMkcount(2);
    if (!settings.contains(QStringLiteral("Presstype")))
        settings.setPresstype(1);
    HeadAssignment assignment;
    assignment.serial[0] = QStringLiteral("61");
    assignment.serial[1] = QStringLiteral("62");
    if (!assignment.SaveHeadAssignment())
        return fail(QStringLiteral("heads.ini cannot be written"));

    out << "demo data in " << programFolder() << ": two heads (serials 61, 62), strips " << OneTriggerStrip
        << " and " << ThreeTriggerStrip << ", template job \"" << DemoJob << "\"\n";
    context.logs.free();
    return ExitOk;
}

const ToolCommandRegistration registration { { "demo-data",
    " prepare the program folder for a demo with the emulator's two heads (refuses to overwrite)",
    runDemoData } };

} // namespace
