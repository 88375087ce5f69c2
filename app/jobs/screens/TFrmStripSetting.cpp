/*
 * Shows one head's strip settings from StripSettings in a small modal window and hands each
 * operator action to the matching StripSettings method. Every StripSettings::changed signal
 * rebuilds all controls through showState, and the showing_ flag keeps that rebuild from being
 * read back as typing. The up and down arrows step whichever combo box last had focus and emit its
 * activated signal, so they take the same path as a choice made by hand. OK runs the apply
 * callback; a non-zero result goes to the refuse callback and the window stays open. open() runs
 * prepare() before the modal loop, so the controls are filled before they are shown.
 */
#include "TFrmStripSetting.h"

#include "EntryButtons.h"
#include "LanguageTexts.h"
#include "StripSettings.h"
#include "Tag.h"

#include <QCheckBox>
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

// Creates a caption label tagged with the given number; the parent widget owns it.
QLabel *rowLabel(QWidget *parent, const QString &text, int tag, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    SetTag(l, tag);
    l->setGeometry(geometry);
    return l;
}

} // namespace

// The changed connection is made after build(), but nothing is filled until prepare() calls
// showState.
TFrmStripSetting::TFrmStripSetting(StripSettings &settings, const LanguageTexts *texts,
    std::function<int()> apply, std::function<void(int)> refuse, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , s_(settings)
    , texts_(texts)
    , apply_(std::move(apply))
    , refuse_(std::move(refuse))
{
    setObjectName(QStringLiteral("TFrmStripSetting"));
    setWindowTitle(tr("Strip settings"));
    setAccessibleName(windowTitle());
    setFixedSize(444, 259);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    build();
    connect(&s_, &StripSettings::changed, this, &TFrmStripSetting::showState);
}

// Uses the language texts' message when one is set and not empty; otherwise falls back to the
// translated English text.
QString TFrmStripSetting::message(int nr, const char *fallback) const
{
    const QString text = texts_ ? texts_->message(nr) : QString();
    return text.isEmpty() ? tr(fallback) : text;
}

void TFrmStripSetting::build()
{
    // Highlights the focused combo box, which is the one the arrow buttons act on.
    setStyleSheet(QStringLiteral("QComboBox:focus { background: rgb(255, 168, 21); }"));
    rowLabel(this, tr("Position"), 1180, QRect(16, 14, 120, 24));
    lPos = new QLabel(this);
    lPos->setObjectName(QStringLiteral("lPos"));
    lPos->setAccessibleName(tr("Position"));
    lPos->setGeometry(150, 10, 40, 30);
    lPos->setStyleSheet(QStringLiteral("font: bold 16pt"));
    StripCB = new QCheckBox(this);
    StripCB->setObjectName(QStringLiteral("StripCB"));
    StripCB->setGeometry(210, 14, 220, 24);
    rowLabel(this, tr("Strip"), 1179, QRect(16, 52, 120, 24));
    cbStrip = new QComboBox(this);
    cbStrip->setObjectName(QStringLiteral("cbStrip"));
    cbStrip->setAccessibleName(tr("Strip"));
    cbStrip->setGeometry(150, 48, 220, 30);
    rowLabel(this, tr("Patch count"), 1181, QRect(16, 90, 130, 24));
    cbPatchCount = new QComboBox(this);
    cbPatchCount->setObjectName(QStringLiteral("cbPatchCount"));
    cbPatchCount->setAccessibleName(tr("Patch count"));
    cbPatchCount->setGeometry(150, 86, 100, 30);
    rowLabel(this, tr("Equal Strip"), 1183, QRect(16, 128, 130, 24));
    cbEqual = new QComboBox(this);
    cbEqual->setObjectName(QStringLiteral("cbEqual"));
    cbEqual->setAccessibleName(tr("Equal Strip"));
    cbEqual->setGeometry(150, 124, 100, 30);
    rowLabel(this, tr("Cycle Time (ms)"), 1182, QRect(16, 166, 130, 24));
    eTime = new QLineEdit(this);
    eTime->setObjectName(QStringLiteral("eTime"));
    eTime->setAccessibleName(tr("Cycle Time (ms)"));
    eTime->setMaxLength(4);
    eTime->setGeometry(150, 162, 100, 30);
    const EntryArrows arrows = MakeEntryArrows(this, QRect(384, 48, 50, 50), QRect(384, 104, 50, 50));
    btnUp = arrows.up;
    btnDown = arrows.down;
    const OkCancelButtons buttons
        = MakeOkCancelButtons(this, QRect(150, 208, 120, 40), QRect(290, 208, 120, 40));
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    for (QComboBox *list : { cbStrip, cbPatchCount, cbEqual })
        list->installEventFilter(this);
    // Gives the arrows a target before any combo box has been focused.
    target_ = cbStrip;

    connect(StripCB, &QCheckBox::clicked, &s_, &StripSettings::SetCustom);
    // The handlers use activated rather than currentIndexChanged: activated fires on the
    // operator's choice and on step()'s explicit emit, but not when showState sets indexes itself.
    connect(cbStrip, qOverload<int>(&QComboBox::activated), &s_, &StripSettings::ChooseStrip);
    // The patch count and equal strip items carry their value as item data, so the index is turned
    // back into that value here.
    connect(cbPatchCount, qOverload<int>(&QComboBox::activated), this,
        [this](int index) { s_.ChoosePatchCount(cbPatchCount->itemData(index).toInt()); });
    connect(cbEqual, qOverload<int>(&QComboBox::activated), this,
        [this](int index) { s_.ChooseEqual(cbEqual->itemData(index).toInt()); });
    // Text placed by assistive technology counts as typed.
    connect(eTime, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Without this guard, the text that showState writes would be passed back as typed text.
        if (!showing_)
            s_.TypeCycleTime(text);
    });
    connect(btnUp, &QToolButton::clicked, this, [this] { step(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { step(+1); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // A missing apply callback counts as applied, so the window closes.
        const int refused = apply_ ? apply_() : 0;
        if (refused == 0)
            accept();
        else if (refuse_)
            refuse_(refused);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmStripSetting::eventFilter(QObject *watched, QEvent *event)
{
    // Focus entering any watched combo box makes it the arrows' target; the event is then passed
    // on unchanged.
    if (event->type() == QEvent::FocusIn)
        if (auto *list = qobject_cast<QComboBox *>(watched))
            target_ = list;
    return QDialog::eventFilter(watched, event);
}

void TFrmStripSetting::step(int delta)
{
    QComboBox *list = target_;
    if (!list || !list->isEnabled())
        return;
    // Example: at index 0 with delta -1, the index clamps to 0 and equals the current one, so
    // nothing is emitted.
    const int index = std::clamp(list->currentIndex() + delta, 0, list->count() - 1);
    if (index == list->currentIndex())
        return;
    list->setCurrentIndex(index);
    // Emitting activated sends the step through the same connection as a choice made by hand.
    emit list->activated(index);
}

void TFrmStripSetting::showState()
{
    showing_ = true;
    // Head 1 shows as "A", head 2 as "B".
    const QString letter(QChar(u'A' + s_.head() - 1));
    lPos->setText(letter);
    SetTag(lPos, s_.head());
    const QString custom = message(StripSettings::MessageCustomStrip, "Custom strip");
    StripCB->setText(custom);
    StripCB->setAccessibleName(custom);
    StripCB->setChecked(s_.custom());
    cbStrip->clear();
    // Entry 0 is the custom strip and the loop starts at 1, so each combo index equals the strip
    // entry number.
    cbStrip->addItem(custom);
    for (int e = 1; e < s_.stripEntries(); ++e)
        cbStrip->addItem(s_.stripName(e));
    cbStrip->setCurrentIndex(s_.stripEntry());
    cbPatchCount->clear();
    for (int n : s_.patchCounts())
        cbPatchCount->addItem(QString::number(n), n);
    // findData looks up the patch count by value, not by position.
    cbPatchCount->setCurrentIndex(cbPatchCount->findData(s_.patchCount()));
    cbPatchCount->setEnabled(s_.patchCountEnabled());
    cbEqual->clear();
    for (int h : s_.equalHeads())
        cbEqual->addItem(h == 0 ? QStringLiteral("    ") : QString(QChar(u'A' + h - 1)), h);
    // If the equal head is not in the list, the first entry is selected.
    cbEqual->setCurrentIndex(std::max(0, cbEqual->findData(s_.equalHead())));
    cbEqual->setEnabled(s_.equalEnabled());
    // The text is only rewritten when it differs, so the operator's edit is left alone.
    if (eTime->text() != s_.cycleTimeText())
        eTime->setText(s_.cycleTimeText());
    eTime->setEnabled(s_.cycleTimeEnabled());
    showing_ = false;
}

void TFrmStripSetting::prepare(int h)
{
    s_.Prepare(h);
    showState();
}

int TFrmStripSetting::open(int h)
{
    prepare(h);
    // Centres the window on the parent's centre in global coordinates.
    if (QWidget *p = parentWidget())
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    return exec();
}

} // namespace tintor
