#pragma once

#include "JobRecipe.h"
#include "PaperTable.h"
#include "RecipeConsole.h"
#include "RecipeInput.h"
#include "RecipeOpeners.h"

#include <QLocale>
#include <QObject>
#include <QSqlRecord>
#include <QStringList>
#include <array>

namespace tintor
{

class JobRecord;
class ReferenceScan;
class Settings;

// The recipe editor's state and rules: the job fields, the paper and tolerance lists, the job grid
// filter, "Set", "New" and "Close". The screen shows this object and forwards its events.
class RecipeEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int PrealarmEntries = 14; // "14" down to "1"
    static constexpr int AlarmEntries = 14; // "15" down to "2"
    static constexpr int LabelWidthLimit = 290;

    enum class ListId { Paper, Prealarm, Alarm };

    struct Config {
        bool inchUnit = false; // configuration unit
        bool favouritesMode = false; // "Job selection" = "Selected"
        bool touchScreen = false;
        int headCount = 1;
        std::array<bool, JobRecipe::MemoCount> memoVisible {};
    };

    RecipeEditor(JobRecipe &job, JobRecord &record, PaperTable &papers, ReferenceScan &scan,
        RecipeMessages &messages, RecipeConsole &console, QObject *parent = nullptr);

    Config config;
    QLocale locale;
    RecipeOpeners openers; // the screens of other subsystems; absent ones do nothing

    // Editor state
    QString jobText;
    QString lengthText;
    bool cmyk = false;
    std::array<QString, JobRecipe::MemoCount> memo {};
    bool openedByBack = false;
    bool templateLoaded = false;
    bool jobFieldsLocked = false; // highlighted after a template load
    bool editMode = true;

    // Lists
    const QStringList &paperNames() const { return paperNames_; }
    int paperIndex() const { return paperIndex_; }
    int prealarmIndex() const { return prealarmIndex_; }
    int alarmIndex() const { return alarmIndex_; }
    static int PrealarmValue(int index) { return 14 - index; }
    static int AlarmValue(int index) { return 15 - index; }
    int prealarm() const { return PrealarmValue(prealarmIndex_); }
    int alarm() const { return AlarmValue(alarmIndex_); }

    // Showing the editor; settings supply "Cmyk", eLength, "eLengthUnit" and "Paper".
    void Show(Settings &settings);
    // On closing by any way: "cmyk", the length text and its unit.
    void StoreSettings(Settings &settings) const;
    // Fills the paper list (creating "Default" in an empty table), keeps the chosen name.
    void RefreshPapers();
    // A paper choice: every field of every head takes the paper's tolerances.
    void ChoosePaper(int index);
    // A choice in the pre-alarm or alarm list; message 98 and pre-alarm = alarm - 1 when pre-alarm
    // is not below alarm; then every field of every configured head takes the two values.
    void ChoosePrealarm(int index);
    void ChooseAlarm(int index);
    // Sets both list positions without the rule (a template's stored choices).
    void setTolerances(int prealarmIndex, int alarmIndex);
    // The touch buttons: one entry up (-1) or down (+1) within the list's bounds.
    void StepList(ListId list, int delta);

    // Typing into the job fields.
    void typeJob(const QString &text) { jobText = RecipeInput::FilterJobText(text); }
    void typeLength(const QString &text)
    {
        lengthText = RecipeInput::FilterLengthText(text, config.inchUnit, locale);
    }
    // Leaving eJob or eLength: an invalid length is logged (229/230), shown (110) and emptied.
    bool ValidateLength();

    // Job grid: the statement and bound values for the grid's rows under the filter.
    QString gridTable() const
    {
        return config.favouritesMode ? QStringLiteral("FavJob") : QStringLiteral("Job");
    }
    QString gridStatement(const QString &filter, QStringList &values) const;

    // "Set": loads the row as template. Returns 0 or a refusal's message (12).
    int SetTemplate(const QSqlRecord &row);
    // "Database" and "Import": 12 while a scan or test runs.
    int checkNotBusy() const;
    // "New": 0 when the job was accepted (the editor then closes), else the refusal's message.
    int New(int labelTextWidth = 0);
    // "Scan" and "Test" with the typed length (refusals shown); 0 or the refusal's message.
    int Scan();
    int Test();
    // Double click on head h's picture.
    int Rescan(int h);
    // The logo: login and the configuration screen; afterwards the paper list again.
    void Logo();
    // "Database": the job list, refused with 12 while a scan or test runs.
    int Database();
    // "Full scan" on the "Extra" panel.
    void FullScan();
    // The strip settings of head h: refused with 12 while a scan or test runs; the OK marks hide.
    int StripSettings(int h);
    // A click on field f of head h's picture in edit mode: the field editor, unless a scan runs or
    // the head has neither a found scan nor a job strip.
    bool FieldClicked(int h, int f);
    // Head h has a job strip or a scanned strip.
    bool headHasStrip(int h) const;
    // A strip file's strip was pasted onto head h at strip-table position `position`: New takes it
    // as the head's strip, and the file's CMYK flag becomes the job's.
    void StripPasted(int h, int position, bool fileCmyk);
    // "Close": leaves without a job.
    void Close();
    // Unlocks the job fields (showing, and every time a scan arms a head).
    void UnlockJobFields();

signals:
    void changed();
    void focusJob();
    void focusLength();
    void closeRequested(bool accepted);

private:
    void applyPaper();
    void applyTolerances();
    void resetStripState();
    JobRecipe &job_;
    JobRecord &record_;
    PaperTable &papers_;
    ReferenceScan &scan_;
    RecipeMessages &messages_;
    RecipeConsole &console_;
    QStringList paperNames_;
    std::vector<PaperTable::Row> paperRows_;
    int paperIndex_ = 0;
    int prealarmIndex_ = 11; // "3"
    int alarmIndex_ = 10; // "5"
};

} // namespace tintor
