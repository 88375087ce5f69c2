/*
 * Holds the configuration screen's values, one QVariant per control of the table, and moves them
 * between the screen, the stored settings, a few files and the database. load() fills the values,
 * records a snapshot of the structural lists, and tells the screen through valuesReplaced. ok()
 * checks the substrate grid, then saves in numbered steps. It compares the values with the
 * snapshot to decide whether the console must be reset, then takes a new snapshot. Every settings
 * write goes through put/putEdit, which skip unchanged values and keep the first failure for one
 * report at the end of OK. The console and the other parts are reached only through optional
 * pointers, and a null pointer skips that side.
 */
#include "ConfigModel.h"

#include "EngineLimits.h"
#include "GeneralRoutines.h"
#include "LanguageTexts.h"
#include "LengthUnit.h"
#include "LogoPicture.h"
#include "MemoLabels.h"
#include "OperatorDialogs.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <vector>

namespace tintor
{

namespace
{

// The folder checker used when none is set. setFolderCheck(nullptr) returns to it.
const FolderCheck realFolders;

// Trims before converting. " 42 " gives 42, while "4.2", "", or a number outside int's range gives
// nullopt.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The rows a loop of the settings object takes.
bool storedAs(const ConfigControl &control, SettingStore store, ControlKind kind)
{
    return control.store == store && control.kind == kind;
}

// The numbers of the Miscellaneous page in the order OK checks them, the order of their messages.
std::vector<const ConfigControl *> miscellaneousNumbers()
{
    // Collects only the rows with a not-a-number message, that is, the Miscellaneous numbers.
    std::vector<const ConfigControl *> rows;
    for (const ConfigControl &control : configControls())
        if (control.notNumberMessage != 0)
            rows.push_back(&control);
    // The sort fixes the check order by message number: eUpdateInterval (253) first, then eMaxMemo
    // (254), on up to eMaxDevCount (261).
    std::ranges::sort(rows, {}, &ConfigControl::notNumberMessage);
    return rows;
}

// Any stored position outside the list becomes the first entry. For example, a direction of 5 with
// 2 entries gives 0.
int clampPosition(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

} // namespace

// Every control of the table gets a value of its kind up front. setValue ignores names that are
// not in values_, so only table controls can ever be set.
ConfigModel::ConfigModel(const ProgramContext &context, QObject *parent)
    : QObject(parent)
    , context_(context)
    , store_(context.settingsStore)
    , settings_(context.settingsStore)
    , folders_(&realFolders)
{
    for (const ConfigControl &control : configControls()) {
        switch (control.kind) {
        case ControlKind::Edit:
            values_.insert(s(control.name), QString());
            break;
        case ControlKind::Check:
            values_.insert(s(control.name), false);
            break;
        case ControlKind::List:
            values_.insert(s(control.name), 0);
            break;
        }
    }
}

ConfigModel::~ConfigModel() = default;

void ConfigModel::setConsole(ConsoleSettingsLink *console)
{
    console_ = console;
}

void ConfigModel::setEffects(ConfigEffects *effects)
{
    effects_ = effects;
}

void ConfigModel::setFolderCheck(const FolderCheck *check)
{
    folders_ = check ? check : &realFolders;
}

// A set programFolder_ overrides the program's own folder and always ends with a separator, so
// file names can be appended directly.
QString ConfigModel::programFolderPath() const
{
    return programFolder_.isEmpty() ? programFolder() : withTrailingSeparator(programFolder_);
}

int ConfigModel::position(const QString &control) const
{
    bool ok = false;
    // A value that is not a number, such as an edit text, gives -1, which the callers treat as out
    // of range.
    const int p = values_.value(control).toInt(&ok);
    return ok ? p : -1;
}

void ConfigModel::setValue(const QString &control, const QVariant &value)
{
    if (!values_.contains(control))
        return;
    values_.insert(control, value);
}

void ConfigModel::put(const QString &name, const QString &value)
{
    // Each write reaches the disk; an unchanged value is not written again.
    if (!settings_.contains(name) || settings_.text(name) != value)
        write(settings_.setText(name, value));
}

void ConfigModel::putFlag(const QString &name, bool on)
{
    put(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void ConfigModel::putEdit(const QString &control, const QString &value)
{
    // Writes when the edit-field key has no value under this name yet, even if the text equals the
    // default, or when the text differs from what is stored.
    if (!store_.read(RegRoot::LocalMachine, store_.editFieldKeyPath(), control).isValid()
        || settings_.editField(control) != value)
        write(settings_.setEditField(control, value));
}

QString ConfigModel::trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

void ConfigModel::write(const RegWriteResult &result)
{
    // Keeps only the first failure message. Later failures in the same OK are dropped, and ok()
    // clears the record at its start.
    if (!result && writeFailure_.isEmpty())
        writeFailure_ = result.message;
}

// --- Load ---------------------------------------------------------------------------------

void ConfigModel::load()
{
    Settings &st = settings_;
    // Counts are stored from 1 and positions start at 0, so 3 heads become position 2. This is not
    // clamped here; heads() falls back later.
    setValue(s("cbMk"), st.mkcount() - 1);
    setValue(s("cbV"), st.vcount() - 1);
    setValue(s("cbPressType"), clampPosition(st.presstype(), 2));
    setValue(s("cbDirection"), clampPosition(st.direction(), 2));
    setValue(s("cbSystem"), st.system());
    // One stored channel ticks exactly one of the three channel boxes.
    const Settings::PressChannel channel = st.printCon();
    setValue(s("CheckSerial"), channel == Settings::PressChannel::Serial);
    setValue(s("CheckEthernet"), channel == Settings::PressChannel::Ethernet);
    setValue(s("CheckOPC"), channel == Settings::PressChannel::Opc);
    setValue(s("cbComPort"), clampPosition(st.sysport(), 8));
    setValue(s("cbBaud"), clampPosition(st.sysbaud(), 6));
    // Loads the edit-field texts and the program-key flags from the table. The explicit lines that
    // follow override single rows, such as checkDensOnly.
    for (const ConfigControl &control : configControls()) {
        const QString name = QLatin1String(control.name);
        if (storedAs(control, SettingStore::EditField, ControlKind::Edit))
            setValue(name, st.editFieldOrDefault(name));
        else if (storedAs(control, SettingStore::ProgramKey, ControlKind::Check))
            setValue(name, st.flag(QLatin1String(control.key)));
    }
    // Densities only is always ticked after loading, whatever is stored.
    setValue(s("checkDensOnly"), true);
    setValue(s("rgSolid"), clampPosition(st.checksolid(), 2));
    setValue(s("CheckAnilox"), st.checkanilox());
    setValue(s("CheckCylinder"), st.checkcylinder());
    setValue(s("CheckVisc"), st.checkvisc());
    // A stored wave range of 30 becomes list position 3.
    setValue(s("cbWaveRange"), st.waverange() / 10);

    // The program-key numbers have their reading rules in Settings (a missing value is written back,
    // the keyboard's size is kept in its range).
    setValue(s("eMaxMemo"), QString::number(st.maxmemo()));
    setValue(s("eUpdateInterval"), QString::number(st.updatetimer()));
    setValue(s("eMinLength"), QString::number(st.minlength()));
    setValue(s("seKeybSize"), QString::number(st.keybsize()));
    setValue(s("cbShowStrips"), st.stripesShown());
    setValue(s("cbTouchScreen"), st.touchscreen());
    setValue(s("cbRawDensity"), st.absolute() == 1);

    setValue(s("eDBDirectory"), st.nexodata());
    setValue(s("eDbDataDir"), st.nexomeas());
    setValue(s("eDbStripDir"),
        st.nexostrip().isEmpty() ? programFolderPath() + QStringLiteral("Strip/") : st.nexostrip());
    // The measurement folder keeps the PDF and CSV exports.
    const QString measFolder = withTrailingSeparator(st.measFolder());
    // The export subfolders are created only when the measurement folder itself exists.
    if (QFileInfo(measFolder).isDir()) {
        QDir().mkpath(measFolder + QStringLiteral("PDF"));
        QDir().mkpath(measFolder + QStringLiteral("CSV"));
    }

    setValue(s("cbUpper"), st.upper());
    setValue(s("cbUnit"), clampPosition(st.unit(), 2));
    setValue(s("cbPreAlarm"), st.warning());
    setValue(s("cbDiffUnit"), clampPosition(st.diffUnit(), 2));
    setValue(s("cbAlarms"), st.alarmsPrinted());
    setValue(s("cbEvents"), st.eventsPrinted());
    setValue(s("cbSettings"), st.settingsPrinted());
    setValue(s("cbShowReport"), st.previewShown());
    // The Company setting names the header file. If it is missing or unreadable, the header is
    // empty; prepareShow may later replace an empty header with message 140.
    QString header;
    const QString company = st.company();
    if (!company.isEmpty()) {
        QFile file(company);
        if (file.open(QIODevice::ReadOnly))
            header = decodeFileText(file.readAll());
    }
    setValue(s("MemoPrint"), header);
    setValue(s("cbLang"), languagePosition(st.language()));
    setValue(s("rgJobSelection"), clampPosition(st.jobselection(), 2));
    logoPath_ = st.imglogo();

    // Memo labels, the substrate and error tables, and the head assignment are loaded after the
    // list values. Clearing structuralMark_ means only changes made after this load count as
    // structural.
    loadMemoLabels();
    loadPaperAndErrors();
    heads_ = HeadAssignment::LoadHeadAssignment();
    loadedHeads_ = heads_;
    structuralMark_ = false;

    // This snapshot is what structuralChange() and saveMain's language check compare against. ok()
    // refreshes it after saving.
    loaded_ = { position(s("cbMk")), position(s("cbV")), position(s("cbPressType")),
        position(s("cbDirection")), position(s("cbLang")), position(s("cbUnit")) };
    // The unit conversion in unitLeft() starts from the loaded unit.
    unitShown_ = loaded_.unit;
    applyAtOnce();
    emit valuesReplaced();
}

// Pushes the update interval and keyboard size, taken from the current values, to the console and
// the keyboard. It reads the texts, so a bad text takes its default.
void ConfigModel::applyAtOnce()
{
    if (console_)
        console_->applyUpdateInterval(updateInterval());
    if (effects_)
        effects_->resizeKeyboard(keyboardSize());
    emit valuesApplied();
}

void ConfigModel::loadMemoLabels()
{
    // Label.ini in the program folder holds five captions and flags. Index i fills eLabMemo(i+1)
    // and cbMemo(i+1).
    const MemoLabels labels = MemoLabels::load(programFolderPath() + QStringLiteral("Label.ini"));
    for (int i = 0; i < 5; ++i) {
        setValue(QStringLiteral("eLabMemo%1").arg(i + 1), labels.caption[static_cast<size_t>(i)]);
        setValue(QStringLiteral("cbMemo%1").arg(i + 1), labels.shown[static_cast<size_t>(i)]);
    }
}

void ConfigModel::saveMemoLabels()
{
    MemoLabels labels;
    for (int i = 0; i < 5; ++i) {
        labels.caption[static_cast<size_t>(i)] = text(QStringLiteral("eLabMemo%1").arg(i + 1));
        labels.shown[static_cast<size_t>(i)] = checked(QStringLiteral("cbMemo%1").arg(i + 1));
    }
    // A failed save is recorded like a settings write failure, so it is reported once at the end
    // of OK.
    if (!labels.save(programFolderPath() + QStringLiteral("Label.ini")))
        write(RegWriteResult::failure(QStringLiteral("Label.ini cannot be written")));
}

void ConfigModel::loadPaperAndErrors()
{
    paperUnreadable_ = false;
    // Without an open database, neither substrates nor errors are loaded, and paperUnreadable_
    // stays false.
    if (!db_.isValid() || !db_.isOpen())
        return;
    QString error;
    // A failed substrate load is logged with message 222 and its detail, and the substrate list is
    // not passed on. The error table is still reloaded.
    paperUnreadable_ = !paper_.load(db_, &error);
    if (paperUnreadable_)
        context_.logs.writeErrlog(context_.message(222) + QLatin1Char(' ') + error);
    else if (effects_)
        effects_->substratesChanged(paper_.paperNames());
    reloadErrors();
}

bool ConfigModel::reloadErrors()
{
    // If the table cannot be loaded, the console keeps its previous error list.
    if (!errors_.load(db_))
        return false;
    QList<ConsoleErrorText> texts;
    for (const ErrorRow &row : errors_.rows())
        texts.append({ row.comment, ErrorGrid::level(row.alarm) });
    if (console_)
        console_->setErrorTexts(texts);
    return true;
}

bool ConfigModel::deleteError(int nr)
{
    // The result of the removal is not checked. The return value reports only whether the table
    // could be reloaded afterwards.
    errors_.remove(db_, nr);
    return reloadErrors();
}

bool ConfigModel::addError(const QString &comment, const QString &alarm)
{
    // Row -1 together with the next free number stores a new entry.
    return storeError(-1, QString::number(errors_.nextNumber()), comment, alarm);
}

bool ConfigModel::storeError(int row, const QString &nr, const QString &comment, const QString &alarm)
{
    const ErrorGrid::Refusal refusal = errors_.store(db_, row, nr, comment, alarm);
    // A refusal shows its message number's text plus any detail. The reload brings the console
    // back to what the table holds.
    if (refusal) {
        QString message = context_.message(refusal.message);
        if (!refusal.detail.isEmpty())
            message += QLatin1Char(' ') + refusal.detail;
        context_.dialogs.error(message);
        reloadErrors();
        return false;
    }
    reloadErrors();
    return true;
}

// --- Show -----------------------------------------------------------------------------------

void ConfigModel::prepareShow()
{
    // The unit the screen shows is the starting point for the next unitLeft() conversion.
    unitShown_ = position(s("cbUnit"));
    if (!settings_.contains(QStringLiteral("Company")))
        setValue(s("MemoPrint"), context_.message(140));
    // Raw density is unticked and Absolute is stored as 0 on every show, whatever load() read.
    setValue(s("cbRawDensity"), false);
    put(s("Absolute"), QStringLiteral("0"));
    // With the OPC channel active and the press connected, the OPC server refreshes its data.
    if (effects_ && checked(s("CheckOPC")) && pressSystemConnected())
        effects_->sendPipeRefresh();
    // Cleared after the Absolute write, so the next OK reports only its own failures.
    writeFailure_.clear();
}

void ConfigModel::pressBoxClicked()
{
    if (effects_)
        effects_->sendPipeRefresh();
}

bool ConfigModel::unitsLocked() const
{
    // With no console linked, the unit lists are never locked.
    return console_ && console_->jobLoaded();
}

void ConfigModel::unitLeft()
{
    const int unit = position(s("cbUnit"));
    if (unit == unitShown_)
        return;
    // The recipe length is converted from the unit last shown to the new one. For example, going
    // from mm to inch converts the length text. A text that cannot be converted stays as it is,
    // but the label still shows the new unit.
    if (effects_ && effects_->recipeShown()) {
        const std::optional<QString> converted
            = convertPaperLength(effects_->recipePaperLength(), LengthUnit(unitShown_), LengthUnit(unit));
        if (converted)
            effects_->setRecipePaperLength(*converted);
        effects_->setRecipeLengthLabel(context_.message(19) + QStringLiteral("  (")
            + lengthUnitName(LengthUnit(unit)) + QLatin1Char(')'));
    }
    // Updated even when no recipe is shown, so the next conversion starts from this unit.
    unitShown_ = unit;
}

// --- Numbers --------------------------------------------------------------------------------

int ConfigModel::numberOrDefault(const QString &control) const
{
    // Falls back in this order: the typed whole number, then a program-key default, then the
    // edit-field default parsed as a number, then 0. For example, "abc" in eMaxMemo gives 100000.
    if (const std::optional<int> n = wholeNumber(text(control)))
        return *n;
    const ConfigControl *definition = findConfigControl(control);
    if (definition && definition->store == SettingStore::ProgramKey)
        return definition->defaultValue;
    return wholeNumber(Settings::editFieldDefault(control)).value_or(0);
}

int ConfigModel::heads() const
{
    const int p = position(s("cbMk"));
    // A position outside the head range gives 2 heads.
    return p >= 0 && p < HeadPositions ? p + 1 : 2;
}

int ConfigModel::colourCount() const
{
    static constexpr std::array<int, 4> counts { 4, 6, 8, 10 };
    const int p = position(s("cbV"));
    // Position 2 gives 8 colours. An invalid position gives 6.
    return p >= 0 && p < 4 ? counts[static_cast<size_t>(p)] : 6;
}

int ConfigModel::pressType() const
{
    return clampPosition(position(s("cbPressType")), 2);
}

int ConfigModel::direction() const
{
    return clampPosition(position(s("cbDirection")), 2);
}

int ConfigModel::updateInterval() const
{
    return numberOrDefault(s("eUpdateInterval"));
}
int ConfigModel::maxMemoLines() const
{
    return numberOrDefault(s("eMaxMemo"));
}
int ConfigModel::maxColourBuffer() const
{
    return numberOrDefault(s("eMaxColBuf"));
}
int ConfigModel::minFieldLength() const
{
    return numberOrDefault(s("eMinLength"));
}
int ConfigModel::continueTimeout() const
{
    return numberOrDefault(s("eCont"));
}
int ConfigModel::machineStopTimeout() const
{
    return numberOrDefault(s("eStop"));
}
int ConfigModel::errorRepetitionMs() const
{
    // Seconds are turned into milliseconds: 5 gives 5000.
    return numberOrDefault(s("eErrRep")) * 1000;
}
int ConfigModel::deviationCount() const
{
    return numberOrDefault(s("eMaxDevCount"));
}
int ConfigModel::equalColourLimit() const
{
    return numberOrDefault(s("eMaxColorDelta"));
}
int ConfigModel::blackRange() const
{
    return numberOrDefault(s("eCheckBlack"));
}
int ConfigModel::scanTime() const
{
    return numberOrDefault(s("eScanTime"));
}
int ConfigModel::scanTimeout() const
{
    return numberOrDefault(s("eScantimeout"));
}

int ConfigModel::keyboardSize() const
{
    const int k = numberOrDefault(s("seKeybSize"));
    // A size outside 50 to 100 percent gives 100, the full size.
    return k >= 50 && k <= 100 ? k : 100;
}

int ConfigModel::waveRange() const
{
    const int p = position(s("cbWaveRange"));
    // Position 3 gives 30 nm. Anything outside 0 to 5 gives 10.
    return p >= 0 && p <= 5 ? p * 10 : 10;
}

int ConfigModel::sendTimeMin() const
{
    const int t = numberOrDefault(s("eSendTime"));
    // Times below 200 ms mean no minimum. For example, 150 gives 0.
    return t < 200 ? 0 : t;
}

Settings::PressChannel ConfigModel::pressChannel() const
{
    // Serial wins over Ethernet. OPC is returned even when no box is ticked.
    if (checked(s("CheckSerial")))
        return Settings::PressChannel::Serial;
    if (checked(s("CheckEthernet")))
        return Settings::PressChannel::Ethernet;
    return Settings::PressChannel::Opc;
}

// --- OK -------------------------------------------------------------------------------------

PaperGrid::Validation ConfigModel::checkPaper(bool showMessage)
{
    const PaperGrid::Validation validation = paper_.validate();
    if (showMessage && validation.message != 0)
        context_.dialogs.error(context_.message(validation.message));
    return validation;
}

// Accepts a whole number within the row's range, or any whole number when the row has none.
// Otherwise it shows the caption, message 106 and the range, for example "Slot: ... 0 - 255" for
// 300. It then puts the stored value back into the field (a program key's stored number or its
// default, or the edit field's stored text), asks for focus and returns nullopt.
std::optional<int> ConfigModel::saveRanged(const QString &control, std::optional<int> stored)
{
    const std::optional<int> n = wholeNumber(text(control));
    const std::optional<NumberRange> range = numberRange(control);
    if (n && (!range || (*n >= range->minimum && *n <= range->maximum)))
        return n;
    // Refused: the message names the field and its range; the stored value stays.
    const ConfigControl *definition = findConfigControl(control);
    QString message = (definition ? QString::fromUtf8(definition->caption) + QStringLiteral(": ") : QString())
        + context_.message(106);
    if (range)
        message += QStringLiteral(" %1 - %2").arg(range->minimum).arg(range->maximum);
    context_.dialogs.error(message);
    if (definition && definition->store == SettingStore::ProgramKey)
        setValue(control, QString::number(stored.value_or(definition->defaultValue)));
    else
        setValue(control, settings_.editFieldOrDefault(control));
    emit focusRequested(control);
    return std::nullopt;
}

// Steps 2 to 4 need a valid and saved substrate grid. All other steps run anyway, and the return
// value reflects only the grid, not failed writes or refused fields.
bool ConfigModel::ok()
{
    writeFailure_.clear();
    // 1. The substrate grid.
    bool paperSaved = true;
    const PaperGrid::Validation validation = checkPaper(true);
    if (!validation.valid) {
        paperSaved = false;
    } else if (db_.isValid() && db_.isOpen()) {
        QString error;
        if (paper_.save(db_, &error)) {
            if (effects_)
                effects_->substratesChanged(paper_.paperNames());
        } else {
            context_.reportError(error);
            paperSaved = false;
        }
    }
    if (paperSaved)
        saveMain(); // 2. to 4.
    savePressControl(); // 5.
    saveMiscNumbers(); // 6. and 7.

    // 8. Heads, inks, press.
    put(s("Mkcount"), QString::number(heads()));
    put(s("Presstype"), QString::number(pressType()));
    // Vcount is stored as the list position plus one, not as the colour count. Position 2 is
    // stored as 3, which load() turns back into position 2. An invalid position is stored as 6.
    const int colours = position(s("cbV"));
    put(s("Vcount"), QString::number(colours >= 0 && colours < 4 ? colours + 1 : 6));
    put(s("Direction"), QString::number(direction()));
    // The layout is rebuilt on every OK, not only after a change.
    if (console_)
        console_->rebuildPanelLayout();
    putEdit(s("eCustomer"), text(s("eCustomer")));
    putFlag(s("System"), pressSystemConnected());
    put(s("Sysport"), QString::number(serialPort()));
    put(s("Sysbaud"), QString::number(serialBaud()));
    put(s("PrintCon"), QString::number(int(pressChannel())));
    if (effects_)
        effects_->pressSystemSaved(pressSystemConnected());
    if (console_)
        console_->showPressConnected(pressSystemConnected());

    saveFlagsAndFolders(); // 9.

    // 10. A structural change ends a running job and resets the console.
    if (console_ && structuralChange())
        console_->endJobAndResetConsole();
    loaded_ = { position(s("cbMk")), position(s("cbV")), position(s("cbPressType")),
        position(s("cbDirection")), position(s("cbLang")), position(s("cbUnit")) };
    loadedHeads_ = heads_;
    structuralMark_ = false;

    emit valuesApplied();
    // Only the first failed write is reported, once per OK.
    if (!writeFailure_.isEmpty())
        context_.reportError(writeFailure_);
    return paperSaved;
}

bool ConfigModel::structuralChange() const
{
    // The direction and the unit are not part of this check. A head assigned or freed since the
    // last load or OK counts through structuralMark_ or a differing serial.
    return structuralMark_ || position(s("cbMk")) != loaded_.heads || position(s("cbV")) != loaded_.colours
        || position(s("cbPressType")) != loaded_.pressType || heads_.serial != loadedHeads_.serial;
}

void ConfigModel::saveMain()
{
    // 2.
    put(s("Jobselection"), QString::number(jobSelection()));
    putFlag(s("Warning"), showPrealarm());
    const int languagePositionNow = position(s("cbLang"));
    put(s("Language"), QString::number(languageCode(languagePositionNow)));
    // The language is applied to the screens only when its position differs from the snapshot. It
    // is stored on every OK.
    if (effects_ && languagePositionNow != loaded_.language)
        effects_->applyLanguage(languageCode(languagePositionNow));
    putFlag(s("Upper"), upperCase());
    put(s("Unit"), QString::number(lengthUnit()));
    put(s("DiffUnit"), QString::number(diffUnit()));
    // 3. The report header.
    const QString companyFile = programFolderPath() + QStringLiteral("Company.txt");
    // QSaveFile replaces Company.txt only on a successful commit. The Company setting is pointed
    // at the file unless the header is still the placeholder message 140.
    QSaveFile file(companyFile);
    if (file.open(QIODevice::WriteOnly) && file.write(reportHeader().toUtf8()) >= 0 && file.commit()) {
        if (reportHeader() != context_.message(140))
            write(settings_.setCompany(companyFile));
    } else {
        write(RegWriteResult::failure(companyFile + QStringLiteral(": ") + file.errorString()));
    }
    // 4. Report options.
    putFlag(s("Prtevents"), !eventsPrinted());
    putFlag(s("Prtalarms"), !alarmsPrinted());
    putFlag(s("Prtsettings"), !settingsPrinted());
    putFlag(s("Prtshow"), !showReport());
}

void ConfigModel::savePressControl()
{
    // Minimum send time: below 200 means no minimum.
    if (const std::optional<int> sendTime = saveRanged(s("eSendTime"), std::nullopt)) {
        // A value below 200 is stored and shown as "0". For example, 150 becomes "0".
        const QString stored = *sendTime < 200 ? QStringLiteral("0") : QString::number(*sendTime);
        setValue(s("eSendTime"), stored);
        putEdit(s("eSendTime"), stored);
    }
    // Deltas, limits and lengths: a text that is not a whole number becomes the default.
    for (const char *field : { "eAniloxDelta", "eCylinderDelta", "eViscDelta", "eViscMin", "eViscMax",
             "eAniloxLength", "eCylinderLength", "eViscLength" }) {
        // A text that is not a number becomes the default first, so only the range check can
        // refuse these fields.
        if (!wholeNumber(text(s(field))))
            setValue(s(field), Settings::editFieldDefault(s(field)));
        if (saveRanged(s(field), std::nullopt))
            putEdit(s(field), text(s(field)).trimmed());
    }
    // Slot, polling and quantity when not empty; the tag when not empty.
    for (const char *field : { "eSlot", "eLogixTime", "eQty" }) {
        // An empty field takes back its stored value and is not saved.
        if (text(s(field)).trimmed().isEmpty()) {
            setValue(s(field), settings_.editFieldOrDefault(s(field)));
            continue;
        }
        if (saveRanged(s(field), std::nullopt))
            putEdit(s(field), text(s(field)).trimmed());
    }
    // An empty tag takes back its stored value.
    if (!text(s("eReadTag")).trimmed().isEmpty())
        putEdit(s("eReadTag"), text(s("eReadTag")));
    else
        setValue(s("eReadTag"), settings_.editFieldOrDefault(s("eReadTag")));
    // The controller's address only as a valid IPv4 text, otherwise the default.
    if (!ipv4Check(text(s("eIP")).trimmed()))
        setValue(s("eIP"), Settings::editFieldDefault(s("eIP")));
    // The address is always written, either as entered or as the default that replaced an invalid
    // text.
    putEdit(s("eIP"), text(s("eIP")).trimmed());
    put(s("Checkanilox"), trueFalse(aniloxControl()));
    put(s("Checkcylinder"), trueFalse(cylinderControl()));
    put(s("Checkvisc"), trueFalse(viscosityControl()));
    put(s("Checksolid"), QString::number(clampPosition(position(s("rgSolid")), 2)));
    // Memo labels are saved here, so they are saved even when the substrate grid is invalid.
    saveMemoLabels();
}

void ConfigModel::saveMiscNumbers()
{
    putFlag(s("Touchscreen"), touchScreen());
    put(s("Waverange"), QString::number(waveRange()));
    if (effects_)
        effects_->setWaveSlider(10 * clampPosition(position(s("cbWaveRange")), 6));

    for (const ConfigControl *field : miscellaneousNumbers()) {
        const QString control = QLatin1String(field->name);
        const bool programKey = field->store == SettingStore::ProgramKey;
        const std::optional<int> stored
            = programKey ? settings_.storedNumber(QLatin1String(field->key)) : std::nullopt;
        // A bad text is first warned about with the row's own message and replaced by the default.
        // saveRanged below then normally accepts that default, so the default gets saved.
        if (!wholeNumber(text(control))) {
            // Not a whole number: warning, the default, the focus; the default is saved.
            context_.dialogs.error(context_.message(field->notNumberMessage));
            setValue(control,
                programKey ? QString::number(field->defaultValue) : Settings::editFieldDefault(control));
            emit focusRequested(control);
        }
        const std::optional<int> value = saveRanged(control, stored);
        if (!value)
            continue;
        if (programKey)
            put(QLatin1String(field->key), QString::number(*value));
        else
            putEdit(control, QString::number(*value));
        // The new interval reaches the console at once, without waiting for the end of OK.
        if (console_ && control == QLatin1String("eUpdateInterval"))
            console_->applyUpdateInterval(*value);
    }

    // 7. The keyboard size.
    if (const std::optional<int> size = saveRanged(s("seKeybSize"), settings_.storedNumber(s("Keybsize")))) {
        put(s("Keybsize"), QString::number(*size));
        if (effects_)
            effects_->resizeKeyboard(*size);
    }
}

bool ConfigModel::saveFolder(const QString &control, const QString &setting)
{
    // The folder always ends with a separator, so it can be compared with the defaults and stored
    // in one form.
    const QString folder = withTrailingSeparator(text(control).trimmed());
    // The default folders beside the program are made when missing.
    static const QHash<QString, QString> defaults { { QStringLiteral("Nexodata"), QStringLiteral("Data/") },
        { QStringLiteral("Nexomeas"), QStringLiteral("Meas/") },
        { QStringLiteral("Nexostrip"), QStringLiteral("Strip/") } };
    // Only the default folder beside the program is created automatically. Any other folder must
    // already pass the check.
    if (QDir::cleanPath(folder) == QDir::cleanPath(programFolderPath() + defaults.value(setting)))
        QDir().mkpath(folder);
    const FolderProblem problem = folders_->check(folder);
    if (problem != FolderProblem::None) {
        const ConfigControl *definition = findConfigControl(control);
        context_.dialogs.error(QString::fromUtf8(definition ? definition->caption : "") + QStringLiteral(": ")
            + context_.message(FolderCheck::message(problem)) + QLatin1Char(' ') + folder);
        const QString stored = settings_.text(setting);
        // A refused folder takes back its stored value. An empty strip setting takes the default
        // Strip/ folder beside the program.
        setValue(control,
            stored.isEmpty() && control == QLatin1String("eDbStripDir")
                ? programFolderPath() + QStringLiteral("Strip/")
                : stored);
        emit focusRequested(control);
        return false;
    }
    setValue(control, folder);
    put(setting, folder);
    return true;
}

void ConfigModel::saveFlagsAndFolders()
{
    // Stored inverted, like the report options.
    putFlag(s("Showstripes"), !stripsShown());
    if (console_)
        console_->allowStripButton(stripsShown());
    // Saves every program-key box, checkDensOnly included, from the current ticks.
    for (const ConfigControl &control : configControls())
        if (storedAs(control, SettingStore::ProgramKey, ControlKind::Check))
            putFlag(QLatin1String(control.key), checked(QLatin1String(control.name)));
    saveFolder(s("eDBDirectory"), s("Nexodata"));
    saveFolder(s("eDbDataDir"), s("Nexomeas"));
    saveFolder(s("eDbStripDir"), s("Nexostrip"));
    // The program path is saved without any check.
    putEdit(s("eDirPrg"), toolProgram());
    for (const char *field : { "eMaxColorDelta", "eCheckBlack", "eScanTime", "eScantimeout" })
        if (saveRanged(s(field), std::nullopt))
            putEdit(s(field), text(s(field)).trimmed());
    if (effects_)
        effects_->stopHeadsCheckTimer();
}

// --- Default --------------------------------------------------------------------------------

void ConfigModel::restoreDefaults()
{
    // Only these fields and boxes are reset, and only on screen. Nothing is saved until OK.
    for (const char *field : { "eMaxColBuf", "eCont", "eDev", "eStop", "eErrRep", "eMaxDevCount", "eSendTime",
             "eAniloxDelta", "eCylinderDelta", "eViscDelta", "eViscMin", "eViscMax", "eAniloxLength",
             "eCylinderLength", "eViscLength", "eIP", "eSlot", "eReadTag", "eLogixTime", "eQty",
             "eMaxColorDelta", "eCheckBlack", "eScanTime", "eScantimeout" })
        setValue(s(field), Settings::editFieldDefault(s(field)));
    setValue(s("eMaxMemo"), QStringLiteral("100000"));
    setValue(s("eUpdateInterval"), QStringLiteral("150"));
    setValue(s("eMinLength"), QStringLiteral("20"));
    setValue(s("cbPreAlarm"), false);
    setValue(s("cbShowLoad"), false);
    setValue(s("cbShowDE"), false);
    setValue(s("cbShowStrips"), true);
    // Position 1 is 10 nm.
    setValue(s("cbWaveRange"), 1);
    emit valuesReplaced();
}

// --- Head location --------------------------------------------------------------------------

QStringList ConfigModel::foundHeads() const
{
    // Heads already placed at a position are left out of the list.
    QStringList list;
    for (const QString &serial : effectsFoundHeads())
        if (heads_.positionOf(serial) < 0)
            list.append(serial);
    return list;
}

bool ConfigModel::assignHead(int position, const QString &serial)
{
    // The position must lie within the current head count, and an empty serial is refused.
    if (position < 0 || position >= heads() || serial.trimmed().isEmpty())
        return false;
    const int previous = heads_.positionOf(serial);
    // A serial already placed elsewhere is moved, and its old position becomes "-1". For example,
    // assigning the head at position 0 to position 2 leaves position 0 as "-1".
    if (previous >= 0)
        heads_.serial[static_cast<size_t>(previous)] = QStringLiteral("-1");
    heads_.serial[static_cast<size_t>(position)] = serial.trimmed();
    // The assignment is saved at once. structuralMark_ makes the next OK end the job and reset the
    // console.
    heads_.SaveHeadAssignment();
    structuralMark_ = true;
    return true;
}

void ConfigModel::freeHead(int position)
{
    if (position < 0 || position >= heads())
        return;
    heads_.serial[static_cast<size_t>(position)] = QStringLiteral("-1");
    heads_.SaveHeadAssignment();
    structuralMark_ = true;
}

void ConfigModel::refreshHeads()
{
    if (effects_)
        effects_->restartHeadSearch();
}

// --- Logo and folders -----------------------------------------------------------------------

bool ConfigModel::uploadLogo(const QString &pictureFile)
{
    const QString target = programFolderPath() + QStringLiteral("Imglogo.BMP");
    QString error;
    // On failure, message 244 is reported with the picture's name, and the stored logo stays as it
    // was.
    if (!logo::uploadLogo(pictureFile, target, &error)) {
        context_.reportError(context_.message(244) + QLatin1Char(' ') + pictureFile);
        return false;
    }
    logoPath_ = target;
    write(settings_.setImglogo(target));
    return true;
}

void ConfigModel::clearLogo()
{
    write(settings_.setImglogo(QStringLiteral("None")));
    logoPath_ = QStringLiteral("None");
    // Both spellings of the name are removed, because on case-sensitive file systems they are
    // different files.
    QFile::remove(programFolderPath() + QStringLiteral("Imglogo.bmp"));
    QFile::remove(programFolderPath() + QStringLiteral("Imglogo.BMP"));
}

void ConfigModel::chooseDatabaseParent(const QString &folder)
{
    // Only fills the three folder fields under the chosen parent. They are checked, created if
    // needed and saved by OK's saveFolder().
    const QString base = withTrailingSeparator(folder);
    setValue(s("eDBDirectory"), base + QStringLiteral("DATA/"));
    setValue(s("eDbDataDir"), base + QStringLiteral("MEAS/"));
    setValue(s("eDbStripDir"), base + QStringLiteral("STRIP/"));
    emit valuesReplaced();
}

} // namespace tintor
