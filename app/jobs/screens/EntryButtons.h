#pragma once

#include <QRect>

class QPushButton;
class QToolButton;
class QWidget;

namespace tintor
{

// The up and down arrows of the small settings windows over the recipe editor: they step the list
// chosen last, repeat while held and never take the focus from it.
struct EntryArrows {
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
};
EntryArrows MakeEntryArrows(QWidget *window, const QRect &upPlace, const QRect &downPlace);

// Their OK and Cancel buttons ("Cancel" carries its language tag).
struct OkCancelButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
OkCancelButtons MakeOkCancelButtons(QWidget *window, const QRect &okPlace, const QRect &cancelPlace);

} // namespace tintor
