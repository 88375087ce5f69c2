#pragma once

#include "JobList.h"
#include "RecipeOpeners.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

class QWidget;

namespace tintor
{

class ColourSettings;
class JobRecord;
class TFrmColorSettings;
class ReferenceScan;
class StripSettings;
class StripTables;
class TFrmStripSetting;
class LanguageTexts;
class OperatorDialogs;
class Settings;
class TFrmJobList;

// The desktop's opener for PDF files (xdg-open); present when the opener program is installed.
class DesktopReportViewer final : public ReportViewer
{
public:
    bool available() const override;
    bool open(const QString &file) override;
};

// The screens the recipe editor opens besides itself: the job list ("Database"), the strip
// settings of a head and the colour settings of a field. Made beside the editor window, whose
// openers it fills.
class RecipeDialogs final : public JobListOpener,
                            public StripSettingsOpener,
                            public FieldEditorOpener,
                            public JobListPrompts
{
public:
    struct Parts {
        JobRecipe &job;
        const StripTables &tables;
        ReferenceScan &scan;
        JobRecord &record;
        QSqlDatabase db;
        Settings &settings;
        OperatorDialogs &dialogs;
        const LanguageTexts &texts;
        // A caught failure: its language message and detail to the error log and the message shown.
        std::function<void(int message, const QString &detail)> reportFailure;
        // The report files "View" opens.
        JobList::ReportPath namedReport;
        JobList::ReportPath codeReport;
        // The console records a run (the strip settings then keep the field counts).
        std::function<bool()> recording;
        // A row of the log screen's settings grid (a field's colour settings changed).
        std::function<void(const QString &)> settingsLine;
        int headCount = 1;
        ReportViewer *viewer = nullptr; // null: the desktop's
        QWidget *parent = nullptr;
        // The on-screen keyboard for a pressed filter field of the job list (touch screens only).
        std::function<void(QWidget *field)> showKeyboard {};
    };

    explicit RecipeDialogs(Parts parts);
    ~RecipeDialogs() override;

    void fill(RecipeOpeners &openers);

    // JobListOpener
    void openJobList() override;

    // StripSettingsOpener
    void openStripSettings(int head) override;

    // FieldEditorOpener: a field click loads the field into the colour settings, or while they
    // wait for the solid field, makes the clicked field the solid one.
    void openFieldEditor(int head, int field) override;
    bool fieldEditorShown() const override;
    bool waitingForSolidField() const override;

    JobList &jobList() { return *jobList_; }
    ColourSettings &colourSettings() { return *colourSettings_; }
    TFrmColorSettings &colourSettingsWindow();
    StripSettings &stripSettings() { return *stripSettings_; }
    TFrmStripSetting &stripSettingsWindow();
    // The job list window, made on first use.
    TFrmJobList &jobListWindow();

    // JobListPrompts: the program's confirmation and information boxes.
    bool confirm(int message) override;
    void show(int message) override;
    void showText(const QString &text) override;

private:
    Parts parts_;
    DesktopReportViewer desktopViewer_;
    std::unique_ptr<JobList> jobList_;
    std::unique_ptr<TFrmJobList> jobListWindow_;
    std::unique_ptr<StripSettings> stripSettings_;
    std::unique_ptr<TFrmStripSetting> stripSettingsWindow_;
    std::unique_ptr<ColourSettings> colourSettings_;
    std::unique_ptr<TFrmColorSettings> colourSettingsWindow_;
};

} // namespace tintor
