// The service window in the program as composed, against two emulated heads: "Advanced" opens
// it; what its "Trigger" and "Strip" pages store is what the recipe editor loads when it shows,
// what the next arming sends to the heads and what the engine's strip tables hold; "Serial Data"
// shows both heads' frames and the live link in its status bar.
#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadService.h"
#include "MeasurementTable.h"
#include "RecipeEditorAssembly.h"
#include "ProgramServices.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TFrmService.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

void edit(QTableWidget *grid, int row, int column, const QString &text)
{
    ASSERT_NE(grid->item(row, column), nullptr) << row << "/" << column;
    grid->item(row, column)->setText(text);
}

// The service window itself as Qt draws it (the console stays in front of it on the screen).
void windowShot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TINTOR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    waitUntil([] { return false; }, 300);
    window->grab().save(QDir(folder).filePath(name));
}

TEST(ServiceScreenProgramTest, TablesSavedOnTheServiceWindowReachTheNextArming)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    ASSERT_TRUE(emulator.start(link, { "--heads", "2" }, 30000));
    ScopedEnvironmentVariable device("TINTOR_HEAD_DEVICE", link.toLocal8Bit());
    ScopedEnvironmentVariable pipe("TINTOR_OPC_PIPE", "tintor-service-no-pipe");

    ProgramServices services;
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);
    ASSERT_NE(program.configuration(), nullptr);

    // "Advanced" on the configuration's "Customer" page opens the service window.
    TFrmSettings &settings = program.configuration()->screen();
    ASSERT_TRUE(settings.btnDetail->isEnabled());
    settings.btnDetail->click();
    TFrmService *service = program.serviceScreen();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->isVisible());
    EXPECT_EQ(service->windowTitle(), QStringLiteral("Tintor - Service"));

    // "Trigger": the demo's first trigger (head 1's strip) gets a patch length of 777, saved.
    service->PageControl->setCurrentIndex(TFrmService::TriggerPage);
    QTableWidget *triggers = service->sgTrigger;
    ASSERT_GE(triggers->rowCount(), 4);
    EXPECT_EQ(triggers->item(0, 7)->text(), QStringLiteral("500"));
    edit(triggers, 0, 7, QStringLiteral("777"));
    service->btnSaveTrigger->click();
    EXPECT_EQ(triggers->item(0, 7)->text(), QStringLiteral("777"));
    windowShot(service, QStringLiteral("service-trigger.png"));

    // "Strip": a strip added with a name and the demo's second trigger.
    service->PageControl->setCurrentIndex(TFrmService::StripPage);
    QTableWidget *strips = service->dbStrip;
    const int before = strips->rowCount();
    service->btnAddStrip->click();
    ASSERT_EQ(strips->rowCount(), before + 1);
    edit(strips, before, 1, QStringLiteral("Service strip"));
    edit(strips, before, 2, QStringLiteral("2"));
    EXPECT_EQ(strips->item(before, 1)->text(), QStringLiteral("Service strip"));
    service->btnCloseStrip->click();
    EXPECT_FALSE(service->isVisible());

    // The recipe editor loads the tables when it shows; a job from the demo template is run.
    bool editorSeen = false;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
        editorSeen = editor != nullptr;
        if (!editor)
            return;
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("sgRecipe"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        editor->findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
        editor->findChild<QLineEdit *>(QStringLiteral("eJob"))->setText(QStringLiteral("Service1"));
        editor->findChild<QLineEdit *>(QStringLiteral("eLength"))->setText(QStringLiteral("1000"));
        editor->findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(editorSeen);
    const StripTables &tables = program.measurements().tables;
    ASSERT_EQ(tables.stripCount(), before + 1);
    EXPECT_EQ(tables.strip(before + 1)->stripName, QStringLiteral("Service strip"));
    EXPECT_EQ(tables.strip(before + 1)->triggerNo[0], 2);
    EXPECT_EQ(tables.trigger(1)->patchLength, 777);

    // "Run" arms head 1 with trigger 1: patch length 777 = 03 09 at offset 13 of the arm command.
    ConsoleAssembly *console = program.console();
    ASSERT_TRUE(console->cycle().state().jobLoaded());
    console->cycle().btnOKClick();
    ASSERT_TRUE(console->cycle().state().recording);
    const auto armedWith777 = [&] {
        return emulator.receivedHex()
            .remove(QLatin1Char(' '))
            .toUpper()
            .contains(QRegularExpression(QStringLiteral("1B45000000000000000000FF0[01]0309")));
    };
    EXPECT_TRUE(waitUntil(armedWith777, 20000)) << emulator.receivedHex().toStdString();

    // "Database": the records of the running job's measurement table, once flushed.
    ASSERT_TRUE(waitUntil([&] { return console->measurementTable().pendingRecords() > 0; }, 20000));
    ASSERT_TRUE(console->measurementTable().flush());
    settings.btnDetail->click();
    service->PageControl->setCurrentIndex(TFrmService::DatabasePage);
    service->btnMeasRefresh->click();
    EXPECT_GT(service->dgMeas->rowCount(), 0) << service->lMeasInfo->text().toStdString();
    EXPECT_EQ(service->dgMeas->columnCount(), 27);
    EXPECT_EQ(service->dgMeas->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("MK"));
    EXPECT_TRUE(service->lMeasInfo->text().startsWith(QStringLiteral("Records 1 to ")));
    windowShot(service, QStringLiteral("service-database.png"));

    // "Serial Data": both heads' frames in their panes; the status bar shows the live link.
    settings.btnDetail->click();
    service->PageControl->setCurrentIndex(TFrmService::SerialPage);
    const auto live = [&] {
        service->refreshPanes();
        return !service->MKMemo[0]->toPlainText().isEmpty() && !service->MKMemo[1]->toPlainText().isEmpty()
            && service->statusPanels[4]->text().endsWith(QStringLiteral(" m/s"));
    };
    EXPECT_TRUE(waitUntil(live, 20000)) << service->statusPanels[4]->text().toStdString();
    EXPECT_EQ(service->statusPanels[1]->text(), QStringLiteral("Connected"));
    EXPECT_TRUE(service->MKMemo[0]->toPlainText().startsWith(QLatin1Char('T')));
    windowShot(service, QStringLiteral("service-serial.png"));
    console->cycle().StopJob();
    service->close();
    emulator.quit();
}

// A strip defined on the service window (its own trigger of five patches) is found by the next
// scan of the recipe editor: the head sees only that strip.
TEST(ServiceScreenProgramTest, StripAddedOnTheServiceWindowIsFoundByTheNextScan)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    emulator.options = { "--speed", "50", "--repeat-length", "1000", "--standstill-interval", "50" };
    ASSERT_TRUE(emulator.start(link, { "--heads", "2", "--sees", "1:5", "--sees", "2:8" }, 30000));
    ScopedEnvironmentVariable device("TINTOR_HEAD_DEVICE", link.toLocal8Bit());
    ScopedEnvironmentVariable pipe("TINTOR_OPC_PIPE", "tintor-service-scan-no-pipe");

    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
    TintorProgram program(services, QString(), { .display = &display, .headClock = &clock });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);
    ASSERT_TRUE(runUntil(clock, [&] { return program.headService()->link().connected(); }));

    // "Trigger": trigger 5 measures five patches; "Strip": a strip that measures it.
    program.configuration()->screen().btnDetail->click();
    TFrmService *service = program.serviceScreen();
    ASSERT_TRUE(service->isVisible());
    service->PageControl->setCurrentIndex(TFrmService::TriggerPage);
    QTableWidget *triggers = service->sgTrigger;
    ASSERT_EQ(triggers->rowCount(), 4);
    service->btnAddTrigger->click();
    const QStringList values { "5", "5", "0", "0", "0", "0", "0", "500", "0" };
    for (int c = 0; c < values.size(); ++c)
        edit(triggers, 4, c, values[c]);
    service->btnSaveTrigger->click();
    ASSERT_FALSE(service->tables().triggers().modified()) << service->tables().problem().toStdString();
    service->PageControl->setCurrentIndex(TFrmService::StripPage);
    QTableWidget *strips = service->dbStrip;
    const int row = strips->rowCount();
    service->btnAddStrip->click();
    ASSERT_EQ(strips->rowCount(), row + 1);
    edit(strips, row, 1, QStringLiteral("Five patches"));
    edit(strips, row, 2, QStringLiteral("5"));
    ASSERT_EQ(strips->item(row, 2)->text(), QStringLiteral("5")) << "trigger 5 is listed";
    service->btnCloseStrip->click();

    // "Start" reloads the tables; "Scan" finds the new strip on head 1.
    ReferenceScan &scan = program.console()->recipeLink().recipeEditor().scan();
    bool editorSeen = false, scanEnded = false;
    QString label;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
        editorSeen = editor != nullptr;
        if (!editor)
            return;
        type(editor->findChild<QLineEdit *>(QStringLiteral("eJob")), QStringLiteral("Five1"));
        type(editor->findChild<QLineEdit *>(QStringLiteral("eLength")), QStringLiteral("100"));
        editor->findChild<QPushButton *>(QStringLiteral("btnScan"))->click();
        scanEnded = runUntil(clock, [&] { return !scan.scanning(); }, 60000);
        for (QLabel *l : editor->findChildren<QLabel *>())
            if (l->accessibleName() == QLatin1String("Strip of head A"))
                label = l->text();
        editor->findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(scanEnded);
    const StripTables &tables = program.measurements().tables;
    ASSERT_EQ(tables.stripCount(), row + 1);
    EXPECT_EQ(scan.run(1).scannedStrip, row + 1);
    EXPECT_EQ(label, QStringLiteral("Five patches"));
    emulator.quit();
}

} // namespace
