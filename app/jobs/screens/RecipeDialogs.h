#pragma once

#include "JobList.h"
#include "RecipeOpeners.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

class QWidget;

namespace tintor
{

class JobRecord;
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

// The screens the recipe editor opens besides itself: the job list ("Database") and the strip
// settings of a head. Made beside the editor window, whose openers it fills.
class RecipeDialogs final : public JobListOpener, public StripSettingsOpener, public JobListPrompts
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
        ReportViewer *viewer = nullptr; // null: the desktop's
        QWidget *parent = nullptr;
    };

    explicit RecipeDialogs(Parts parts);
    ~RecipeDialogs() override;

    void fill(RecipeOpeners &openers);

    // JobListOpener
    void openJobList() override;

    // StripSettingsOpener
    void openStripSettings(int head) override;

    JobList &jobList() { return *jobList_; }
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
};

} // namespace tintor
