/*
 * Builds the arrow buttons and the OK and Cancel buttons of the small settings windows as children
 * of the given window, with translated accessible names and fixed geometry.
 */
#include "EntryButtons.h"

#include "Tag.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QToolButton>

namespace tintor
{

namespace
{

QString entryText(const char *source)
{
    // Texts are translated under the context "tintor::EntryButtons", so translations must list
    // them there.
    return QCoreApplication::translate("tintor::EntryButtons", source);
}

QToolButton *entryArrow(
    QWidget *window, const char *name, Qt::ArrowType type, const char *accessible, const QRect &place)
{
    auto *b = new QToolButton(window);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(type);
    b->setAccessibleName(entryText(accessible));
    b->setGeometry(place);
    b->setFocusPolicy(Qt::NoFocus);
    // Holding a button gives its first repeat after 400 ms and then one every 100 ms, so about
    // seven repeats in the first second (400, 500, … 1000 ms).
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(400);
    b->setAutoRepeatInterval(100);
    return b;
}

QPushButton *entryButton(QWidget *window, const char *name, const char *caption, const QRect &place)
{
    auto *b = new QPushButton(entryText(caption), window);
    b->setObjectName(QLatin1String(name));
    // The accessible name is taken from the already translated caption, so it follows the
    // language.
    b->setAccessibleName(b->text());
    b->setGeometry(place);
    return b;
}

} // namespace

EntryArrows MakeEntryArrows(QWidget *window, const QRect &upPlace, const QRect &downPlace)
{
    return { entryArrow(window, "btnUp", Qt::UpArrow, "Previous entry", upPlace),
        entryArrow(window, "btnDown", Qt::DownArrow, "Next entry", downPlace) };
}

OkCancelButtons MakeOkCancelButtons(QWidget *window, const QRect &okPlace, const QRect &cancelPlace)
{
    OkCancelButtons buttons { entryButton(window, "btnOK", "OK", okPlace),
        entryButton(window, "btnCancel", "Cancel", cancelPlace) };
    // Only Cancel is tagged; OK is left without a tag.
    SetTag(buttons.cancel, 1711);
    return buttons;
}

} // namespace tintor
