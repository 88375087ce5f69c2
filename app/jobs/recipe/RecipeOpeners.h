#pragma once

namespace tintor
{

// The screens the recipe editor opens. Each is filled by the subsystem that owns the screen; while
// one is absent its button does nothing.

// The logo: login, then the configuration screen, modally. Returns after the screen was left; the
// owner has then reloaded the strip and trigger tables the configuration may have changed.
class RecipeConfigurationOpener
{
public:
    virtual ~RecipeConfigurationOpener() = default;
    virtual void openConfigurationAfterLogin() = 0;
};

// "Database": the job list.
class JobListOpener
{
public:
    virtual ~JobListOpener() = default;
    virtual void openJobList() = 0;
};

// "Full scan" on the "Extra" panel.
class FullScanOpener
{
public:
    virtual ~FullScanOpener() = default;
    virtual void openFullScan(bool cmyk) = 0;
};

// The button under a head's strip picture: the head's strip settings, modally.
class StripSettingsOpener
{
public:
    virtual ~StripSettingsOpener() = default;
    virtual void openStripSettings(int head) = 0;
};

// A click on a field of a strip picture (edit mode): the field's colour settings.
class FieldEditorOpener
{
public:
    virtual ~FieldEditorOpener() = default;
    virtual void openFieldEditor(int head, int field) = 0;
    virtual bool fieldEditorShown() const = 0;
    // The field editor waits for the click on a solid field.
    virtual bool waitingForSolidField() const = 0;
};

struct RecipeOpeners {
    RecipeConfigurationOpener *configuration = nullptr;
    JobListOpener *jobList = nullptr;
    FullScanOpener *fullScan = nullptr;
    StripSettingsOpener *stripSettings = nullptr;
    FieldEditorOpener *fieldEditor = nullptr;
};

} // namespace tintor
