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

// The screens the recipe editor opens besides itself: the job list ("Database"). Made beside the
// editor window, whose openers it fills.
class RecipeDialogs final : public JobListOpener, public JobListPrompts
{
public:
    struct Parts {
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
        ReportViewer *viewer = nullptr; // null: the desktop's
        QWidget *parent = nullptr;
    };

    explicit RecipeDialogs(Parts parts);
    ~RecipeDialogs() override;

    void fill(RecipeOpeners &openers);

    // JobListOpener
    void openJobList() override;

    JobList &jobList() { return *jobList_; }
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
};

} // namespace tintor
