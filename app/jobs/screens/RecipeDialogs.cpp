#include "RecipeDialogs.h"

#include "LanguageTexts.h"
#include "MemoLabels.h"
#include "OperatorDialogs.h"
#include "StripSettings.h"
#include "TFrmJobList.h"
#include "TFrmStripSetting.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace tintor
{

bool DesktopReportViewer::available() const
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool DesktopReportViewer::open(const QString &file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

RecipeDialogs::RecipeDialogs(Parts parts)
    : parts_(std::move(parts))
{
    jobList_
        = std::make_unique<JobList>(parts_.record, *this, parts_.viewer ? *parts_.viewer : desktopViewer_);
    stripSettings_ = std::make_unique<StripSettings>(parts_.job, parts_.tables, parts_.scan, parts_.settings);
    jobList_->namedReport = parts_.namedReport;
    jobList_->codeReport = parts_.codeReport;
    QObject::connect(jobList_.get(), &JobList::failureReported, jobList_.get(),
        [this](int message, const QString &detail) {
            if (parts_.reportFailure)
                parts_.reportFailure(message, detail);
        });
}

RecipeDialogs::~RecipeDialogs() = default;

void RecipeDialogs::fill(RecipeOpeners &openers)
{
    openers.jobList = this;
    openers.stripSettings = this;
}

TFrmStripSetting &RecipeDialogs::stripSettingsWindow()
{
    if (!stripSettingsWindow_)
        stripSettingsWindow_ = std::make_unique<TFrmStripSetting>(
            *stripSettings_, &parts_.texts,
            [this] { return stripSettings_->Apply(parts_.recording && parts_.recording()); },
            [this](int message) { show(message); }, parts_.parent);
    return *stripSettingsWindow_;
}

void RecipeDialogs::openStripSettings(int head)
{
    stripSettingsWindow().open(head);
}

TFrmJobList &RecipeDialogs::jobListWindow()
{
    if (!jobListWindow_) {
        const MemoLabels memos = MemoLabels::load();
        TFrmJobList::Services services { *jobList_, parts_.db, parts_.settings, &parts_.texts, memos.shown,
            memos.caption };
        jobListWindow_ = std::make_unique<TFrmJobList>(services, parts_.parent);
    }
    return *jobListWindow_;
}

void RecipeDialogs::openJobList()
{
    jobListWindow().open();
}

bool RecipeDialogs::confirm(int message)
{
    return parts_.dialogs.confirm(parts_.texts.message(message));
}

void RecipeDialogs::show(int message)
{
    parts_.dialogs.information(parts_.texts.message(message));
}

void RecipeDialogs::showText(const QString &text)
{
    parts_.dialogs.error(text);
}

} // namespace tintor
