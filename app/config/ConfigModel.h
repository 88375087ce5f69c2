#pragma once

#include "ConfigControls.h"
#include "ConfigLinks.h"
#include "ErrorGrid.h"
#include "FolderCheck.h"
#include "HeadAssignment.h"
#include "PaperGrid.h"
#include "ProgramContext.h"
#include "RegistryStore.h"
#include "Settings.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QVariant>
#include <optional>

namespace tintor
{

// The settings object of the configuration: one value per control of the configuration screen
// (text of an edit, ticked state of a check box, position of a list), loaded from the settings
// store, saved by OK in its fixed order, and read by the rest of the program through the typed
// getters below. Between a load and OK the values are what the operator edits; closing without
// OK loads them again.
//
// Effects on other parts go through the links (console, screens, press, keyboard, language);
// without links nothing outside the settings store changes.
class ConfigModel : public QObject
{
    Q_OBJECT
public:
    explicit ConfigModel(const ProgramContext &context, QObject *parent = nullptr);
    ~ConfigModel() override;

    const ProgramContext &context() const { return context_; }

    void setConsole(ConsoleSettingsLink *console);
    void setEffects(ConfigEffects *effects);
    void setFolderCheck(const FolderCheck *check);
    // The data database with the tables Paper and MFError (none: the grids stay empty).
    void setDatabase(QSqlDatabase db) { db_ = std::move(db); }
    QSqlDatabase database() const { return db_; }
    // Folder of Company.txt, Label.ini, Imglogo.BMP (default: the program folder).
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }
    QString programFolderPath() const;

    // --- Control values ------------------------------------------------------------------
    QVariant value(const QString &control) const { return values_.value(control); }
    QString text(const QString &control) const { return values_.value(control).toString(); }
    bool checked(const QString &control) const { return values_.value(control).toBool(); }
    int position(const QString &control) const;
    void setValue(const QString &control, const QVariant &value);

    // --- Life cycle ----------------------------------------------------------------------
    // Reads every setting into its control and applies the values used at once.
    void load();
    // The model's part of showing the screen: remembers the length unit, puts the default
    // report header in when none is kept, clears "Raw density" (Absolute = 0).
    void prepareShow();
    // "Print System Connected" or the OPC output's "Active" box was clicked: the OPC server is asked
    // for a refresh, which also tests the link.
    void pressBoxClicked();
    // OK: saves in the fixed order with its checks and effects. False when the substrate grid
    // was refused (then Jobselection to DiffUnit, the report header and the report options are
    // not saved, the rest is).
    bool ok();
    // "Default": the design defaults of the numeric fields and a few boxes; nothing is saved.
    void restoreDefaults();
    // The press type changed: the direction list follows it.
    QStringList directionList() const { return directionEntries(position(QStringLiteral("cbPressType"))); }
    // Leaving the unit list with another unit converts the recipe's paper length when the recipe
    // screen is shown and relabels it.
    void unitLeft();
    // Whether the unit lists are locked (a job is loaded on the console).
    bool unitsLocked() const;

    // --- Grids and head location ----------------------------------------------------------
    PaperGrid &paper() { return paper_; }
    // The substrate table could not be read at the last load.
    bool paperUnreadable() const { return paperUnreadable_; }
    const PaperGrid &paper() const { return paper_; }
    // Runs the substrate checks, shows the message of the first rule broken and returns the
    // result (red cells are the screen's part).
    PaperGrid::Validation checkPaper(bool showMessage);
    // Error table rows (Nr, Comment, Alarm) as loaded, in number order.
    using ErrorRow = ErrorGrid::Row;
    QList<ErrorRow> errorRows() const { return errors_.rows(); }
    // Reads the error table again and hands the texts to the console's error list.
    bool reloadErrors();
    bool deleteError(int nr);
    // A new row with the next number.
    bool addError(const QString &comment, const QString &alarm);
    // The number a new row of the grid is given.
    int nextErrorNumber() const { return errors_.nextNumber(); }
    // Writes a new row (`row` -1 or past the last row) or the edit of row `row`. A refused row
    // shows its message; the table and the rows stay as they were. The console's list follows
    // every change written.
    bool storeError(int row, const QString &nr, const QString &comment, const QString &alarm);

    HeadAssignment &headAssignment() { return heads_; }
    // Heads found on the link and not assigned (the list), and all heads found.
    QStringList foundHeads() const;
    QStringList effectsFoundHeads() const { return effects_ ? effects_->foundHeads() : QStringList(); }
    // Assigns a found head to a position 0..3 (the head there returns to the list) or frees it.
    bool assignHead(int position, const QString &serial);
    void freeHead(int position);
    void refreshHeads();
    void markStructuralChange() { structuralMark_ = true; }
    bool structuralChange() const;

    // --- Values the rest of the program reads ----------------------------------------------
    int heads() const; // 1..4
    int colourCount() const; // 4, 6, 8, 10
    int pressType() const; // 0 cylinder, 1 linear
    int direction() const;
    int updateInterval() const; // ms
    int maxMemoLines() const;
    int maxColourBuffer() const;
    int minFieldLength() const; // pixels
    int continueTimeout() const; // s
    int machineStopTimeout() const; // s
    int errorRepetitionMs() const;
    int deviationCount() const;
    int equalColourLimit() const; // dE
    int blackRange() const;
    int scanTime() const; // ms
    int scanTimeout() const; // ms
    int keyboardSize() const; // percent 50..100
    int waveRange() const; // nm
    int sendTimeMin() const; // ms, 0 = no minimum
    bool lampOn() const { return checked(QStringLiteral("cbLampOn")); }
    bool lampSoundOn() const { return checked(QStringLiteral("cbLampSound")); }
    bool checkHeads() const { return checked(QStringLiteral("cbCheckHeads")); }
    bool touchScreen() const { return checked(QStringLiteral("cbTouchScreen")); }
    bool stripsShown() const { return checked(QStringLiteral("cbShowStrips")); }
    bool showLoad() const { return checked(QStringLiteral("cbShowLoad")); }
    bool showDeltaE() const { return checked(QStringLiteral("cbShowDE")); }
    bool rawDensity() const { return checked(QStringLiteral("cbRawDensity")); }
    bool shutdownAtClose() const { return checked(QStringLiteral("cbShutdown")); }
    bool densitiesOnly() const { return checked(QStringLiteral("checkDensOnly")); }
    bool pressSystemConnected() const { return checked(QStringLiteral("cbSystem")); }
    Settings::PressChannel pressChannel() const;
    bool serialActive() const { return checked(QStringLiteral("CheckSerial")); }
    int serialPort() const { return position(QStringLiteral("cbComPort")); }
    int serialBaud() const { return position(QStringLiteral("cbBaud")); }
    bool upperCase() const { return checked(QStringLiteral("cbUpper")); }
    int lengthUnit() const { return position(QStringLiteral("cbUnit")); } // 0 mm, 1 inch
    int diffUnit() const { return position(QStringLiteral("cbDiffUnit")); }
    bool showPrealarm() const { return checked(QStringLiteral("cbPreAlarm")); }
    bool showReport() const { return checked(QStringLiteral("cbShowReport")); }
    bool alarmsPrinted() const { return checked(QStringLiteral("cbAlarms")); }
    bool eventsPrinted() const { return checked(QStringLiteral("cbEvents")); }
    bool settingsPrinted() const { return checked(QStringLiteral("cbSettings")); }
    QString reportHeader() const { return text(QStringLiteral("MemoPrint")); }
    int language() const { return languageCode(position(QStringLiteral("cbLang"))); }
    int jobSelection() const { return position(QStringLiteral("rgJobSelection")); }
    QString customer() const { return text(QStringLiteral("eCustomer")); }
    bool startProgram() const { return checked(QStringLiteral("CheckStart")); }
    QString toolProgram() const { return text(QStringLiteral("eDirPrg")); }
    QString logoPath() const { return logoPath_; }
    // Anilox, cylinder and viscosity control.
    bool aniloxControl() const { return checked(QStringLiteral("CheckAnilox")); }
    bool cylinderControl() const { return checked(QStringLiteral("CheckCylinder")); }
    bool viscosityControl() const { return checked(QStringLiteral("CheckVisc")); }
    int numberOrDefault(const QString &control) const; // any whole-number edit

    // --- Logo ---------------------------------------------------------------------------
    // "Upload Image": false (message 244 shown and logged) when the file is not a picture or
    // the bitmap cannot be written.
    bool uploadLogo(const QString &pictureFile);
    // "Clear Image".
    void clearLogo();

    // Selecting a folder with "..." beside the data folder: the three folders follow the choice.
    void chooseDatabaseParent(const QString &folder);

signals:
    // After a load and after OK: the values the rest of the program uses have changed.
    void valuesApplied();
    // Values were replaced from outside the screen (load, defaults, folder choice).
    void valuesReplaced();
    // A field was refused or reset; the screen gives it the focus.
    void focusRequested(const QString &control);

private:
    struct Loaded {
        int heads = 2;
        int colours = 2;
        int pressType = 0;
        int direction = 0;
        int language = 0;
        int unit = 0;
    };
    void applyAtOnce();
    void saveMain();
    void savePressControl();
    void saveMiscNumbers();
    void saveFlagsAndFolders();
    bool saveFolder(const QString &control, const QString &setting);
    void saveMemoLabels();
    void loadMemoLabels();
    void loadPaperAndErrors();
    // Whole-number field with a range: stores it, or shows the out-of-range message and puts
    // the stored text back. Returns the value saved, nothing when refused.
    std::optional<int> saveRanged(const QString &control, std::optional<int> stored);
    void write(const RegWriteResult &result);
    void put(const QString &name, const QString &value);
    void putFlag(const QString &name, bool on);
    void putEdit(const QString &control, const QString &value);
    static QString trueFalse(bool on);

    ProgramContext context_;
    RegistryStore &store_;
    Settings settings_;
    QSqlDatabase db_;
    QString programFolder_;
    ConsoleSettingsLink *console_ = nullptr; // none: no console
    ConfigEffects *effects_ = nullptr; // none: the configuration acts on nothing else
    const FolderCheck *folders_;
    QHash<QString, QVariant> values_;
    Loaded loaded_;
    PaperGrid paper_;
    ErrorGrid errors_;
    HeadAssignment heads_;
    HeadAssignment loadedHeads_;
    bool structuralMark_ = false;
    bool paperUnreadable_ = false;
    int unitShown_ = 0;
    QString logoPath_;
    QString writeFailure_;
};

} // namespace tintor
