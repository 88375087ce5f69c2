/*
 * Runs the recipe screen, a fixed 1024×768 modal dialog whose left half shows one strip picture
 * per configured head and whose right half holds the job fields, the stored-job grid and the
 * import panel. Almost every widget only forwards to RecipeEditor, and the screen is redrawn from
 * the editor's state in showState whenever the editor emits changed. ReferenceScan signals update
 * the per-head labels, marks and pictures, always checked against HeadPositions first. Strip-file
 * import fills buffer_ from a chosen file; Paste arms a paste mode, and the next press on a
 * picture copies the buffer onto that head. open() calls prepare() and then runs the modal loop
 * until closeRequested calls done().
 */
#include "TFrmRecipe.h"

#include "EngineLimits.h"
#include "RecipeEditor.h"
#include "RecipeInput.h"
#include "ReferenceScan.h"
#include "Settings.h"
#include "StripPictureGeometry.h"
#include "StripPictureView.h"
#include "StripTables.h"
#include "TFrmFieldInfo.h"
#include "Tag.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTime>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace tintor
{

namespace G = StripPictureGeometry;

namespace
{

// Creates a label on parent at a fixed geometry; a tag of 0 means no tag is set.
QLabel *label(QWidget *parent, const QString &text, int tag, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    if (tag)
        SetTag(l, tag);
    l->setGeometry(geometry);
    return l;
}

// Text width on a strip label at a point size.
class LabelMeasure final : public G::TextMeasure
{
public:
    // Holds a copy of the label's font and its pixel width, so that a text can be measured at any
    // point size without changing the label itself.
    LabelMeasure(const QFont &font, int width)
        : font_(font)
        , width_(width)
    {
    }
    // A text fits when its horizontal advance, in the font resized to the given point size, is no
    // wider than the label, so a text exactly as wide as the label still fits.
    bool fits(const QString &text, int points) const override
    {
        QFont f = font_;
        f.setPointSize(points);
        return QFontMetrics(f).horizontalAdvance(text) <= width_;
    }

private:
    QFont font_;
    int width_;
};

// The stored jobs: the start time to the second.
class JobGridModel final : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;
    // Only the display text of column 3 is rewritten; every other column and role passes through
    // unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() != 3)
            return value;
        // An ISO time with milliseconds such as "14:05:09.250" is shown as "14:05:09"; a value
        // that does not parse as a time is shown exactly as stored.
        const QTime time = QTime::fromString(value.toString(), Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : value;
    }
};

} // namespace

// exchange_ and fieldInformation_ are built from the same job as s_, so the reference exchange,
// the field hover information and the pictures all work on one job object.
TFrmRecipe::TFrmRecipe(RecipeScreenServices services, QWidget *parent)
    : QDialog(parent)
    , s_(services)
    , exchange_(services.job, services.scan, services.messages)
    , fieldInformation_(services.job)
{
    // The reference exchange asks referenceFiles_ for its file paths, so its save and open dialogs
    // belong to this screen.
    exchange_.setChooser(&referenceFiles_);
    setWindowTitle(QStringLiteral("Tintor - Recipe"));
    setObjectName(QStringLiteral("TFrmRecipe"));
    setAccessibleName(windowTitle());
    setFixedSize(1024, 768);
    setModal(true);
    // The widgets must exist before any connection below, because the lambdas dereference them as
    // soon as a signal arrives.
    build();
    connect(&s_.editor, &RecipeEditor::changed, this, &TFrmRecipe::showState);
    // accepted_ is recorded before done() so that open(), which returns it after exec(), reports
    // how the editor closed; settings are stored on this path as well as in closeEvent.
    connect(&s_.editor, &RecipeEditor::closeRequested, this, [this](bool ok) {
        accepted_ = ok;
        s_.editor.StoreSettings(s_.settings);
        done(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    // The head number arrives 1-based and indexes the per-head arrays as h - 1, so anything
    // outside 1..HeadPositions is ignored. FitLabel picks a point size and text that LabelMeasure
    // accepts for this label, and both are applied together.
    connect(&s_.scan, &ReferenceScan::stripLabelChanged, this, [this](int h, const QString &text) {
        if (h < 1 || h > HeadPositions)
            return;
        QLabel *l = stripLabels_[size_t(h - 1)];
        const G::LabelFit fit = G::FitLabel(text, LabelMeasure(l->font(), l->width()));
        QFont f = l->font();
        f.setPointSize(fit.points);
        l->setFont(f);
        l->setText(fit.text);
    });
    connect(&s_.scan, &ReferenceScan::equalStripLabelChanged, this, [this](int h, const QString &text) {
        if (h >= 1 && h <= HeadPositions)
            equalLabels_[size_t(h - 1)]->setText(text);
    });
    connect(&s_.scan, &ReferenceScan::okMarkChanged, this, [this](int h, bool shown) {
        if (h >= 1 && h <= HeadPositions)
            okMarks_[size_t(h - 1)]->setVisible(shown);
    });
    // The arrows are recomputed even for an out-of-range head, since a change in any picture can
    // change whether scrolling is possible.
    connect(&s_.scan, &ReferenceScan::headChanged, this, [this](int h) {
        if (h >= 1 && h <= HeadPositions)
            pictures_[size_t(h - 1)]->update();
        updateArrows();
    });
    // A cleared head is scrolled back to its bottom before the arrows are recomputed from the new
    // image position.
    connect(&s_.scan, &ReferenceScan::headCleared, this, [this](int h) {
        if (h >= 1 && h <= HeadPositions)
            pictures_[size_t(h - 1)]->showBottom();
        updateArrows();
    });
    // While a scan runs, the Scan button is lit and the stored-job grid is disabled, so no other
    // job can be chosen mid-scan; the test state below does the same with the Test button.
    connect(&s_.scan, &ReferenceScan::scanStateChanged, this, [this](bool running) {
        btnScan->setStyleSheet(running ? QStringLiteral("background: lime") : QString());
        sgRecipe->setEnabled(!running);
    });
    connect(&s_.scan, &ReferenceScan::testStateChanged, this, [this](bool running) {
        btnTest->setStyleSheet(running ? QStringLiteral("background: lime") : QString());
        sgRecipe->setEnabled(!running);
    });
    connect(&s_.scan, &ReferenceScan::testEnabledChanged, this, [this](bool on) { btnTest->setEnabled(on); });
    // The offer is remembered in fullScanOffered_ because showState calls offerScreen again, and
    // Full scan must then still need both the offer and a full-scan screen in the editor's
    // openers. Select is enabled by the offer alone.
    connect(&s_.scan, &ReferenceScan::fullScanAvailable, this, [this](bool on) {
        fullScanOffered_ = on;
        offerScreen(btnFullScan, on && s_.editor.openers.fullScan, tr("the full scan"));
        btnSelectExtra->setEnabled(on);
    });
}

// Object name, accessible name and optional tag are set in one place; a tag of 0 leaves the button
// untagged.
QPushButton *TFrmRecipe::button(QWidget *parent, const QString &name, const QString &caption, int tag)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    if (tag)
        SetTag(b, tag);
    return b;
}

// Builds every widget at fixed pixel positions. The per-head widgets are created for all
// HeadPositions heads here; showState later places only the configured heads and hides the rest.
void TFrmRecipe::build()
{
    // Left half: the strip pictures.
    stripesPanel_ = new QWidget(this);
    stripesPanel_->setObjectName(QStringLiteral("stripesPanel"));
    // The strip panel covers the left half (0–511) of the 1024-pixel-wide dialog; the job fields
    // start at x = 530 and the import panel at 512.
    stripesPanel_->setGeometry(0, 0, 512, 768);
    stripesPanel_->setAutoFillBackground(true);
    QPalette pal = stripesPanel_->palette();
    pal.setColor(QPalette::Window, QColor(201, 201, 229));
    stripesPanel_->setPalette(pal);
    equalCaption_ = label(stripesPanel_, tr("Equal Strip"), 0, QRect(10, 610, 90, 20));
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = size_t(h - 1);
        // Heads are lettered from A upwards: head 1 is "A", head 3 is "C".
        const QString letter(QChar(u'A' + h - 1));
        pictures_[i] = new StripPictureView(s_.job, h, s_.minlength, stripesPanel_);
        arrowsUp_[i] = new QToolButton(stripesPanel_);
        arrowsUp_[i]->setArrowType(Qt::UpArrow);
        arrowsUp_[i]->setAccessibleName(tr("Scroll head %1 up").arg(letter));
        arrowsDown_[i] = new QToolButton(stripesPanel_);
        arrowsDown_[i]->setArrowType(Qt::DownArrow);
        arrowsDown_[i]->setAccessibleName(tr("Scroll head %1 down").arg(letter));
        // Holding an arrow repeats it: the first repeat comes after 400 ms and then one every 100
        // ms, so a held arrow scrolls about ten steps a second.
        for (QToolButton *arrow : { arrowsUp_[i], arrowsDown_[i] }) {
            arrow->setAutoRepeat(true);
            arrow->setAutoRepeatDelay(400);
            arrow->setAutoRepeatInterval(100);
        }
        // The up arrow scrolls by +1 and the down arrow by -1, each followed by an arrow update,
        // since a scroll can reach either end of the picture.
        connect(arrowsUp_[i], &QToolButton::clicked, this, [this, i] {
            pictures_[i]->scrollBy(+1);
            updateArrows();
        });
        connect(arrowsDown_[i], &QToolButton::clicked, this, [this, i] {
            pictures_[i]->scrollBy(-1);
            updateArrows();
        });
        connect(pictures_[i], &StripPictureView::scrolled, this, &TFrmRecipe::updateArrows);
        headLetters_[i] = label(stripesPanel_, letter, 0, QRect());
        headLetters_[i]->setAccessibleName(tr("Head %1").arg(letter));
        stripLabels_[i] = label(stripesPanel_, QString(), 0, QRect());
        stripLabels_[i]->setAccessibleName(tr("Strip of head %1").arg(letter));
        stripLabels_[i]->setAlignment(Qt::AlignCenter);
        equalLabels_[i] = label(stripesPanel_, QString(), 0, QRect());
        equalLabels_[i]->setAccessibleName(tr("Equal strip of head %1").arg(letter));
        okMarks_[i] = label(stripesPanel_, QStringLiteral("OK"), 0, QRect());
        okMarks_[i]->setAccessibleName(tr("Test passed for head %1").arg(letter));
        okMarks_[i]->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
        okMarks_[i]->hide();
        stripButtons_[i] = new QToolButton(stripesPanel_);
        stripButtons_[i]->setText(QStringLiteral("..."));
        stripButtons_[i]->setAccessibleName(tr("Strip settings of head %1").arg(letter));
        // h is captured by value, so each "..." button opens the strip settings of its own head.
        connect(stripButtons_[i], &QToolButton::clicked, this, [this, h] { s_.editor.StripSettings(h); });
        // pressed arrives before fieldClicked for the same press. pastedThisPress_ records whether
        // this press was a paste, and it is taken before paste() clears pasting_, so the click
        // that placed a paste is not also passed on as a field click.
        connect(pictures_[i], &StripPictureView::pressed, this, [this](int head) {
            pastedThisPress_ = pasting_;
            if (pasting_)
                paste(head);
        });
        connect(pictures_[i], &StripPictureView::fieldClicked, this, [this](int head, int field) {
            if (!pastedThisPress_)
                s_.editor.FieldClicked(head, field);
        });
        // A double click on a picture asks the editor to rescan that head.
        connect(pictures_[i], &StripPictureView::doubleClicked, this,
            [this](int head) { s_.editor.Rescan(head); });
        connect(pictures_[i], &StripPictureView::hovered, this, &TFrmRecipe::hoverField);
    }
    // Mouse tracking and the event filter let the panel see moves that happen between and outside
    // the pictures, so the field information window can be hidden there.
    stripesPanel_->setMouseTracking(true);
    stripesPanel_->installEventFilter(this);
    fieldInfoWindow_ = new TFrmFieldInfo(s_.texts, this);
    btnScan = button(stripesPanel_, QStringLiteral("btnScan"), tr("Scan"), 1100);
    btnScan->setGeometry(20, 700, 100, 50);
    btnTest = button(stripesPanel_, QStringLiteral("btnTest"), tr("Test"), 0);
    btnTest->setGeometry(140, 700, 100, 50);
    btnEdit = button(stripesPanel_, QStringLiteral("btnEdit"), tr("Edit"), 1130);
    btnEdit->setGeometry(260, 700, 100, 50);
    // Edit starts hidden; updateArrows shows it only while some shown picture can scroll.
    btnEdit->hide();
    btnExtra = button(stripesPanel_, QStringLiteral("btnExtra"), tr("Extra"), 1140);
    btnExtra->setGeometry(380, 700, 100, 50);
    // Extra, with its Full scan and Select panel, is offered only when the services ask for it
    // through showLoad.
    btnExtra->setVisible(s_.showLoad);
    extraPanel_ = new QWidget(stripesPanel_);
    extraPanel_->setGeometry(380, 590, 110, 100);
    extraPanel_->setAccessibleName(tr("Extra"));
    btnFullScan = button(extraPanel_, QStringLiteral("btnFullScan"), tr("Full scan"), 1141);
    btnFullScan->setGeometry(0, 0, 110, 45);
    // Both extra buttons stay disabled until fullScanAvailable reports the offer.
    btnFullScan->setEnabled(false);
    btnSelectExtra = button(extraPanel_, QStringLiteral("btnSelectExtra"), tr("Select"), 1142);
    btnSelectExtra->setGeometry(0, 50, 110, 45);
    btnSelectExtra->setEnabled(false);
    extraPanel_->hide();
    connect(btnExtra, &QPushButton::clicked, this,
        [this] { extraPanel_->setVisible(!extraPanel_->isVisible()); });
    connect(btnSelectExtra, &QPushButton::clicked, extraPanel_, &QWidget::hide);
    connect(btnScan, &QPushButton::clicked, &s_.editor, &RecipeEditor::Scan);
    connect(btnTest, &QPushButton::clicked, &s_.editor, &RecipeEditor::Test);
    // Edit toggles between editing fields and dragging the pictures; updateArrows then passes the
    // mode to every picture and lights the button.
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        s_.editor.editMode = !s_.editor.editMode;
        updateArrows();
    });

    // Right half: the job fields and the stored jobs.
    const int x = 530;
    label(this, tr("Job"), 1106, QRect(x, 20, 150, 24));
    eJob = new QLineEdit(this);
    eJob->setObjectName(QStringLiteral("eJob"));
    eJob->setAccessibleName(tr("Job"));
    eJob->setGeometry(x + 160, 20, 300, 28);
    label(this, tr("Paper length (mm)"), 1802, QRect(x, 56, 150, 24))
        ->setObjectName(QStringLiteral("lLength"));
    eLength = new QLineEdit(this);
    eLength->setObjectName(QStringLiteral("eLength"));
    eLength->setAccessibleName(tr("Paper length"));
    eLength->setGeometry(x + 160, 56, 120, 28);
    CheckCMYK = new QCheckBox(tr("CMYK"), this);
    CheckCMYK->setObjectName(QStringLiteral("CheckCMYK"));
    CheckCMYK->setAccessibleName(tr("CMYK"));
    SetTag(CheckCMYK, 1108);
    CheckCMYK->setGeometry(x + 300, 56, 100, 28);
    label(this, tr("Paper Type"), 1107, QRect(x, 92, 150, 24));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    cbPaper->setAccessibleName(tr("Paper Type"));
    cbPaper->setGeometry(x + 160, 92, 200, 28);
    label(this, tr("Pre-alarm"), 1522, QRect(x, 128, 100, 24));
    label(this, QStringLiteral("(1/100)"), 0, QRect(x + 100, 128, 60, 24));
    cbPreAlarm = new QComboBox(this);
    cbPreAlarm->setObjectName(QStringLiteral("cbPreAlarm"));
    cbPreAlarm->setAccessibleName(tr("Pre-alarm (1/100)"));
    cbPreAlarm->setGeometry(x + 160, 128, 80, 28);
    // The combo rows are built from the editor's tables, so a combo's row index is the index the
    // editor uses in ChoosePrealarm, ChooseAlarm and prealarmIndex/alarmIndex.
    for (int i = 0; i < RecipeEditor::PrealarmEntries; ++i)
        cbPreAlarm->addItem(QString::number(RecipeEditor::PrealarmValue(i)));
    label(this, tr("Alarm"), 1521, QRect(x, 164, 100, 24));
    label(this, QStringLiteral("(1/100)"), 0, QRect(x + 100, 164, 60, 24));
    cbAlarm = new QComboBox(this);
    cbAlarm->setObjectName(QStringLiteral("cbAlarm"));
    cbAlarm->setAccessibleName(tr("Alarm (1/100)"));
    cbAlarm->setGeometry(x + 160, 164, 80, 28);
    for (int i = 0; i < RecipeEditor::AlarmEntries; ++i)
        cbAlarm->addItem(QString::number(RecipeEditor::AlarmValue(i)));
    btnUpSet = new QToolButton(this);
    btnUpSet->setObjectName(QStringLiteral("btnUpSet"));
    btnUpSet->setArrowType(Qt::UpArrow);
    btnUpSet->setAccessibleName(tr("Previous entry"));
    btnUpSet->setGeometry(x + 380, 92, 50, 44);
    btnUpSet->setAutoRepeat(true);
    btnUpSet->setAutoRepeatDelay(400);
    btnUpSet->setAutoRepeatInterval(100);
    btnDownSet = new QToolButton(this);
    btnDownSet->setObjectName(QStringLiteral("btnDownSet"));
    btnDownSet->setArrowType(Qt::DownArrow);
    btnDownSet->setAccessibleName(tr("Next entry"));
    btnDownSet->setGeometry(x + 380, 144, 50, 44);
    btnDownSet->setAutoRepeat(true);
    btnDownSet->setAutoRepeatDelay(400);
    btnDownSet->setAutoRepeatInterval(100);
    // The memo rows are 30 pixels apart from y = 200, so memo 1 sits at 200 and memo 3 at 260. An
    // empty configured caption falls back to "Memo n", numbered from 1.
    for (int m = 0; m < JobRecipe::MemoCount; ++m) {
        const QString &caption = s_.memoCaptions[size_t(m)];
        const QString memoCaption = caption.isEmpty() ? tr("Memo %1").arg(m + 1) : caption;
        QLabel *memoLabel = label(this, memoCaption, 0, QRect(x, 200 + 30 * m, 150, 24));
        // Visibility comes from the editor's configuration when the screen is built; showState
        // does not change it afterwards.
        memoLabel->setVisible(s_.editor.config.memoVisible[size_t(m)]);
        eMemo[size_t(m)] = new QLineEdit(this);
        eMemo[size_t(m)]->setObjectName(QStringLiteral("eMemo%1").arg(m + 1));
        eMemo[size_t(m)]->setAccessibleName(memoCaption);
        // The 30-character limit matches the left(30) cut in the memo forwarding below, so text
        // placed by other means is held to the same length.
        eMemo[size_t(m)]->setMaxLength(30);
        eMemo[size_t(m)]->setGeometry(x + 160, 200 + 30 * m, 300, 26);
        eMemo[size_t(m)]->setVisible(s_.editor.config.memoVisible[size_t(m)]);
    }
    label(this, tr("Search"), 1111, QRect(x, 360, 100, 24));
    eFilter = new QLineEdit(this);
    eFilter->setObjectName(QStringLiteral("eFilter"));
    eFilter->setAccessibleName(tr("Search"));
    eFilter->setGeometry(x + 160, 360, 200, 28);
    sgRecipe = new QTableView(this);
    sgRecipe->setObjectName(QStringLiteral("sgRecipe"));
    sgRecipe->setAccessibleName(tr("Stored jobs"));
    sgRecipe->setGeometry(x, 396, 420, 250);
    sgRecipe->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgRecipe->setSelectionMode(QAbstractItemView::SingleSelection);
    sgRecipe->verticalHeader()->hide();
    // JobGridModel shortens the time column; refreshGrid gives it its query and column titles.
    gridModel_ = new JobGridModel(this);
    sgRecipe->setModel(gridModel_);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setAccessibleName(tr("Previous job"));
    SetTag(btnUp, 1120);
    btnUp->setGeometry(x + 430, 396, 44, 60);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAccessibleName(tr("Next job"));
    SetTag(btnDown, 1121);
    btnDown->setGeometry(x + 430, 586, 44, 60);
    for (QToolButton *b : { btnUp, btnDown }) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
    }
    // These buttons sit on two rows below the grid, at y 660 and 710; Export and Import references
    // share one slot, each 23 pixels high.
    btnSelect = button(this, QStringLiteral("btnSelect"), tr("Set"), 1103);
    btnSelect->setGeometry(x, 660, 100, 40);
    btnDatabase = button(this, QStringLiteral("btnDatabase"), tr("Database"), 1104);
    btnDatabase->setGeometry(x + 110, 660, 100, 40);
    btnLoad = button(this, QStringLiteral("btnLoad"), tr("Import"), 1112);
    btnLoad->setGeometry(x + 220, 660, 100, 40);
    btnNew = button(this, QStringLiteral("btnNew"), tr("New"), 1102);
    btnNew->setGeometry(x, 710, 150, 48);
    btnExportReferences = button(this, QStringLiteral("btnExportReferences"), tr("Export references"), 1113);
    btnExportReferences->setGeometry(x + 158, 710, 154, 23);
    btnImportReferences = button(this, QStringLiteral("btnImportReferences"), tr("Import references"), 1114);
    btnImportReferences->setGeometry(x + 158, 735, 154, 23);
    btnRecipeExit = button(this, QStringLiteral("btnRecipeExit"), tr("Close"), 1101);
    btnRecipeExit->setGeometry(x + 320, 710, 150, 48);
    // The flat logo button doubles as the configuration entry: a click runs the editor's Logo()
    // and then redraws the screen.
    ImgLogo = button(this, QStringLiteral("ImgLogo"), QStringLiteral("Tintor"), 0);
    ImgLogo->setAccessibleName(tr("Configuration"));
    ImgLogo->setFlat(true);
    ImgLogo->setGeometry(x + 330, 660, 140, 40);

    // Import panel over the right half.
    importPanel_ = new QWidget(this);
    importPanel_->setObjectName(QStringLiteral("importPanel"));
    importPanel_->setAccessibleName(tr("Import"));
    importPanel_->setGeometry(512, 0, 512, 768);
    importPanel_->setAutoFillBackground(true);
    importList_ = new QListWidget(importPanel_);
    importList_->setAccessibleName(tr("Strip files"));
    importList_->setGeometry(20, 20, 300, 600);
    importPreview_ = new QLabel(importPanel_);
    importPreview_->setAccessibleName(tr("Strip preview"));
    importPreview_->setGeometry(360, 20, 65, 560);
    importPreview_->setStyleSheet(QStringLiteral("background: white; border: 1px solid black"));
    QPushButton *importClose = button(importPanel_, QStringLiteral("btnImportClose"), tr("Close"), 0);
    importClose->setAccessibleName(tr("Close import"));
    importClose->setGeometry(20, 700, 150, 48);
    importPanel_->hide();
    // Closing the import panel also leaves paste mode and empties the buffer, so a later press on
    // a picture cannot paste a file that is no longer shown.
    connect(importClose, &QPushButton::clicked, this, [this] {
        importPanel_->hide();
        pasting_ = false;
        unsetCursor();
        StripFileImport::reset(buffer_);
    });
    importPreview_->setCursor(Qt::PointingHandCursor);
    auto *armPaste = button(importPanel_, QStringLiteral("btnPaste"), tr("Paste"), 0);
    armPaste->setGeometry(360, 600, 65, 40);
    // Paste mode can only be armed once a file is loaded. Every picture is switched to edit mode
    // so that a press reaches pressed even where dragging would otherwise apply; updateArrows
    // keeps this while pasting_ is set.
    connect(armPaste, &QPushButton::clicked, this, [this] {
        if (!buffer_.loaded)
            return;
        pasting_ = true;
        setCursor(Qt::DragCopyCursor);
        for (StripPictureView *p : pictures_)
            p->editMode = true;
    });

    // Forwarding
    // Text placed by assistive technology (setText) counts like typed text.
    connect(eJob, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The editor filters what was typed; when its text differs, the field is set back to it.
        // That setText fires textChanged again, and the nested call stops once the field already
        // holds the editor's text.
        s_.editor.typeJob(text);
        if (eJob->text() != s_.editor.jobText)
            eJob->setText(s_.editor.jobText);
    });
    // Same pattern as the job name: the editor's lengthText is authoritative and the field is set
    // back to it when they differ.
    connect(eLength, &QLineEdit::textChanged, this, [this](const QString &text) {
        s_.editor.typeLength(text);
        if (eLength->text() != s_.editor.lengthText)
            eLength->setText(s_.editor.lengthText);
    });
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        connect(eMemo[size_t(m)], &QLineEdit::textChanged, this, [this, m](const QString &text) {
            // The memo edits take the characters of the job name.
            QString &memo = s_.editor.memo[size_t(m)];
            // Filtered with the job-name rule and cut to 30 characters, then written back only
            // when different, which ends the textChanged recursion.
            memo = RecipeInput::FilterJobText(text).left(30);
            if (eMemo[size_t(m)]->text() != memo)
                eMemo[size_t(m)]->setText(memo);
        });
    // Length validation runs when either the job name or the length field finishes editing, since
    // each can affect whether the other is valid.
    connect(eJob, &QLineEdit::editingFinished, this, [this] { s_.editor.ValidateLength(); });
    connect(eLength, &QLineEdit::editingFinished, this, [this] { s_.editor.ValidateLength(); });
    connect(&s_.editor, &RecipeEditor::focusJob, eJob, qOverload<>(&QWidget::setFocus));
    connect(&s_.editor, &RecipeEditor::focusLength, eLength, qOverload<>(&QWidget::setFocus));
    connect(CheckCMYK, &QCheckBox::toggled, this, [this](bool on) { s_.editor.cmyk = on; });
    connect(cbPaper, qOverload<int>(&QComboBox::activated), &s_.editor, &RecipeEditor::ChoosePaper);
    connect(cbPreAlarm, qOverload<int>(&QComboBox::activated), &s_.editor, &RecipeEditor::ChoosePrealarm);
    connect(cbAlarm, qOverload<int>(&QComboBox::activated), &s_.editor, &RecipeEditor::ChooseAlarm);
    // The touch arrows step whichever list has focus: the paper list, else the alarm list, and the
    // pre-alarm list whenever neither has focus.
    auto step = [this](int delta) {
        if (cbPaper->hasFocus())
            s_.editor.StepList(RecipeEditor::ListId::Paper, delta);
        else if (cbAlarm->hasFocus())
            s_.editor.StepList(RecipeEditor::ListId::Alarm, delta);
        else
            s_.editor.StepList(RecipeEditor::ListId::Prealarm, delta);
    };
    // Without NoFocus, pressing an arrow would take focus from the combo box and step would always
    // fall through to the pre-alarm list.
    btnUpSet->setFocusPolicy(Qt::NoFocus);
    btnDownSet->setFocusPolicy(Qt::NoFocus);
    // Up steps by -1 (previous entry), down by +1 (next entry).
    connect(btnUpSet, &QToolButton::clicked, this, [step] { step(-1); });
    connect(btnDownSet, &QToolButton::clicked, this, [step] { step(+1); });
    // Each keystroke in the search field runs the grid query again with the new filter.
    connect(eFilter, &QLineEdit::textChanged, this, &TFrmRecipe::refreshGrid);
    // With no current row, row() is -1, so Up selects row 0; otherwise it moves up one row and
    // stops at the first.
    connect(btnUp, &QToolButton::clicked, this,
        [this] { sgRecipe->selectRow(std::max(0, sgRecipe->currentIndex().row() - 1)); });
    connect(btnDown, &QToolButton::clicked, this, [this] {
        // Down moves one row and stops at the last row; with no current row it selects row 0.
        sgRecipe->selectRow(std::min(gridModel_->rowCount() - 1, sgRecipe->currentIndex().row() + 1));
    });
    connect(btnSelect, &QPushButton::clicked, this, [this] {
        // Nothing happens without a current row.
        const int row = sgRecipe->currentIndex().row();
        if (row < 0)
            return;
        QSqlQuery q(s_.db);
        // Column 0 of the grid holds the job number Nr, which is bound here to fetch the full
        // record from the editor's grid table; the template is set only when a matching row
        // exists.
        q.prepare(QStringLiteral("select * from ") + s_.editor.gridTable() + QStringLiteral(" where Nr = ?"));
        q.addBindValue(gridModel_->index(row, 0).data());
        if (q.exec() && q.next())
            s_.editor.SetTemplate(q.record());
    });
    // The grid is refreshed only when Database() returns 0.
    connect(btnDatabase, &QPushButton::clicked, this, [this] {
        // The job list may have marked, unmarked or deleted jobs.
        if (s_.editor.Database() == 0)
            refreshGrid();
    });
    connect(ImgLogo, &QPushButton::clicked, this, [this] {
        s_.editor.Logo();
        showState();
    });
    connect(btnFullScan, &QPushButton::clicked, this, [this] {
        extraPanel_->hide();
        s_.editor.FullScan();
    });
    connect(importList_, &QListWidget::currentRowChanged, this, &TFrmRecipe::chooseImport);
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        // checkNotBusy returns a message number, non-zero when the editor is busy, and refuse
        // shows it; only 0 opens the import panel.
        if (const int busy = s_.editor.checkNotBusy())
            refuse(busy);
        else {
            fillImportList();
            importPanel_->show();
        }
    });
    connect(btnExportReferences, &QPushButton::clicked, this, [this] { exchange_.exportReferences(); });
    connect(btnImportReferences, &QPushButton::clicked, this, [this] {
        // A running scan learns references of its own.
        if (const int busy = s_.editor.checkNotBusy())
            refuse(busy);
        else if (exchange_.importReferences())
            showState();
    });
    // The field texts are copied into the editor before New runs, and the job text's pixel width
    // in the dialog font is passed along with them.
    connect(btnNew, &QPushButton::clicked, this, [this] {
        s_.editor.jobText = eJob->text();
        s_.editor.lengthText = eLength->text();
        s_.editor.New(fontMetrics().horizontalAdvance(eJob->text()));
    });
    connect(btnRecipeExit, &QPushButton::clicked, &s_.editor, &RecipeEditor::Close);
}

// Lists the strip folder afresh each time the panel opens, empties the buffer and blanks the
// preview, so no earlier file's data carries over.
void TFrmRecipe::fillImportList()
{
    importList_->clear();
    importList_->addItems(import_.listFolder(s_.stripFolder));
    StripFileImport::reset(buffer_);
    importPreview_->setPixmap(QPixmap());
}

// The buffer is reset before each load. A negative row (an emptied list) or no strip tables leaves
// it empty.
void TFrmRecipe::chooseImport(int row)
{
    StripFileImport::reset(buffer_);
    if (row < 0 || !s_.strips)
        return;
    const StripFileImport::LoadStatus status
        = import_.load(s_.stripFolder, importList_->item(row)->text(), *s_.strips, buffer_);
    // An unknown strip shows message 269 and a refused reference shows the buffer's own refusal
    // text; the preview is still drawn afterwards from whatever the buffer then holds.
    if (status == StripFileImport::LoadStatus::StripUnknown)
        s_.messages.show(269);
    else if (status == StripFileImport::LoadStatus::BadReference)
        s_.messages.showText(buffer_.refusal);
    QPixmap preview(65, 560);
    preview.fill(Qt::white);
    QPainter p(&preview);
    // The box count is fieldCount clamped to 0..PatchSlots, and boxes are drawn only up to blocks.
    // For example fieldCount 12 and blocks 10 give ten boxes, each sized with the count 12.
    const int n = std::clamp(buffer_.fieldCount, 0, PatchSlots);
    for (int k = 1; k <= n && k <= buffer_.blocks; ++k) {
        const StripFileImport::Entry &e = buffer_.entries[size_t(k - 1)];
        const G::Box b = G::PreviewBox(k, n);
        // One pixel is taken off each box's height, so neighbouring boxes stay apart.
        const QRect box(0, b.top, 64, b.bottom - b.top - 1);
        // The entry colour holds red in its low byte, green in the next byte and blue in the byte
        // above.
        p.fillRect(box, QColor(e.colour & 0xFF, (e.colour >> 8) & 0xFF, (e.colour >> 16) & 0xFF));
        // Every box except the entry's solid field is hatched over its colour.
        if (e.solidField != k)
            p.fillRect(box, QBrush(Qt::black, Qt::BDiagPattern));
        p.setPen(Qt::black);
        p.drawRect(box);
    }
    p.end();
    importPreview_->setPixmap(preview);
}

// pasting_ is cleared first, so paste mode ends even when the paste is refused below.
void TFrmRecipe::paste(int head)
{
    pasting_ = false;
    unsetCursor();
    int position = 0;
    // Looks for the strip table position whose strip number matches the buffer; if several match,
    // the last one wins. A buffer strip number of 0 or less skips the search, leaving position 0.
    for (int p = 1; p <= s_.tables.stripCount() && buffer_.stripNumber > 0; ++p)
        if (s_.tables.strip(p)->stripNo == buffer_.stripNumber)
            position = p;
    if (position == 0) {
        s_.messages.show(269);
        return;
    }
    const TStrip *strip = s_.tables.strip(position);
    // The trigger count is the number of non-zero entries in the strip's trigger numbers.
    int triggers = 0;
    if (strip)
        for (int t : strip->triggerNo)
            triggers += t != 0 ? 1 : 0;
    // Paste gets the head, the table position, the trigger count and the scan's field count for
    // that head and position; a refusal shows the same message as an unknown strip.
    if (!StripFileImport::Paste(
            buffer_, s_.job, head, position, triggers, s_.scan.FieldCount(head, position))) {
        s_.messages.show(269);
        return;
    }
    // After a paste the strip name is set straight into the label, without the point-size fitting
    // used for stripLabelChanged.
    stripLabels_[size_t(head - 1)]->setText(buffer_.stripName);
    s_.editor.StripPasted(head, position, buffer_.cmyk);
    pictures_[size_t(head - 1)]->update();
}

// Gathers the editor and scan state for FieldInformation, which decides whether the information
// window keeps its content, hides, or shows a new field.
void TFrmRecipe::hoverField(int head, int imageY)
{
    if (head < 1 || head > HeadPositions)
        return;
    StripPictureView *picture = pictures_[size_t(head - 1)];
    const FieldEditorOpener *editor = s_.editor.openers.fieldEditor;
    FieldInformation::Situation situation;
    situation.fieldEditorShown = editor && editor->fieldEditorShown();
    situation.waitingForSolidField = editor && editor->waitingForSolidField();
    situation.scrolling = picture->dragging();
    situation.scanRunning = s_.scan.scanning();
    situation.hasStrip = s_.editor.headHasStrip(head);
    const int imageHeight = G::ImageHeight(s_.minlength);
    // r is the pixel height of one field; the field index times r, measured up from the bottom of
    // the image, gives the field's position.
    const double r = G::FieldHeight(picture->fieldCount(), s_.minlength);
    switch (fieldInformation_.hover(head, imageY, imageHeight, r, situation)) {
    case FieldInformation::Action::Keep:
        return;
    case FieldInformation::Action::Hide:
        fieldInfoWindow_->hide();
        return;
    case FieldInformation::Action::Show:
        break;
    }
    const FieldInfoContent &content = fieldInformation_.content();
    fieldInfoWindow_->showContent(content);
    // 10 pixels right of the picture, level with the field.
    const QPoint topLeft = picture->mapTo(this, QPoint(0, 0));
    // The field is measured upward from the image bottom. For example imageTop 0, imageHeight 480,
    // field 3 and r 20 give 480 - 60 = 420.
    const int fieldTop = picture->imageTop() + imageHeight - int(std::lround(content.field * r));
    // The window's top is clamped so that its whole height stays inside the dialog.
    const int y = std::clamp(topLeft.y() + fieldTop, 0, height() - TFrmFieldInfo::Height);
    fieldInfoWindow_->move(topLeft.x() + G::PictureWidth + 10, y);
    fieldInfoWindow_->show();
    fieldInfoWindow_->raise();
}

// A mouse move on the strip panel itself, outside any picture, lets FieldInformation decide
// whether the window must close; the event is still passed on.
bool TFrmRecipe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stripesPanel_ && event->type() == QEvent::MouseMove
        && fieldInformation_.leavePictures() == FieldInformation::Action::Hide)
        fieldInfoWindow_->hide();
    return QDialog::eventFilter(watched, event);
}

// Returns an empty string when the dialog is cancelled. A name without a suffix gets the extension
// of the chosen filter, so "refs" saved as a CSV table becomes "refs.csv" and anything else gets
// ".cxf".
QString TFrmRecipe::ReferenceFileDialogs::exportPath()
{
    QString filter;
    const QString cxf = tr("CxF3 colour exchange (*.cxf)"), csv = tr("CSV table (*.csv)");
    QString path = QFileDialog::getSaveFileName(
        parent_, tr("Export references"), QString(), cxf + QStringLiteral(";;") + csv, &filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".cxf");
    return path;
}

QString TFrmRecipe::ReferenceFileDialogs::importPath()
{
    return QFileDialog::getOpenFileName(parent_, tr("Import references"), QString(),
        tr("CxF3 colour exchange (*.cxf);;CSV table (*.csv);;All files (*)"));
}

// Message 0 means there is nothing to refuse, so nothing is shown.
void TFrmRecipe::refuse(int message)
{
    if (message)
        s_.messages.show(message);
}

// gridStatement builds the SQL from the filter text and fills values, which are bound in the same
// order as the placeholders.
void TFrmRecipe::refreshGrid()
{
    QStringList values;
    const QString sql = s_.editor.gridStatement(eFilter->text(), values);
    QSqlQuery q(s_.db);
    q.prepare(sql);
    for (const QString &v : values)
        q.addBindValue(v);
    // The result of exec is not checked; the model takes the query as it is.
    q.exec();
    gridModel_->setQuery(std::move(q));
    // The four titles are set again after each new query and translated as they are set.
    const char *titles[] = { "No.", "Selected Job", "Date", "Time" };
    for (int c = 0; c < 4; ++c)
        gridModel_->setHeaderData(c, Qt::Horizontal, tr(titles[c]));
}

// A button whose screen is not in the program is disabled and says why, to the pointer and to
// assistive technology.
void TFrmRecipe::offerScreen(QAbstractButton *button, bool available, const QString &screen)
{
    // When nothing changes, the early return below leaves the tooltip alone.
    button->setEnabled(available);
    const QString description
        = available ? QString() : tr("Not available: %1 is not part of this program yet.").arg(screen);
    const QString previous = button->accessibleDescription();
    if (previous == description)
        return;
    // An explanation replaces the tooltip. When the button becomes available again, the tooltip is
    // cleared only if it still holds the old explanation, so a tooltip set elsewhere survives.
    if (!description.isEmpty())
        button->setToolTip(description);
    else if (button->toolTip() == previous)
        button->setToolTip(QString());
    button->setAccessibleDescription(description);
}

// Redraws the whole screen from the editor. It is called after prepare, on every changed signal
// and after Logo and a references import.
void TFrmRecipe::showState()
{
    const RecipeOpeners &openers = s_.editor.openers;
    offerScreen(btnDatabase, openers.jobList, tr("the job list"));
    offerScreen(btnFullScan, fullScanOffered_ && openers.fullScan, tr("the full scan"));
    for (QAbstractButton *button : stripButtons_)
        offerScreen(button, openers.stripSettings, tr("the strip settings"));
    const int heads = s_.editor.config.headCount;
    // PanelPlaces gives a left x for each configured head; it is read only for heads up to
    // headCount.
    const std::vector<int> places = G::PanelPlaces(heads);
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = size_t(h - 1);
        const bool shown = h <= heads;
        for (QWidget *w : std::initializer_list<QWidget *> { pictures_[i], headLetters_[i], stripLabels_[i],
                 equalLabels_[i], stripButtons_[i], arrowsUp_[i], arrowsDown_[i] })
            w->setVisible(shown);
        // The OK mark is not in the visibility list above, since okMarkChanged shows it; hidden
        // heads must hide it here.
        if (!shown) {
            okMarks_[i]->hide();
            continue;
        }
        // All widgets of a head are placed relative to its picture's left edge: the labels 20
        // pixels to its left, the arrows above and below it.
        const int left = places[i];
        pictures_[i]->move(left, 60);
        arrowsUp_[i]->setGeometry(left, 30, G::PictureWidth, 26);
        arrowsDown_[i]->setGeometry(left, 550, G::PictureWidth, 26);
        stripLabels_[i]->setGeometry(left - 20, 580, G::PictureWidth + 40, 22);
        headLetters_[i]->setGeometry(left - 20, 8, 20, 20);
        equalLabels_[i]->setGeometry(left - 20, 610, 40, 20);
        okMarks_[i]->setGeometry(left - 20, 640, 40, 20);
        stripButtons_[i]->setGeometry(left - 17, 665, 40, 24);
        pictures_[i]->update();
    }
    // The "Equal Strip" caption is shown only when more than one head is configured.
    equalCaption_->setVisible(heads > 1);
    updateArrows();
    // The fields are written only when they differ from the editor, so no needless textChanged
    // goes back through the editor.
    if (eJob->text() != s_.editor.jobText)
        eJob->setText(s_.editor.jobText);
    if (eLength->text() != s_.editor.lengthText)
        eLength->setText(s_.editor.lengthText);
    const QString highlight
        = s_.editor.jobFieldsLocked ? QStringLiteral("background: rgb(255, 168, 21)") : QString();
    eJob->setStyleSheet(highlight);
    eLength->setStyleSheet(highlight);
    CheckCMYK->setChecked(s_.editor.cmyk);
    // The paper list is rebuilt only when the number of names changes; otherwise only the current
    // index is set.
    if (cbPaper->count() != s_.editor.paperNames().size()) {
        cbPaper->clear();
        cbPaper->addItems(s_.editor.paperNames());
    }
    cbPaper->setCurrentIndex(s_.editor.paperIndex());
    cbPreAlarm->setCurrentIndex(s_.editor.prealarmIndex());
    cbAlarm->setCurrentIndex(s_.editor.alarmIndex());
    // Setting a memo fires textChanged, which filters it again into the editor.
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        eMemo[size_t(m)]->setText(s_.editor.memo[size_t(m)]);
    const bool touch = s_.editor.config.touchScreen;
    // The list-step arrows appear only on touch screens.
    btnUpSet->setVisible(touch);
    btnDownSet->setVisible(touch);
}

void TFrmRecipe::updateArrows()
{
    // A picture that can scroll shows its arrows, and "Edit" then lets the operator switch between
    // editing fields and dragging the pictures; without any, clicks edit.
    bool anyArrow = false;
    // The arrows of each head come from the picture's position against its drawn and image
    // heights, and hidden heads show no arrows.
    for (int h = 1; h <= HeadPositions; ++h) {
        const size_t i = size_t(h - 1);
        StripPictureView *picture = pictures_[i];
        const bool shown = h <= s_.editor.config.headCount;
        const G::Arrows arrows
            = G::ArrowsFor(picture->imageTop(), G::DrawnHeight(picture->fieldCount(), picture->minlength()),
                G::ImageHeight(picture->minlength()));
        arrowsUp_[i]->setVisible(shown && arrows.up);
        arrowsDown_[i]->setVisible(shown && arrows.down);
        anyArrow = anyArrow || (shown && (arrows.up || arrows.down));
    }
    btnEdit->setVisible(anyArrow);
    // With no scrollable picture there is nothing to drag, so edit mode is forced on.
    if (!anyArrow)
        s_.editor.editMode = true;
    for (StripPictureView *picture : pictures_)
        picture->editMode = s_.editor.editMode || pasting_;
    btnEdit->setStyleSheet(s_.editor.editMode ? QStringLiteral("background: lime") : QString());
}

// Must run before each showing. It clears accepted_ and any hover state, lets the editor load its
// state, and only then fills the grid and redraws from that state.
void TFrmRecipe::prepare(bool openedByBack)
{
    accepted_ = false;
    fieldInformation_.leavePictures();
    fieldInfoWindow_->hide();
    s_.editor.openedByBack = openedByBack;
    s_.editor.Show(s_.settings);
    refreshGrid();
    showState();
}

// exec() blocks until done(), so the return value is the accepted_ set by the closeRequested
// handler.
bool TFrmRecipe::open(bool openedByBack)
{
    prepare(openedByBack);
    showFullScreen();
    exec();
    return accepted_;
}

// Escape and the window close go through the editor's Close first. If that already ended the
// dialog through closeRequested, the dialog is no longer visible and the base reject is skipped;
// otherwise it is rejected directly.
void TFrmRecipe::reject()
{
    // "Close" ends the modal showing through closeRequested.
    s_.editor.Close();
    if (isVisible())
        QDialog::reject();
}

// Settings are stored on every close event as well, independent of the closeRequested path.
void TFrmRecipe::closeEvent(QCloseEvent *event)
{
    s_.editor.StoreSettings(s_.settings);
    QDialog::closeEvent(event);
}

} // namespace tintor
