#pragma once

#include "ConsoleOutputs.h"
#include "JobRecipe.h"
#include "JobRecord.h"

namespace tintor
{

// The job's row through the job record of the Job table.
class JobRecordRows final : public JobRows
{
public:
    JobRecordRows(JobRecord &record, JobRecipe &job)
        : record_(record)
        , job_(job)
    {
    }
    bool createJobRow() override { return record_.CreateJobRow(job_).has_value(); }
    bool endJob() override { return record_.EndJob(job_); }

private:
    JobRecord &record_;
    JobRecipe &job_;
};

} // namespace tintor
