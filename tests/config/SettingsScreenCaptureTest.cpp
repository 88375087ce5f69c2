// The configuration screen as the operator meets it, page by page (every control's name, kind,
// caption, value, accessible name, tag and place), and what its OK writes: the settings file, the
// report header and memo labels, and the messages shown. The record is compared with the one kept
// in the test data, so that a change to how the screen or the settings are put together cannot
// change what the screen shows or stores unnoticed. TINTOR_UPDATE_CAPTURE=1 writes the record anew.
#include "ConfigModel.h"
#include "ConfigTestSupport.h"
#include "FileRegistryStore.h"
#include "TFrmSettings.h"
#include "Tag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// The tab pages from the screen down to the widget, by object name.
QString pagePath(const QWidget *widget, const QWidget *screen)
{
    // Walks up from the widget to the screen. A widget whose parent sits directly inside a
    // QTabWidget (the tab widget's internal page stack) is a page, so nested tabs give paths such
    // as "outer/inner".
    QStringList pages;
    for (const QWidget *w = widget; w && w != screen; w = w->parentWidget()) {
        const QWidget *stack = w->parentWidget();
        if (stack && qobject_cast<const QTabWidget *>(stack->parentWidget()))
            pages.prepend(w->objectName());
    }
    return pages.join(QLatin1Char('/'));
}

// Gives "rows x columns" first, then the header texts, then every non-empty cell as "r,c=text",
// all joined by ';'. Empty cells are left out, so an empty last row shows only in the row count.
QString tableText(const QTableWidget *table)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        cells.append(header ? header->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            if (item && !item->text().isEmpty())
                cells.append(QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(item->text()));
        }
    return QStringLiteral("%1x%2 ").arg(table->rowCount()).arg(table->columnCount())
        + cells.join(QLatin1Char(';'));
}

// Caption and value of one control; an empty kind for what is not a control of the screen.
struct Shown {
    QString kind, caption, value;
};

// Maps a widget to its kind, caption and value. Any widget of a type not listed gets an empty kind
// and is left out of the record. A group box has a value only when checkable, and a label shows
// "picture" when it holds a pixmap.
Shown shownOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return { QStringLiteral("Edit"), {},
            e->text() + (e->isReadOnly() ? QStringLiteral(" (read-only)") : QString()) };
    if (auto *b = qobject_cast<QCheckBox *>(w))
        return { QStringLiteral("Check"), b->text(),
            b->isChecked() ? QStringLiteral("1") : QStringLiteral("0") };
    if (auto *b = qobject_cast<QRadioButton *>(w))
        return { QStringLiteral("Radio"), b->text(),
            b->isChecked() ? QStringLiteral("1") : QStringLiteral("0") };
    if (auto *b = qobject_cast<QPushButton *>(w))
        return { QStringLiteral("Button"), b->text(), {} };
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items.append(c->itemText(i));
        return { QStringLiteral("List"), items.join(QLatin1Char('|')), QString::number(c->currentIndex()) };
    }
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return { QStringLiteral("Spin"), QStringLiteral("%1..%2").arg(s->minimum()).arg(s->maximum()),
            QString::number(s->value()) };
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return { QStringLiteral("Memo"), {}, m->toPlainText() };
    if (auto *l = qobject_cast<QListWidget *>(w)) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i)
            items.append(l->item(i)->text());
        return { QStringLiteral("ListBox"), {}, items.join(QLatin1Char('|')) };
    }
    if (auto *t = qobject_cast<QTableWidget *>(w))
        return { QStringLiteral("Grid"), {}, tableText(t) };
    if (auto *t = qobject_cast<QTabWidget *>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i)
            tabs.append(t->tabText(i));
        return { QStringLiteral("Tabs"), tabs.join(QLatin1Char('|')), {} };
    }
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return { QStringLiteral("Group"), g->title(),
            g->isCheckable() ? QString::number(g->isChecked()) : QString() };
    if (auto *l = qobject_cast<QLabel *>(w))
        return { QStringLiteral("Label"), l->text(),
            l->pixmap().isNull() ? QString() : QStringLiteral("picture") };
    return {};
}

// One line per control of the screen, sorted, so that the order the controls are made in does not
// count, only what each shows and where.
QStringList screenLines(TFrmSettings &screen)
{
    QStringList lines;
    // Qt's own helper widgets, such as the line edit inside a spin box, have object names starting
    // with qt_. They would add extra Edit lines.
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const Shown shown = shownOf(w);
        if (shown.kind.isEmpty())
            continue;
        const QRect g = w->geometry();
        // The geometry is relative to the parent. isHidden marks only widgets hidden explicitly,
        // so controls on pages that are not current are not marked hidden.
        lines.append(
            QStringLiteral("%1 | %2 %3 | caption %4 | value %5 | name %6 | tag %7 | %8,%9 %10x%11%12%13")
                .arg(pagePath(w, &screen), shown.kind, w->objectName(), shown.caption, shown.value,
                    w->accessibleName())
                .arg(TagOf(w))
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(w->isHidden() ? QStringLiteral(" hidden") : QString(),
                    w->isEnabled() ? QString() : QStringLiteral(" disabled")));
    }
    lines.sort();
    return lines;
}

// Every page made current once, so that each page's layout has placed its controls.
void visitEveryPage(TFrmSettings &screen)
{
    // For every tab of every tab widget, each enclosing page up to the screen is made current, so
    // a page inside an outer page becomes visible too. The events are then processed so its layout
    // places the controls. It ends on the first page of PageControl.
    for (QTabWidget *tabs : screen.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i) {
            for (QWidget *w = tabs->widget(i); w && w != &screen; w = w->parentWidget()) {
                QWidget *stack = w->parentWidget();
                if (auto *outer = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
                    outer->setCurrentWidget(w);
            }
            QApplication::processEvents();
        }
    screen.PageControl->setCurrentIndex(0);
    QApplication::processEvents();
}

// A missing file is recorded as "(none)". The home path becomes "<home>", so the record does not
// depend on the temporary folder.
QString fileText(const QString &path, const QString &home)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(none)");
    return QString::fromUtf8(file.readAll()).replace(home, QStringLiteral("<home>"));
}

TEST(SettingsScreenCaptureTest, PagesAndWhatOkStoresStayAsRecorded)
{
    // The screen is opened as the service user on the test configuration database, with every
    // question answered yes.
    test::TempHome home;
    QDir().mkpath(logFolder());
    test::TestContext ctx;
    ctx.dialogs.answer = true;
    test::loadEnglishMessages(ctx.texts);
    ctx.login.user = QStringLiteral("SERVICE");
    ctx.login.group = QStringLiteral("Service");
    QSqlDatabase db = test::configDatabase();
    test::RecordingConsole console;
    ConfigModel model { ctx };
    model.setConsole(&console);
    model.setDatabase(db);
    model.load();
    FrameDialogs frameDialogs;
    TFrmSettings screen { model, frameDialogs };

    QStringList record;
    // setText alone does not emit editingFinished, so it is emitted by hand to start the screen's
    // check of the field. An ASSERT inside the lambda only leaves the lambda, so a missing control
    // is reported and the script goes on.
    const auto edit = [&screen](const char *name, const QString &text) {
        auto *e = screen.findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_TRUE(e) << name;
        e->setText(text);
        emit e->editingFinished();
    };
    // A click, unlike setChecked, also emits clicked, as an operator's click would.
    const auto toggle = [&screen](const char *name) {
        auto *b = screen.findChild<QCheckBox *>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        b->click();
    };
    // The script is queued on a zero timer, so it runs from the event loop while runVisit has the
    // screen up.
    QTimer::singleShot(0, &screen, [&] {
        visitEveryPage(screen);
        record.append(QStringLiteral("== shown"));
        record.append(screenLines(screen));
        // Numbers in and out of their ranges, a text that is no number, boxes and a list changed.
        edit("eUpdateInterval", QStringLiteral("250"));
        edit("eMaxMemo", QStringLiteral("5000"));
        edit("eCont", QStringLiteral("abc"));
        edit("eStop", QStringLiteral("99999999"));
        edit("eMaxColBuf", QStringLiteral("77"));
        edit("eDev", QStringLiteral("12"));
        edit("eErrRep", QStringLiteral("30"));
        edit("eMaxDevCount", QStringLiteral("4"));
        edit("eMinLength", QStringLiteral("0"));
        edit("eSendTime", QStringLiteral("150"));
        edit("eAniloxLength", QStringLiteral("1200"));
        edit("eViscMax", QStringLiteral("300"));
        edit("eMaxColorDelta", QStringLiteral("7"));
        edit("eScanTime", QStringLiteral("500"));
        edit("eSlot", QStringLiteral("3"));
        edit("eIP", QStringLiteral("10.0.0.300"));
        edit("eCustomer", QStringLiteral("Printing Works"));
        edit("eLabMemo2", QStringLiteral("Operator"));
        toggle("cbShowDE");
        toggle("cbLampOn");
        toggle("CheckStart");
        toggle("cbCheckHeads");
        toggle("cbMemo2");
        toggle("cbPreAlarm");
        screen.findChild<QComboBox *>(QStringLiteral("cbUnit"))->setCurrentIndex(1);
        screen.findChild<QComboBox *>(QStringLiteral("cbWaveRange"))->setCurrentIndex(3);
        screen.btnServiceOK->click();
        // A refused OK leaves the screen open. Its state is then recorded, and Cancel closes it so
        // runVisit can return.
        if (screen.isVisible()) {
            record.append(QStringLiteral("== after a refused OK"));
            record.append(screenLines(screen));
            screen.btnCancel->click();
        }
    });
    screen.runVisit();

    const QString homePath = home.path();
    record.append(QStringLiteral("== messages"));
    for (const QString &message : ctx.dialogs.shown)
        record.append(QString(message).replace(homePath, QStringLiteral("<home>")));
    // Both settings roots are written by the file store and are recorded as their file text.
    for (RegRoot root : { RegRoot::LocalMachine, RegRoot::CurrentUser }) {
        record.append(QStringLiteral("== settings ") + FileRegistryStore::rootName(root));
        record.append(fileText(ctx.fileStore.filePath(root), homePath));
    }
    for (const char *file : { "Company.txt", "Label.ini" }) {
        record.append(QStringLiteral("== ") + QLatin1String(file));
        record.append(fileText(model.programFolderPath() + QLatin1String(file), homePath));
    }
    // Replaces the home path a second time over the whole record, since it also appears in the
    // screen lines.
    const QString text = QString(record.join(QLatin1Char('\n')) + QLatin1Char('\n'))
                             .replace(homePath, QStringLiteral("<home>"));

    const QString recorded = test::dataFile(QStringLiteral("settings-screen.txt"));
    // The skip keeps a run that only writes the record from counting as a passed comparison.
    if (qEnvironmentVariableIntValue("TINTOR_UPDATE_CAPTURE") == 1) {
        QFile out(recorded);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        GTEST_SKIP() << "record written to " << recorded.toStdString();
    }
    QFile in(recorded);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << recorded.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = text.split(QLatin1Char('\n'));
    // Compares line by line up to the longer list. value returns an empty string past the end, so
    // a missing or extra line fails with its line number counted from 1.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
}

} // namespace
