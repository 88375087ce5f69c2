/*
 * Owns the models and windows behind the recipe editor's job list, strip settings and colour
 * settings, and answers the editor's opener and prompt interfaces. The constructor makes the three
 * models, and each window is built on its first request and then kept for reuse. Colour-setting
 * changes go to the scan as head redraws and to optional callbacks. Prompts go to the operator
 * dialogs, with texts looked up by message number.
 */
#include "RecipeDialogs.h"

#include "ColourSettings.h"
#include "LanguageTexts.h"
#include "MemoLabels.h"
#include "OperatorDialogs.h"
#include "ReferenceScan.h"
#include "StripSettings.h"
#include "TFrmColorSettings.h"
#include "TFrmJobList.h"
#include "TFrmStripSetting.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace tintor
{

bool DesktopReportViewer::available() const
{
    // Availability only checks that xdg-open is found on the search path; open() goes through
    // QDesktopServices and does not use that result.
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool DesktopReportViewer::open(const QString &file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

RecipeDialogs::RecipeDialogs(Parts parts)
    : parts_(std::move(parts))
{
    // A null viewer falls back to desktopViewer_, which is declared before jobList_ and so already
    // exists here.
    jobList_
        = std::make_unique<JobList>(parts_.record, *this, parts_.viewer ? *parts_.viewer : desktopViewer_);
    stripSettings_ = std::make_unique<StripSettings>(parts_.job, parts_.tables, parts_.scan, parts_.settings);
    colourSettings_ = std::make_unique<ColourSettings>(parts_.job);
    // The recording callback is optional: an empty function counts as not recording.
    colourSettings_->recording = [this] { return parts_.recording && parts_.recording(); };
    colourSettings_->message = [this](int nr) { return parts_.texts.message(nr); };
    // Redraws the changed head and every head linked to it by equalStripe in either direction. For
    // example, with h = 2, head 3's equalStripe = 2 and head 2's equalStripe = 1, heads 1, 2 and 3
    // are redrawn.
    QObject::connect(
        colourSettings_.get(), &ColourSettings::fieldStored, colourSettings_.get(), [this](int h, int) {
            // Equal heads took the settings too.
            for (int head = 1; head <= HeadPositions; ++head)
                if (head == h || parts_.job.head(head).equalStripe == h
                    || parts_.job.head(h).equalStripe == head)
                    parts_.scan.RedrawHead(head);
        });
    QObject::connect(colourSettings_.get(), &ColourSettings::settingsLine, colourSettings_.get(),
        [this](const QString &line) {
            // Without a settingsLine callback the line is dropped.
            if (parts_.settingsLine)
                parts_.settingsLine(line);
        });
    jobList_->namedReport = parts_.namedReport;
    jobList_->codeReport = parts_.codeReport;
    QObject::connect(jobList_.get(), &JobList::failureReported, jobList_.get(),
        [this](int message, const QString &detail) {
            // Without a reportFailure callback the failure goes nowhere.
            if (parts_.reportFailure)
                parts_.reportFailure(message, detail);
        });
}

RecipeDialogs::~RecipeDialogs() = default;

void RecipeDialogs::fill(RecipeOpeners &openers)
{
    openers.jobList = this;
    openers.stripSettings = this;
    openers.fieldEditor = this;
}

TFrmColorSettings &RecipeDialogs::colourSettingsWindow()
{
    // Built once and reused; its message callback routes back through show().
    if (!colourSettingsWindow_)
        colourSettingsWindow_ = std::make_unique<TFrmColorSettings>(
            *colourSettings_, parts_.job, &parts_.texts, [this](int message) { show(message); },
            parts_.parent);
    return *colourSettingsWindow_;
}

void RecipeDialogs::openFieldEditor(int head, int field)
{
    // The head count is copied before either path, so both the solid pick and the field window see
    // the current count.
    colourSettings_->headCount = parts_.headCount;
    // The solid-field pick applies only while the colour settings window is visible; otherwise the
    // click opens the field in that window.
    if (colourSettings_->waitingForSolid() && fieldEditorShown()) {
        colourSettings_->SolidFieldClicked(head, field);
        return;
    }
    colourSettingsWindow().showField(head, field);
}

bool RecipeDialogs::fieldEditorShown() const
{
    return colourSettingsWindow_ && colourSettingsWindow_->isVisible();
}

bool RecipeDialogs::waitingForSolidField() const
{
    return colourSettings_->waitingForSolid();
}

TFrmStripSetting &RecipeDialogs::stripSettingsWindow()
{
    // The apply action reads the recording state at the moment of applying, not when the window is
    // made.
    if (!stripSettingsWindow_)
        stripSettingsWindow_ = std::make_unique<TFrmStripSetting>(
            *stripSettings_, &parts_.texts,
            [this] { return stripSettings_->Apply(parts_.recording && parts_.recording()); },
            [this](int message) { show(message); }, parts_.parent);
    return *stripSettingsWindow_;
}

void RecipeDialogs::openStripSettings(int head)
{
    // The colour settings window is hidden, not destroyed, so it keeps its state for the next
    // field click.
    if (colourSettingsWindow_)
        colourSettingsWindow_->hide();
    stripSettingsWindow().open(head);
}

TFrmJobList &RecipeDialogs::jobListWindow()
{
    if (!jobListWindow_) {
        // These memos serve only construction; openJobList loads them again on every open.
        const MemoLabels memos = MemoLabels::load();
        TFrmJobList::Services services { *jobList_, parts_.db, parts_.settings, &parts_.texts, memos.shown,
            memos.caption, parts_.showKeyboard };
        jobListWindow_ = std::make_unique<TFrmJobList>(services, parts_.parent);
    }
    return *jobListWindow_;
}

void RecipeDialogs::openJobList()
{
    // The configuration may have changed the memo labels since the list was made.
    const MemoLabels memos = MemoLabels::load();
    // On the first call this also builds the window with the same memos, which setMemos then sets
    // once more.
    jobListWindow().setMemos(memos.shown, memos.caption);
    jobListWindow().open();
}

bool RecipeDialogs::confirm(int message)
{
    // Message numbers become language text here; showText instead shows its given text in an error
    // box.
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
