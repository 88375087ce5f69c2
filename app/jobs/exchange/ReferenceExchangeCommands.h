#pragma once

#include "ReferenceExchange.h"

#include <functional>

namespace tintor
{

class RecipeMessages;
class ReferenceScan;

// Where the operator wants the references written to or read from; an empty path: cancelled.
class ReferenceFileChooser
{
public:
    virtual ~ReferenceFileChooser() = default;
    virtual QString exportPath() = 0; // ".cxf" or ".csv"
    virtual QString importPath() = 0; // ".cxf" or ".csv"
};

// The recipe editor's "Export references" and "Import references": the fields of each head as the
// editor shows them (the scanned strip, else the job's), the file asked from the chooser, and what
// went wrong, or which file was written or read, through the editor's messages.
class ReferenceExchangeCommands
{
public:
    ReferenceExchangeCommands(JobRecipe &job, const ReferenceScan &scan, RecipeMessages &messages);

    void setChooser(ReferenceFileChooser *chooser) { chooser_ = chooser; }
    ReferenceFileChooser *chooser() const { return chooser_; }
    // The time written into exported files.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    ExchangeFieldCounts fieldCounts() const;

    // Ask for a file and write or read it; false when cancelled or refused (the message shown), true
    // when done (what was done shown, with the file).
    bool exportReferences();
    bool importReferences();
    bool exportTo(const QString &path);
    bool importFrom(const QString &path);

private:
    JobRecipe &job_;
    const ReferenceScan &scan_;
    RecipeMessages &messages_;
    ReferenceFileChooser *chooser_ = nullptr;
};

} // namespace tintor
