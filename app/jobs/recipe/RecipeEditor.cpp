/*
 * Holds the recipe editor's state and carries out its buttons against the job recipe, the paper
 * table, the reference scan and the console. The paper list drives the tolerances: RefreshPapers
 * reloads the rows, and applyPaper maps a row's warning and alarm to list indexes and writes them
 * into the fields. Pre-alarm and alarm choices go through applyTolerances, which keeps pre-alarm
 * below alarm. SetTemplate or a scan fills the job, and New checks the inputs in a fixed order
 * before AcceptJob hands the job to the console. Most actions are refused with 12 while a scan or
 * test runs.
 */
#include "RecipeEditor.h"

#include "JobAcceptance.h"
#include "JobRecord.h"
#include "ReferenceScan.h"
#include "Settings.h"
#include "StripFields.h"

#include <QVariant>
#include <algorithm>

namespace tintor
{

RecipeEditor::RecipeEditor(JobRecipe &job, JobRecord &record, PaperTable &papers, ReferenceScan &scan,
    RecipeMessages &messages, RecipeConsole &console, QObject *parent)
    : QObject(parent)
    , job_(job)
    , record_(record)
    , papers_(papers)
    , scan_(scan)
    , messages_(messages)
    , console_(console)
{
    // Each time the scan unlocks the job fields, the editor drops its template state and a name a
    // template filled in.
    connect(&scan_, &ReferenceScan::jobFieldsUnlocked, this, &RecipeEditor::UnlockJobFields);
}

void RecipeEditor::UnlockJobFields()
{
    // After a template, or with a negative index, the paper selection restarts at 0; otherwise the
    // chosen paper stays.
    if (templateLoaded || paperIndex_ < 0)
        paperIndex_ = 0;
    templateLoaded = false;
    scan_.templateLoaded = false;
    // Only a name set by a template is cleared; a name typed with the fields unlocked stays.
    if (jobFieldsLocked)
        jobText.clear();
    jobFieldsLocked = false;
    emit changed();
}

void RecipeEditor::Show(Settings &settings)
{
    editMode = true;
    if (scan_.testing())
        scan_.EndTest();
    // Opened by Back, the previous values remain. Otherwise the scan's default tolerances come
    // from the current lists, and the CMYK box, length and paper come from the settings.
    if (!openedByBack) {
        scan_.defaultPrealarm = prealarm();
        scan_.defaultAlarm = alarm();
        scan_.ResetRecipe();
        cmyk = settings.text(QStringLiteral("Cmyk")) == QLatin1String("1");
        const QString stored = settings.text(QStringLiteral("eLength"));
        const QString unitText = settings.text(QStringLiteral("eLengthUnit"));
        bool ok = false;
        int storedUnit = unitText.toInt(&ok);
        // With no readable stored unit, the unit is guessed from the length text, which is then
        // converted to the configured unit and filtered.
        if (!ok)
            storedUnit = RecipeInput::GuessLengthUnit(stored);
        const int unit = config.inchUnit ? 1 : 0;
        lengthText = RecipeInput::ConvertLengthText(stored, storedUnit, unit, locale);
        lengthText = RecipeInput::FilterLengthText(lengthText, config.inchUnit, locale);
        int paper = settings.number(QStringLiteral("Paper"), 0);
        // A stored paper index outside 0..3 falls back to 0; RefreshPapers then bounds it by the
        // real list.
        if (paper > 3 || paper < 0)
            paper = 0;
        paperIndex_ = paper;
        RefreshPapers();
    }
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        if (config.memoVisible[m] && !jobFieldsLocked)
            memo[m].clear();
    emit changed();
}

void RecipeEditor::StoreSettings(Settings &settings) const
{
    settings.setText(QStringLiteral("cmyk"), cmyk ? QStringLiteral("1") : QStringLiteral("0"));
    settings.setText(QStringLiteral("eLength"), lengthText);
    settings.setText(QStringLiteral("eLengthUnit"), QString::number(config.inchUnit ? 1 : 0));
}

void RecipeEditor::RefreshPapers()
{
    // The chosen paper is remembered by name, and both tolerance indexes are saved, because
    // applyPaper overwrites them.
    const QString previous
        = paperIndex_ >= 0 && paperIndex_ < paperNames_.size() ? paperNames_.at(paperIndex_) : QString();
    const int keepPre = prealarmIndex_;
    const int keepAlarm = alarmIndex_;
    papers_.ensureDefault();
    paperRows_ = papers_.rows();
    paperNames_.clear();
    for (const PaperTable::Row &r : paperRows_)
        paperNames_ << r.name;
    // For example, "Coated" was at 2 and is now at 1: the index becomes 1 and the operator's
    // tolerances are put back. If it was removed, indexOf gives -1, the index falls to 0, and that
    // paper's own tolerances stay. With no previous name, the old index is kept while in range.
    int index = previous.isEmpty() ? paperIndex_ : int(paperNames_.indexOf(previous));
    const bool found = !previous.isEmpty() && index >= 0;
    if (index < 0 || index >= paperNames_.size())
        index = 0;
    paperIndex_ = index;
    applyPaper();
    if (found)
        setTolerances(keepPre, keepAlarm);
    emit changed();
}

void RecipeEditor::applyPaper()
{
    // The configured heads' fields are zeroed first, so with no valid row they stay at 0.
    for (int h = 1; h <= config.headCount; ++h)
        for (JobRecipe::Field &f : job_.head(h).fields) {
            f.prealarm = 0;
            f.alarm = 0;
        }
    if (paperIndex_ < 0 || paperIndex_ >= int(paperRows_.size()))
        return;
    const PaperTable::Row &row = paperRows_[size_t(paperIndex_)];
    // Lists count down from 14 and 15. Warning 3 gives index 11 ("3") and alarm 5 gives index 10
    // ("5"); values beyond the lists are clamped to the ends.
    prealarmIndex_ = std::clamp(14 - row.warning, 0, PrealarmEntries - 1);
    alarmIndex_ = std::clamp(15 - row.alarm, 0, AlarmEntries - 1);
    for (JobRecipe::Head &head : job_.heads)
        for (JobRecipe::Field &f : head.fields) {
            f.prealarm = uint8_t(prealarm());
            f.alarm = uint8_t(alarm());
        }
}

void RecipeEditor::ChoosePaper(int index)
{
    if (index < 0 || index >= paperNames_.size())
        return;
    paperIndex_ = index;
    applyPaper();
    emit changed();
}

void RecipeEditor::applyTolerances()
{
    // Example: alarm index 10 (5) and pre-alarm index 9 (5). Message 98 is shown unless a box is
    // already up, the pre-alarm index becomes 10, and its value 4 is alarm - 1, since the lists
    // are offset by one.
    if (prealarm() >= alarm()) {
        if (!messages_.showing())
            messages_.show(98);
        prealarmIndex_ = alarmIndex_;
    }
    for (int h = 1; h <= config.headCount; ++h)
        for (JobRecipe::Field &f : job_.head(h).fields) {
            f.prealarm = uint8_t(prealarm());
            f.alarm = uint8_t(alarm());
        }
    // The scan's default tolerances are kept equal to the list values.
    scan_.defaultPrealarm = prealarm();
    scan_.defaultAlarm = alarm();
    emit changed();
}

void RecipeEditor::ChoosePrealarm(int index)
{
    prealarmIndex_ = std::clamp(index, 0, PrealarmEntries - 1);
    applyTolerances();
}

void RecipeEditor::ChooseAlarm(int index)
{
    alarmIndex_ = std::clamp(index, 0, AlarmEntries - 1);
    applyTolerances();
}

// This only clamps the indexes into range; the fields and scan defaults are left as they are.
void RecipeEditor::setTolerances(int prealarmIndex, int alarmIndex)
{
    prealarmIndex_ = std::clamp(prealarmIndex, 0, PrealarmEntries - 1);
    alarmIndex_ = std::clamp(alarmIndex, 0, AlarmEntries - 1);
    emit changed();
}

void RecipeEditor::StepList(ListId list, int delta)
{
    switch (list) {
    case ListId::Paper:
        // Only the selection moves; the paper's tolerances are applied by a real choice.
        paperIndex_ = std::clamp(paperIndex_ + delta, 0, std::max(0, int(paperNames_.size()) - 1));
        emit changed();
        break;
    case ListId::Prealarm:
        // Unlike a paper step, a pre-alarm or alarm step is a real choice and goes through
        // applyTolerances.
        ChoosePrealarm(std::clamp(prealarmIndex_ + delta, 0, PrealarmEntries - 1));
        break;
    case ListId::Alarm:
        ChooseAlarm(std::clamp(alarmIndex_ + delta, 0, AlarmEntries - 1));
        break;
    }
}

bool RecipeEditor::ValidateLength()
{
    // On refusal the text is emptied and focus returns to the length field. New, Scan, Test and
    // Rescan all call this first.
    const RecipeInput::LengthCheck check = RecipeInput::CheckLength(lengthText, config.inchUnit, locale);
    if (check.valid)
        return true;
    messages_.log(check.loggedMessage);
    messages_.show(check.shownMessage);
    lengthText.clear();
    emit focusLength();
    emit changed();
    return false;
}

QString RecipeEditor::gridStatement(const QString &filter, QStringList &values) const
{
    const RecipeInput::GridFilter f = RecipeInput::MakeGridFilter(filter);
    // Only the filter's condition text joins the statement; its values come back separately for
    // binding. The table is FavJob in favourites mode and Job otherwise.
    QString sql = QStringLiteral("select Nr, Job, Startdate, Starttime from ") + gridTable();
    values = f.boundValues();
    if (f.active)
        sql += QStringLiteral(" where ") + f.sqlCondition();
    sql += QStringLiteral(" order by Nr");
    return sql;
}

int RecipeEditor::checkNotBusy() const
{
    // 12 is the refusal message while a scan or test runs, 0 otherwise.
    return scan_.scanning() || scan_.testing() ? 12 : 0;
}

int RecipeEditor::SetTemplate(const QSqlRecord &row)
{
    if (const int busy = checkNotBusy()) {
        messages_.show(busy);
        return busy;
    }
    // An empty row does nothing and is not a refusal.
    if (row.isEmpty())
        return 0;
    // The flag and name are set before loading; on failure only the flags are reset, and the
    // scan's flag is set only after success.
    templateLoaded = true;
    jobText = row.value(QStringLiteral("Job")).toString();
    if (!RecipeTemplate::Load(record_, row, job_)) {
        templateLoaded = false;
        scan_.templateLoaded = false;
        emit changed();
        return 0;
    }
    scan_.templateLoaded = true;
    jobFieldsLocked = true;
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        if (config.memoVisible[m])
            memo[m] = job_.memo[m];
    cmyk = job_.cmyk;
    // The template's length, paper and default tolerances are shown, and New takes them over; its
    // fields keep their own tolerances.
    if (job_.paperLength > 0)
        lengthText = PaperLengthText(job_.paperLength, config.inchUnit, locale);
    // The paper is taken only when its name is in the current list; otherwise the selection stays.
    if (const int paper = int(paperNames_.indexOf(job_.paper)); paper >= 0)
        paperIndex_ = paper;
    // Stored defaults map back to list positions, for example prealarmStd 3 to 11 and alarmStd 5
    // to 10. If either is outside its list, both current choices stay.
    const int storedPrealarm = 14 - job_.prealarmStd;
    const int storedAlarm = 15 - job_.alarmStd;
    if (storedPrealarm >= 0 && storedPrealarm < PrealarmEntries && storedAlarm >= 0
        && storedAlarm < AlarmEntries)
        setTolerances(storedPrealarm, storedAlarm);
    emit changed();
    return 0;
}

int RecipeEditor::New(int labelTextWidth)
{
    auto refuse = [this](int message) {
        messages_.show(message);
        return message;
    };
    // The first failing check decides the message: busy 12, length 110 (already shown by
    // ValidateLength), duplicate name 198 with focus on the name, empty name 11, empty or zero
    // length 14, pre-alarm not below alarm 98, no scanned strip 13.
    if (const int busy = checkNotBusy())
        return refuse(busy);
    if (!ValidateLength())
        return 110;
    if (record_.NameExists(jobText)) {
        messages_.show(198);
        emit focusJob();
        return 198;
    }
    scan_.HideOkMarks();
    if (jobText.isEmpty())
        return refuse(11);
    if (lengthText.isEmpty() || lengthText == QLatin1String("0"))
        return refuse(14);
    const RecipeInput::LengthCheck length = RecipeInput::CheckLength(lengthText, config.inchUnit, locale);
    // A length that converts to 0 tenths of a millimetre is refused with 14 as well.
    if (length.tenthMm == 0)
        return refuse(14);
    if (prealarm() >= alarm())
        return refuse(98);
    // Without a template, each head's strip comes from the scan, and at least one head must have
    // one; a template keeps its stored strips.
    if (!templateLoaded) {
        bool anyScanned = false;
        for (int h = 1; h <= HeadPositions; ++h)
            anyScanned = anyScanned || scan_.run(h).scannedStrip != 0;
        if (!anyScanned)
            return refuse(13);
        for (int h = 1; h <= HeadPositions; ++h)
            job_.head(h).strip = scan_.run(h).scannedStrip;
    }
    AcceptedJob accepted;
    accepted.name = jobText;
    accepted.tenthMm = length.tenthMm;
    accepted.cmyk = cmyk;
    accepted.paper
        = paperIndex_ >= 0 && paperIndex_ < paperNames_.size() ? paperNames_.at(paperIndex_) : QString();
    accepted.prealarm = prealarm();
    accepted.alarm = alarm();
    // The paper's averaging is passed only for a valid index; otherwise 0 lets AcceptJob keep the
    // job's own.
    if (paperIndex_ >= 0 && paperIndex_ < int(paperRows_.size()))
        accepted.average = paperRows_[size_t(paperIndex_)].average;
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        if (config.memoVisible[m])
            accepted.memo[size_t(m)] = memo[m];
    accepted.templateLoaded = templateLoaded;
    accepted.openedByBack = openedByBack;
    accepted.headCount = config.headCount;
    // A label text LabelWidthLimit or wider is shown at 13 points, otherwise at 20.
    accepted.labelPoints = labelTextWidth >= LabelWidthLimit ? 13 : 20;
    AcceptJob(job_, accepted, console_);
    emit closeRequested(true);
    return 0;
}

int RecipeEditor::Scan()
{
    // The length is checked and handed over only when a scan starts; while one runs, scan_.Scan()
    // is called directly.
    if (!scan_.scanning()) {
        if (!ValidateLength())
            return 110;
        scan_.repeatLength = RecipeInput::CheckLength(lengthText, config.inchUnit, locale).tenthMm;
        // The reference measuring chooses the filters by the "CMYK" box.
        job_.cmyk = cmyk;
    }
    const int refused = scan_.Scan();
    if (refused)
        messages_.show(refused);
    return refused;
}

int RecipeEditor::Test()
{
    // The length is checked only when neither a test nor a scan is running.
    if (!scan_.testing() && !scan_.scanning()) {
        if (!ValidateLength())
            return 110;
        scan_.repeatLength = RecipeInput::CheckLength(lengthText, config.inchUnit, locale).tenthMm;
    }
    const int refused = scan_.Test();
    if (refused)
        messages_.show(refused);
    return refused;
}

int RecipeEditor::Rescan(int h)
{
    if (!ValidateLength())
        return 110;
    // Rescan always checks the length and hands it to the scan, whatever runs.
    scan_.repeatLength = RecipeInput::CheckLength(lengthText, config.inchUnit, locale).tenthMm;
    const int refused = scan_.Rescan(h);
    if (refused)
        messages_.show(refused);
    return refused;
}

void RecipeEditor::Logo()
{
    // Without a configuration opener nothing happens, and the paper list is not read again.
    if (!openers.configuration)
        return;
    openers.configuration->openConfigurationAfterLogin();
    // The paper list is read again after the configuration screen, keeping the chosen paper by
    // name.
    RefreshPapers();
}

int RecipeEditor::Database()
{
    if (const int busy = checkNotBusy()) {
        messages_.show(busy);
        return busy;
    }
    if (openers.jobList)
        openers.jobList->openJobList();
    return 0;
}

void RecipeEditor::FullScan()
{
    if (openers.fullScan)
        openers.fullScan->openFullScan(cmyk);
}

int RecipeEditor::StripSettings(int h)
{
    // A head outside 1..HeadPositions is ignored without a message and returns 0.
    if (h < 1 || h > HeadPositions)
        return 0;
    if (const int busy = checkNotBusy()) {
        messages_.show(busy);
        return busy;
    }
    if (!openers.stripSettings)
        return 0;
    scan_.HideOkMarks();
    openers.stripSettings->openStripSettings(h);
    emit changed();
    return 0;
}

bool RecipeEditor::headHasStrip(int h) const
{
    // A head counts when its job has a strip, or the scan found one or scanned one.
    return h >= 1 && h <= HeadPositions
        && (job_.head(h).strip != 0 || scan_.run(h).found || scan_.run(h).scannedStrip != 0);
}

bool RecipeEditor::FieldClicked(int h, int f)
{
    // Returns false without opening anything while scanning, for a head without a strip, or with
    // no field editor.
    if (scan_.scanning() || !headHasStrip(h) || !openers.fieldEditor)
        return false;
    openers.fieldEditor->openFieldEditor(h, f);
    return true;
}

void RecipeEditor::StripPasted(int h, int position, bool fileCmyk)
{
    // The pasted file's CMYK flag replaces the box's value.
    cmyk = fileCmyk;
    scan_.StripPasted(h, position);
    emit changed();
}

void RecipeEditor::Close()
{
    // Running scans and tests are ended before the timers stop and the console is reset. The label
    // is then cleared at 20 points, and the editor asks to close without a job.
    if (scan_.scanning())
        scan_.EndScan();
    if (scan_.testing())
        scan_.EndTest();
    // Nothing of the editor's runs may act after it is gone: no timer left to end a run later and
    // stop the heads of the console's next job.
    scan_.StopTimers();
    console_.stopAllHeads();
    console_.clearPanelSlots();
    console_.showRecipeLabel(QString(), 20);
    console_.enterNormalMode();
    emit closeRequested(false);
}

} // namespace tintor
