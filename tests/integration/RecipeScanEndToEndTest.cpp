// From the running console against the head emulator with the demo strips: "Start", a job name
// and a length, "Scan" finds each head's strip and learns its references, "Test" shows both OK
// marks, "New" leaves the console ready with the job and "Run" records it. The scan's time-outs
// run on an injected clock; only the emulator's frames and the editor's 300/400 ms timers take
// real time (a few seconds in all).
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "MeasurementModel.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;
using C = ConsoleControl;

namespace
{

int positionOf(const StripTables &tables, int stripNo)
{
    for (int s = 1; s <= tables.stripCount(); ++s)
        if (tables.strip(s)->stripNo == stripNo)
            return s;
    return 0;
}

TEST(RecipeScanEndToEndTest, StartScanTestNewAndRunOnTheEmulator)
{
    TempHome home;
    ScreenParts parts;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);

    // Head 1 sees the demo's one-trigger strip (8 patches), head 2 its three-trigger strip
    // (8 + 6 + 4 patches), which the scan tries second.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    StepHeadClock clock0;
    QProcess emulator;
    emulator.start(binFile(QStringLiteral("tintor-headsim")),
        { "--heads", "2", "--link", link, "--speed", "50", "--repeat-length", "1000", "--standstill-interval",
            "50", "--sees", "1:8", "--sees", "2:8+6+4" });
    ASSERT_TRUE(emulator.waitForStarted(10000));
    ASSERT_TRUE(runUntil(clock0, [&] { return emulator.canReadLine(); }));

    TTinDataDm data { parts.ctx };
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();
    MeasurementModel measurements;
    measurements.headCount = 2;
    StepHeadClock clock;
    HeadService heads(measurements, &clock);
    useEmulatorLink(heads, link, home.path());
    LampAndPress around(home, parts.ctx.settings(), QStringLiteral("tintor-no-pipe"));

    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown, parts.commands };
    ConsoleAssembly console(parts.ctx, heads, measurements, data.db(), screen, around.surroundings(&data));
    heads.start();
    ASSERT_TRUE(runUntil(clock, [&] { return heads.link().connected(); }));
    for (HeadState &h : measurements.heads)
        h.present = true;
    console.cycle().show();
    const int oneTrigger = positionOf(measurements.tables, 91);
    const int threeTriggers = positionOf(measurements.tables, 92);
    ASSERT_GT(oneTrigger, 0);
    ASSERT_GT(threeTriggers, oneTrigger);

    ReferenceScan &scan = console.recipeLink().recipeEditor().scan();
    bool editorSeen = false, scanEnded = false, testEnded = false;
    bool okMarks[2] = { false, false }, okShown[2] = { false, false };
    QString labels[2];
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
        editorSeen = editor != nullptr;
        if (!editor)
            return;
        type(editor->findChild<QLineEdit *>(QStringLiteral("eJob")), QStringLiteral("Scanned1"));
        type(editor->findChild<QLineEdit *>(QStringLiteral("eLength")), QStringLiteral("100"));
        editor->findChild<QPushButton *>(QStringLiteral("btnScan"))->click();
        scanEnded = runUntil(clock, [&] { return !scan.scanning(); });
        for (QLabel *l : editor->findChildren<QLabel *>()) {
            if (l->accessibleName() == QLatin1String("Strip of head A"))
                labels[0] = l->text();
            if (l->accessibleName() == QLatin1String("Strip of head B"))
                labels[1] = l->text();
        }
        editor->findChild<QPushButton *>(QStringLiteral("btnTest"))->click();
        testEnded = runUntil(clock, [&] { return !scan.testing(); });
        okMarks[0] = scan.run(1).okMark;
        okMarks[1] = scan.run(2).okMark;
        for (QLabel *l : editor->findChildren<QLabel *>()) {
            if (l->accessibleName() == QLatin1String("Test passed for head A"))
                okShown[0] = l->isVisible();
            if (l->accessibleName() == QLatin1String("Test passed for head B"))
                okShown[1] = l->isVisible();
        }
        editor->findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
        // A job "New" refuses leaves the editor open: close it, so the test fails instead of waiting.
        if (editor->isVisible())
            editor->findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    QPushButton *start = screen.findChild<QPushButton *>(QStringLiteral("btnStart"));
    ASSERT_TRUE(start);
    start->click();

    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(scanEnded);
    EXPECT_EQ(scan.run(1).scannedStrip, oneTrigger);
    EXPECT_EQ(scan.run(2).scannedStrip, threeTriggers);
    EXPECT_EQ(labels[0], QStringLiteral("Demo one trigger"));
    EXPECT_FALSE(labels[1].isEmpty());
    ASSERT_TRUE(testEnded);
    EXPECT_TRUE(okMarks[0]);
    EXPECT_TRUE(okMarks[1]);
    EXPECT_TRUE(okShown[0]);
    EXPECT_TRUE(okShown[1]);

    // The learned job: both heads' strips, every field coloured with a learned reference.
    JobRecipe &job = console.job();
    EXPECT_EQ(job.name, QStringLiteral("Scanned1"));
    EXPECT_EQ(job.head(1).strip, oneTrigger);
    EXPECT_EQ(job.head(2).strip, threeTriggers);
    EXPECT_EQ(job.head(1).fieldCount, 8);
    EXPECT_EQ(job.head(2).fieldCount, 18);
    for (int h = 1; h <= 2; ++h)
        for (int f = 1; f <= job.head(h).fieldCount; ++f) {
            EXPECT_NE(job.field(h, f).colour, -1) << h << "/" << f;
            EXPECT_GT(job.field(h, f).spectrum.pointCount, 0) << h << "/" << f;
            EXPECT_GT(job.field(h, f).reference, 0) << h << "/" << f;
        }
    EXPECT_EQ(job.paperLength, 1000);

    // The console is ready with the job; "Run" records it.
    ConsoleDisplay &d = console.cycle().display();
    EXPECT_EQ(console.cycle().state().jobName, QStringLiteral("Scanned1"));
    EXPECT_EQ(d.recipe, QStringLiteral("Scanned1"));
    EXPECT_TRUE(d.isVisible(C::btnOK));
    // A learned job has no panels yet: the operator gives the first four fields of each head a
    // colour panel, picking the field and then the panel as on the stripe view.
    ColourPanels &panels = console.cycle().panels();
    for (int h = 1; h <= 2; ++h)
        for (int unit = 1; unit <= 4; ++unit) {
            panels.setPendingAssignment(unit, h);
            EXPECT_EQ(panels.SelectPanel(unit, h), ColourPanels::SelectOutcome::Assigned) << h << "/" << unit;
        }
    console.cycle().btnOKClick();
    ASSERT_TRUE(console.cycle().state().recording);
    EXPECT_TRUE(runUntil(clock, [&] {
        return console.evaluation().history(1, 1).size() > 2 && console.evaluation().history(1, 2).size() > 2;
    }));
    console.cycle().StopJob();
    QSqlQuery q(data.db());
    q.prepare(QStringLiteral("select count(*) from Job where Job = ?"));
    q.addBindValue(QStringLiteral("Scanned1"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);

    emulator.write("quit\n");
    emulator.waitForFinished(5000);
}

} // namespace
