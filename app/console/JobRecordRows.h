#pragma once

#include "ConsoleOutputs.h"
#include "JobRecipe.h"
#include "JobRecord.h"

#include <functional>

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
    // The end-of-job statistics rows and the statistics grid's row count (title row included).
    struct Statistics {
        std::vector<JobBlocks::StatisticsRow> rows;
        int gridRows = 0;
    };
    // Where the statistics kept with the job's row at its end come from (none: no statistics lines).
    void setStatistics(std::function<Statistics()> source) { statistics_ = std::move(source); }

    bool createJobRow() override { return record_.CreateJobRow(job_).has_value(); }
    bool endJob() override
    {
        if (!statistics_)
            return record_.EndJob(job_);
        const Statistics s = statistics_();
        return record_.EndJob(job_, s.rows, s.gridRows);
    }

private:
    std::function<Statistics()> statistics_;
    JobRecord &record_;
    JobRecipe &job_;
};

} // namespace tintor
