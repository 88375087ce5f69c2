/*
 * Builds the borderless colour-settings window for one field as a view over a ColourSettings
 * object, which holds the state itself. User actions on the lists, the comment, the Select button
 * and the arrows go straight to ColourSettings calls. Its changed signal brings control back to
 * showState, which copies every value into the widgets, and its refused signal is forwarded to the
 * refuse callback. showState does nothing until ColourSettings reports a field loaded, so
 * showField loads one before showing the window. The arrow buttons act on whichever list last took
 * focus, and hiding the window ends any wait for a solid field.
 */
#include "TFrmColorSettings.h"

#include "ColourSettings.h"
#include "EntryButtons.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "Tag.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tintor
{

namespace
{

// Places a caption in the left column at height y. A zero tag leaves the label untagged.
QLabel *caption(QWidget *parent, const QString &text, int tag, int y)
{
    auto *l = new QLabel(text, parent);
    if (tag)
        SetTag(l, tag);
    l->setGeometry(12, y, 150, 26);
    return l;
}

// Places a drop-down in the right column at x 170. The object and accessible names let each list
// be found and announced.
QComboBox *list(QWidget *parent, const char *name, const QString &accessible, int y, int width = 150)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->setGeometry(170, y, width, 30);
    return c;
}

// Turns a colour into a style sheet for a swatch label. A negative colour gives an empty white
// box. Otherwise the lowest byte is red, the next green and the third blue, so 0x0080FF gives
// rgb(255, 128, 0). A hatched swatch gets a thick dashed border instead of a thin solid one.
QString swatchStyle(int colour, bool hatched)
{
    if (colour < 0)
        return QStringLiteral("background: white; border: 1px solid black");
    const QString rgb = QStringLiteral("rgb(%1, %2, %3)")
                            .arg(colour & 0xFF)
                            .arg((colour >> 8) & 0xFF)
                            .arg((colour >> 16) & 0xFF);
    return QStringLiteral("background: %1; border: %2 black")
        .arg(rgb, hatched ? QStringLiteral("3px dashed") : QStringLiteral("1px solid"));
}

} // namespace

// The window is a frameless tool window kept above its parent. Refusals from ColourSettings are
// passed with their message number to refuse, which may be empty.
TFrmColorSettings::TFrmColorSettings(ColourSettings &settings, const JobRecipe &job,
    const LanguageTexts *texts, std::function<void(int)> refuse, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , s_(settings)
    , job_(job)
    , texts_(texts)
    , refuse_(std::move(refuse))
{
    setObjectName(QStringLiteral("TFrmColorSettings"));
    setWindowTitle(tr("Colour settings"));
    setAccessibleName(windowTitle());
    setFixedSize(387, 444);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    // build has to run before the connections below, because showState writes into the widgets it
    // creates.
    build();
    connect(&s_, &ColourSettings::changed, this, &TFrmColorSettings::showState);
    connect(&s_, &ColourSettings::refused, this, [this](int m) {
        // An empty callback means refusals are dropped silently.
        if (refuse_)
            refuse_(m);
    });
}

// Prefers the language text for nr. With no texts object, or an empty text, the translated
// fallback is used instead.
QString TFrmColorSettings::message(int nr, const char *fallback) const
{
    const QString text = texts_ ? texts_->message(nr) : QString();
    return text.isEmpty() ? tr(fallback) : text;
}

void TFrmColorSettings::build()
{
    // Highlights the list that has focus, which is also the list the arrow buttons step.
    setStyleSheet(QStringLiteral("QComboBox:focus { background: rgb(255, 168, 21); }"));
    caption(this, tr("Strip no."), 1700, 8);
    lStripe = new QLabel(this);
    lStripe->setObjectName(QStringLiteral("lStripe"));
    lStripe->setAccessibleName(tr("Strip no."));
    lStripe->setGeometry(170, 8, 40, 26);
    caption(this, tr("Patch no."), 1702, 38);
    lField = new QLabel(this);
    lField->setObjectName(QStringLiteral("lField"));
    lField->setAccessibleName(tr("Patch no."));
    lField->setGeometry(170, 38, 40, 26);
    imgHalf = new QLabel(this);
    imgHalf->setObjectName(QStringLiteral("imgHalf"));
    imgHalf->setAccessibleName(tr("Field colour"));
    imgHalf->setGeometry(300, 8, 70, 56);
    caption(this, tr("Patch Type"), 1704, 72);
    cbPatchType = list(this, "cbPatchType", tr("Patch Type"), 70);
    // Index 0 is solid and 1 is halftone. The handler below passes index == 1 as the halftone
    // flag.
    cbPatchType->addItems({ tr("Solid"), tr("Halftone") });
    caption(this, tr("Full Tone Field"), 1703, 108);
    lFullField = new QLabel(this);
    lFullField->setObjectName(QStringLiteral("lFullField"));
    lFullField->setAccessibleName(tr("Full Tone Field"));
    lFullField->setGeometry(170, 108, 40, 26);
    shFull = new QLabel(this);
    shFull->setAccessibleName(tr("Solid field colour"));
    shFull->setGeometry(215, 108, 30, 26);
    btnFull = new QPushButton(tr("Select"), this);
    btnFull->setObjectName(QStringLiteral("btnFull"));
    btnFull->setAccessibleName(tr("Select the solid field"));
    SetTag(btnFull, 1712);
    btnFull->setGeometry(255, 106, 90, 30);
    caption(this, tr("Wave length"), 1706, 144);
    cbWave = list(this, "cbWave", tr("Wave length"), 142);
    // The list is filled in the order of ColourSettings::Waves, so its index is the one ChooseWave
    // takes and waveIndex returns.
    for (const ColourSettings::Wave &w : ColourSettings::Waves)
        cbWave->addItem(tr(w.name));
    caption(this, tr("Current"), 1603, 180);
    lDens = new QLabel(this);
    lDens->setObjectName(QStringLiteral("lDens"));
    lDens->setAccessibleName(tr("Current"));
    lDens->setGeometry(170, 180, 150, 26);
    // The three captions are kept so that showState can retitle them with density or tone-value
    // wording.
    refCaption_ = caption(this, tr("Reference"), 1707, 216);
    cbRef = list(this, "cbRef", tr("Reference"), 214, 100);
    preCaption_ = caption(this, tr("Warning"), 1708, 252);
    cbPreAlarm = list(this, "cbPreAlarm", tr("Warning"), 250, 100);
    alarmCaption_ = caption(this, tr("Alarm"), 1709, 288);
    cbAlarm = list(this, "cbAlarm", tr("Alarm"), 286, 100);
    caption(this, tr("Comment"), 1710, 324);
    eComment = new QLineEdit(this);
    eComment->setObjectName(QStringLiteral("eComment"));
    eComment->setAccessibleName(tr("Comment"));
    eComment->setGeometry(170, 322, 200, 30);
    const EntryArrows arrows = MakeEntryArrows(this, QRect(300, 214, 60, 44), QRect(300, 264, 60, 44));
    btnUp = arrows.up;
    btnDown = arrows.down;
    const OkCancelButtons buttons
        = MakeOkCancelButtons(this, QRect(60, 380, 120, 48), QRect(210, 380, 120, 48));
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // The filter lets eventFilter note which of these lists gained focus.
    for (QComboBox *c : { cbPatchType, cbWave, cbRef, cbPreAlarm, cbAlarm })
        c->installEventFilter(this);
    // Until another list takes focus, the arrows step the reference list.
    target_ = cbRef;

    // activated fires on a user choice but not on setCurrentIndex. This keeps showState's refresh
    // from looping back into ColourSettings.
    connect(cbPatchType, qOverload<int>(&QComboBox::activated), this,
        [this](int index) { s_.ChoosePatchType(index == 1); });
    connect(cbWave, qOverload<int>(&QComboBox::activated), &s_, &ColourSettings::ChooseWave);
    connect(cbRef, qOverload<int>(&QComboBox::activated), &s_, &ColourSettings::ChooseReference);
    connect(cbPreAlarm, qOverload<int>(&QComboBox::activated), &s_, &ColourSettings::ChoosePrealarm);
    connect(cbAlarm, qOverload<int>(&QComboBox::activated), &s_, &ColourSettings::ChooseAlarm);
    // textChanged also fires when showState sets the text. showing_ keeps that change from being
    // written back as a user edit.
    connect(eComment, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!showing_)
            s_.SetComment(text);
    });
    connect(btnFull, &QPushButton::clicked, &s_, &ColourSettings::ToggleWaitingForSolid);
    connect(btnUp, &QToolButton::clicked, this, [this] { step(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { step(+1); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Ok returns a message number. On the tolerance or own-solid message the window stays open
        // so the entry can be corrected.
        const int result = s_.Ok();
        if (result != ColourSettings::MessageTolerances && result != ColourSettings::MessageOwnSolid)
            hide();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        s_.Cancel();
        hide();
    });
}

bool TFrmColorSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Only combo boxes can become the arrows' target. The event is passed on and never consumed.
    if (event->type() == QEvent::FocusIn)
        if (auto *c = qobject_cast<QComboBox *>(watched))
            target_ = c;
    return QDialog::eventFilter(watched, event);
}

void TFrmColorSettings::hideEvent(QHideEvent *event)
{
    // Hiding ends the waiting for the solid field.
    if (s_.waitingForSolid())
        s_.ToggleWaitingForSolid();
    // Clears the drag cursor that showState set while waiting for a solid field.
    unsetCursor();
    QDialog::hideEvent(event);
}

// Moves the targeted list by delta entries within its range. It emits activated by hand so the
// choice reaches ColourSettings as a user pick would. Example: at index 0 with delta -1, the clamp
// gives 0, which equals the current index, so nothing is sent. A disabled list is ignored.
void TFrmColorSettings::step(int delta)
{
    QComboBox *c = target_;
    if (!c || !c->isEnabled())
        return;
    const int index = std::clamp(c->currentIndex() + delta, 0, c->count() - 1);
    if (index == c->currentIndex())
        return;
    c->setCurrentIndex(index);
    emit c->activated(index);
}

void TFrmColorSettings::showState()
{
    if (!s_.loaded())
        return;
    // Stays set for the whole refresh so the comment edit's textChanged is not taken as user
    // input.
    showing_ = true;
    const int h = s_.head();
    const int f = s_.field();
    lStripe->setText(QString::number(h));
    SetTag(lStripe, h);
    lField->setText(QString::number(f));
    SetTag(lField, f);
    // The large swatch shows the field's own colour, hatched when the patch is halftone.
    imgHalf->setStyleSheet(swatchStyle(job_.field(h, f).colour, s_.halftone()));
    lFullField->setText(QString::number(s_.solidField()));
    // The solid-field label's tag is 1 while waiting for a solid field and 0 otherwise.
    SetTag(lFullField, s_.waitingForSolid() ? 1 : 0);
    const int solid = s_.solidField();
    // A solid field outside 1..PatchSlots, such as 0, gives the empty white swatch and job_.field
    // is not read.
    shFull->setStyleSheet(
        swatchStyle(solid >= 1 && solid <= PatchSlots ? job_.field(h, solid).colour : -1, false));
    setCursor(s_.waitingForSolid() ? Qt::DragMoveCursor : Qt::ArrowCursor);
    btnFull->setStyleSheet(s_.waitingForSolid() ? QStringLiteral("background: lime") : QString());
    cbPatchType->setCurrentIndex(s_.halftone() ? 1 : 0);
    cbPatchType->setEnabled(s_.patchTypeEnabled());
    btnFull->setEnabled(s_.selectEnabled());
    cbWave->setCurrentIndex(s_.waveIndex());
    cbWave->setEnabled(s_.waveEnabled());
    lDens->setText(s_.currentText());
    const std::array<int, 3> captions = s_.captions();
    const char *fallback[2][3] = { { "Reference density", "Pre-alarm (1/100)", "Alarm (1/100)" },
        { "Reference tone value", "Pre-alarm (%)", "Alarm (%)" } };
    QLabel *labels[3] = { refCaption_, preCaption_, alarmCaption_ };
    QComboBox *lists[3] = { cbRef, cbPreAlarm, cbAlarm };
    for (int i = 0; i < 3; ++i) {
        labels[i]->setText(message(captions[size_t(i)], fallback[s_.halftone() ? 1 : 0][i]));
        lists[i]->setAccessibleName(labels[i]->text());
    }
    const QStringList entries[3] = { s_.referenceEntries(), s_.prealarmEntries(), s_.alarmEntries() };
    const int indexes[3] = { s_.referenceIndex(), s_.prealarmIndex(), s_.alarmIndex() };
    // Each list is refilled only when its entries differ, item by item, from the ones shown. The
    // index from ColourSettings is applied either way.
    for (int i = 0; i < 3; ++i) {
        QStringList current;
        for (int k = 0; k < lists[i]->count(); ++k)
            current << lists[i]->itemText(k);
        if (current != entries[i]) {
            lists[i]->clear();
            lists[i]->addItems(entries[i]);
        }
        lists[i]->setCurrentIndex(indexes[i]);
    }
    // The comment is set only when it differs, so an unchanged comment is not set again while it
    // is being typed.
    if (eComment->text() != s_.comment())
        eComment->setText(s_.comment());
    showing_ = false;
}

void TFrmColorSettings::showField(int h, int f)
{
    // If loading fails but an earlier field is still loaded, the window shows that earlier field.
    // With nothing loaded, it is left as it is.
    if (!s_.LoadField(h, f) && !s_.loaded())
        return;
    showState();
    if (QWidget *p = parentWidget())
        move(p->mapToGlobal(QPoint(386, 134)));
    show();
    raise();
}

} // namespace tintor
