/*
 * Loads a language from two database tables. L1 rows set captions or hints on tagged controls
 * under the given roots, L2 rows fill the message table, and then a signal lets screens set their
 * own captions. Rows are grouped by tag once, so each visited object costs one hash lookup. A
 * failing query ends the run with the step it failed at, and a step-2 failure leaves step 1
 * applied.
 */
#include "LanguageLoader.h"

#include "CaptionFit.h"
#include "LanguageTexts.h"
#include "Tag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace tintor
{

namespace
{

// A page of a tab widget: its caption is the tab's text.
QTabWidget *tabWidgetOfPage(QWidget *page)
{
    // A tab page's parent is the tab widget's internal stack, whose parent is the tab widget.
    // indexOf confirms the widget is really one of its pages.
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    if (!stack)
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

bool isImageButton(QObject *object)
{
    return qobject_cast<QPushButton *>(object) || qobject_cast<QToolButton *>(object);
}

void applyCaption(QObject *object, const QString &text)
{
    // The specific widget types must be tested before the generic QWidget case, which only handles
    // tab pages.
    if (auto *label = qobject_cast<QLabel *>(object)) {
        label->setText(text);
    } else if (auto *box = qobject_cast<QCheckBox *>(object)) {
        box->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(object)) {
        group->setTitle(text);
    } else if (isImageButton(object)) {
        auto *button = static_cast<QAbstractButton *>(object);
        button->setText(text);
        // Called after setText, so it works on the new caption.
        FitCaptionSize(button);
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (QTabWidget *tabs = tabWidgetOfPage(widget))
            tabs->setTabText(tabs->indexOf(widget), text);
    }
}

void applyHint(QObject *object, const QString &text)
{
    // Only check boxes and push or tool buttons take hints; type-2 rows for other controls are
    // ignored.
    if (qobject_cast<QCheckBox *>(object) || isImageButton(object))
        static_cast<QWidget *>(object)->setToolTip(text);
}

QList<QObject *> defaultRoots()
{
    QList<QObject *> roots;
    for (QWidget *widget : QApplication::topLevelWidgets())
        roots.append(widget);
    return roots;
}

} // namespace

void LanguageLoader::applyControlTexts(const QList<ControlTextRow> &rows, const QList<QObject *> &roots)
{
    // The pointers refer into the caller's list, which outlives this call. A tag may have several
    // rows, applied in list order, so a later row of the same type overwrites an earlier one.
    QHash<int, QList<const ControlTextRow *>> byTag;
    for (const auto &row : rows)
        byTag[row.tag].append(&row);

    auto applyTo = [&](QObject *object) {
        const int tag = TagOf(object);
        // Tag 0 means an untagged object.
        if (tag == 0)
            return;
        const auto found = byTag.constFind(tag);
        if (found == byTag.constEnd())
            return;
        for (const ControlTextRow *row : *found) {
            // Type 1 is a caption and type 2 a hint; any other type is skipped.
            if (row->type == 1)
                applyCaption(object, row->text);
            else if (row->type == 2)
                applyHint(object, row->text);
        }
    };
    for (QObject *root : roots) {
        if (!root)
            continue;
        applyTo(root);
        // findChildren is recursive, so every descendant is visited, not just direct children.
        for (QObject *child : root->findChildren<QObject *>())
            applyTo(child);
    }
}

LanguageLoader::Result LanguageLoader::apply(
    LanguageTexts &texts, int code, QSqlDatabase db, const QList<QObject *> &roots)
{
    Result result;
    // Set before any query, so the code stays changed even when a later step fails.
    texts.setCode(code);

    // Step 1: control texts.
    QSqlQuery controls(db);
    if (!controls.prepare(QStringLiteral("select tag,type,text from L1 where lang=?"))) {
        result = { Failure::ControlTexts, controls.lastError().text() };
        return result;
    }
    controls.addBindValue(code);
    if (!controls.exec()) {
        result = { Failure::ControlTexts, controls.lastError().text() };
        return result;
    }
    QList<ControlTextRow> rows;
    while (controls.next())
        rows.append(
            { controls.value(0).toInt(), controls.value(1).toInt(), code, controls.value(2).toString() });
    // An empty list means the top-level widgets that exist at this moment.
    applyControlTexts(rows, roots.isEmpty() ? defaultRoots() : roots);

    // Step 2: messages; a number not in the table keeps its previous text.
    QSqlQuery messages(db);
    if (!messages.prepare(QStringLiteral("select nr,text from L2 where nr<1000 and lang=?"))) {
        result = { Failure::Messages, messages.lastError().text() };
        return result;
    }
    messages.addBindValue(code);
    if (!messages.exec()) {
        result = { Failure::Messages, messages.lastError().text() };
        return result;
    }
    while (messages.next())
        texts.setMessage(
            messages.value(0).toInt(), LanguageTexts::expandLineBreaks(messages.value(1).toString()));

    // Step 3: fixed captions of the screens.
    emit texts.languageApplied(code);
    // On success the result keeps Failure::None and an empty detail, so messageNumber() gives 0.
    return result;
}

} // namespace tintor
