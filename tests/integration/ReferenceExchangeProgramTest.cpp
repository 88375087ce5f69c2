// "Export references" and "Import references" of the recipe editor in the program as it is composed
// for the operator: the file choice answered by the test, the job's fields changed or left alone,
// and a refused file explained in the program's information box.
#include "ConsoleAssembly.h"
#include "ProgramServices.h"
#include "ReferenceExchange.h"
#include "ReferenceExchangeCommands.h"
#include "TFrmInfo.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Stands in for the file dialog: each call returns whatever the test last put into exportTo or
// importFrom, so the test sets the path before every click.
class AnsweredFiles final : public ReferenceFileChooser
{
public:
    QString exportPath() override { return exportTo; }
    QString importPath() override { return importFrom; }
    QString exportTo, importFrom;
};

// Finds the button by accessible name rather than object name, taking the first match; nullptr
// when none matches, which the test turns into buttonsNamed being false.
QPushButton *buttonNamed(QWidget &window, const QString &accessibleName)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->accessibleName() == accessibleName)
            return b;
    return nullptr;
}

// The texts of the information box that comes up next, closed again.
void whenInformationBox(QStringList &texts)
{
    // Queued with a zero delay, the lambda runs only once the click that opens the box has started
    // the box's own modal loop, so the box is then the active modal widget. Each call handles one
    // box and must come before its click. If no TFrmInfo is modal at that moment, nothing is added
    // and nothing is closed.
    QTimer::singleShot(0, [&texts] {
        if (auto *box = qobject_cast<TFrmInfo *>(QApplication::activeModalWidget())) {
            for (QLabel *label : box->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            // Accepting closes the box, so the click that opened it returns and the editor lambda
            // can go on.
            box->accept();
        }
    });
}

} // namespace

TEST(ReferenceExchangeProgramTest, EditorImportsAFileAndRefusesABadOneWithoutChanges)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    ProgramServices services;
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);
    JobRecipe &job = console->job();

    // The file another tool wrote: head 1, custom strip of three fields.
    JobRecipe other;
    other.head(1).strip = JobRecipe::CustomStrip;
    other.head(1).fieldCount = 3;
    // Only field 2 of head 1 carries a reference and a spectrum: point k is at 400 + 10k with
    // value (100 + 40k) / 1000, e.g. k = 1 gives 410 and 0.14.
    other.field(1, 2).reference = 137;
    for (int k = 0; k < SpectralPoints; ++k)
        other.field(1, 2).spectrum.addPoint(400 + 10 * k, (100 + 40 * k) / 1000.0);
    const QString good = dir.filePath(QStringLiteral("good.cxf"));
    // good.cxf is what the first import reads; afterwards the editor's field 2 is expected to hold
    // 137.
    ASSERT_TRUE(ExportReferencesFile(other, JobFieldCounts(other), good, QDateTime::currentDateTime()).ok);
    const QString bad = dir.filePath(QStringLiteral("bad.cxf"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile g(good);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        // The same file with every "Unit 1 Field 2" renamed to "Unit 1 Field 9", a field the
        // three-field strip lacks. The box is expected to quote that name, and the job is expected
        // to stay unchanged. Both files are closed at the end of the block, so the text is on disk
        // before the import.
        const QByteArray text = g.readAll().replace("Unit 1 Field 2", "Unit 1 Field 9");
        f.write(text);
    }

    bool editorSeen = false;
    bool buttonsNamed = false;
    // -1 stays if the editor lambda returns early.
    int referenceAfterGood = -1, referenceAfterBad = -1, referenceAfterCsv = -1;
    QStringList boxTexts, doneTexts;
    QByteArray exported;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
        editorSeen = editor != nullptr;
        if (!editor)
            return;
        // The editor's job gets the file's shape, head 1 on a custom strip of three fields, so the
        // imported field names match.
        job.head(1).strip = JobRecipe::CustomStrip;
        job.head(1).fieldCount = 3;
        AnsweredFiles files;
        // files is local to the lambda, so the chooser is reset at the end before files is
        // destroyed.
        editor->referenceExchange().setChooser(&files);
        QPushButton *importButton = buttonNamed(*editor, QStringLiteral("Import references"));
        QPushButton *exportButton = buttonNamed(*editor, QStringLiteral("Export references"));
        buttonsNamed = importButton && exportButton;
        if (buttonsNamed) {
            files.importFrom = good;
            whenInformationBox(doneTexts);
            importButton->click();
            referenceAfterGood = job.field(1, 2).reference;
            // 55 before the bad import, so an unchanged 55 afterwards shows that the refused file
            // changed nothing.
            job.field(1, 2).reference = 55;
            files.importFrom = bad;
            whenInformationBox(boxTexts);
            importButton->click();
            referenceAfterBad = job.field(1, 2).reference;
            files.exportTo = dir.filePath(QStringLiteral("out.csv"));
            whenInformationBox(doneTexts);
            exportButton->click();
            QFile out(files.exportTo);
            if (out.open(QIODevice::ReadOnly))
                exported = out.readAll();
            // The table read back in.
            job.field(1, 2).reference = 77;
            files.importFrom = files.exportTo;
            whenInformationBox(doneTexts);
            importButton->click();
            referenceAfterCsv = job.field(1, 2).reference;
        }
        editor->referenceExchange().setChooser(nullptr);
        editor->findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    // Start opens the editor modally; the queued lambda runs inside that loop, and the click
    // returns only after btnRecipeExit, so the checks below see the final values.
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();

    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(buttonsNamed);
    EXPECT_EQ(referenceAfterGood, 137);
    EXPECT_EQ(referenceAfterBad, 55) << "a refused file changes nothing";
    EXPECT_TRUE(boxTexts.join(QLatin1Char(' ')).contains(QStringLiteral("\"Unit 1 Field 9\"")))
        << boxTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(exported.contains("\r\n1,2,Unit 1 Field 2,0.55,")) << exported.left(400).toStdString();
    EXPECT_EQ(referenceAfterCsv, 55);
    // Each file written or read is confirmed with its name.
    ASSERT_EQ(doneTexts.size(), 3) << doneTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(doneTexts[0].contains(
        QStringLiteral("1 reference imported from %1.").arg(QDir::toNativeSeparators(good))))
        << doneTexts[0].toStdString();
    EXPECT_TRUE(doneTexts[1].contains(
        QStringLiteral("exported to ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("out.csv")))))
        << doneTexts[1].toStdString();
    EXPECT_TRUE(doneTexts[2].contains(QStringLiteral("imported from"))
        && doneTexts[2].contains(QStringLiteral("out.csv")))
        << doneTexts[2].toStdString();
}
