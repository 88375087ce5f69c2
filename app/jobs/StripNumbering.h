#pragma once

namespace tintor
{

class StripTables;

// The strip numbers of the loaded strip table: a job row stores strip numbers, the recipe holds
// 1-based positions in the loaded table.
class StripNumbering
{
public:
    virtual ~StripNumbering() = default;
    // Strip number of the strip at that position; 0 when there is none.
    virtual int stripNumber(int position) const = 0;
    // Position of the strip with that number; 0 when it is not in the table.
    virtual int stripPosition(int stripNo) const = 0;
};

// The numbering of a strip table as loaded (the table is read at each lookup, so a reload counts).
class StripTableNumbering final : public StripNumbering
{
public:
    explicit StripTableNumbering(const StripTables &tables)
        : tables_(tables)
    {
    }
    int stripNumber(int position) const override;
    int stripPosition(int stripNo) const override;

private:
    const StripTables &tables_;
};

} // namespace tintor
