// The screens the recipe editor opens, in the program as it is composed for the operator: the job
// list behind "Database", the strip settings under each strip picture and the colour settings of a
// field, on the demo data in a fresh program folder.
#include "ConsoleAssembly.h"
#include "ProgramServices.h"
#include "RecipeDialogs.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmJobList.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/Screenshot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Runs the steps on the modal window of that type once its loop runs; false when none came up.
template <typename Window> void whenModal(bool &seen, std::function<void(Window &)> steps)
{
    QTimer::singleShot(0, [&seen, steps] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        seen = window != nullptr;
        if (window)
            steps(*window);
    });
}

QStringList column(const QAbstractItemModel *model, int c)
{
    QStringList values;
    for (int r = 0; model && r < model->rowCount(); ++r)
        values << model->index(r, c).data().toString();
    return values;
}

class RecipeDialogsProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    }
    TempHome home;
};

TEST_F(RecipeDialogsProgramTest, DatabaseListsTheStoredJobsAndAFavouriteMarkedThereIsOffered)
{
    ProgramServices services;
    services.context().settings().setJobselection(1); // the editor offers the favourites
    GoodDisplay display;
    TintorProgram program(services, QString(), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ASSERT_NE(program.console(), nullptr);

    bool editorSeen = false, listSeen = false;
    QStringList favouritesBefore, listed, favouritesAfter;
    QString caption;
    whenModal<TFrmRecipe>(editorSeen, [&](TFrmRecipe &editor) {
        auto *grid = editor.findChild<QTableView *>(QStringLiteral("sgRecipe"));
        favouritesBefore = column(grid->model(), 1);
        whenModal<TFrmJobList>(listSeen, [&](TFrmJobList &list) {
            auto *jobs = list.findChild<QTableView *>(QStringLiteral("dbGrid"));
            listed = column(jobs->model(), 1);
            ASSERT_TRUE(list.selectNr(jobs->model()->index(0, 0).data().toInt()));
            list.findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
            caption = list.findChild<QPushButton *>(QStringLiteral("btnSelect"))->text();
            screenshot(&list, QStringLiteral("joblist.png"));
            list.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        });
        editor.findChild<QPushButton *>(QStringLiteral("btnDatabase"))->click();
        favouritesAfter = column(grid->model(), 1);
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    program.mainScreen()->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();

    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(listSeen);
    EXPECT_EQ(listed, QStringList { "Demo" });
    EXPECT_EQ(caption, services.context().message(184)) << "the marked row offers to unmark it";
    EXPECT_EQ(favouritesBefore, QStringList());
    EXPECT_EQ(favouritesAfter, QStringList { "Demo" });
}

} // namespace
