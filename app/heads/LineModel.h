#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tintor
{

// A bounded pane of text lines (reception, per-head, service and debug panes). Lines are Latin-1
// bytes of at most LineWidth characters kept in slots allocated once, so adding a line never
// allocates. When a line is added beyond the limit, the oldest trimCount lines are dropped.
class LineModel
{
public:
    static constexpr int LineWidth = 160;

    LineModel(int limit, int trimCount = 1);

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    int limit() const { return limit_; }
    // For a view that follows the pane: lines appended since the start, and a counter that moves
    // whenever lines are rewritten (the last line replaced, the pane cleared). Lines dropped from
    // the top move neither.
    std::uint64_t appended() const { return appended_; }
    std::uint64_t rewrites() const { return rewrites_; }
    std::string_view line(int index) const;
    std::string_view last() const { return count_ ? line(count_ - 1) : std::string_view(); }
    QString text(int index) const { return toQString(line(index)); }
    QStringList lines() const;

    void append(std::string_view text);
    void append(const QString &text);
    // Replaces the last line (adds one when the pane is empty).
    void setLast(std::string_view text);
    void removeFirst(int lines = 1);
    void clear();
    // A new limit (at least 1): the slots are made anew, the newest lines stay; lines beyond the
    // new limit leave the top as dropped lines do.
    void setLimit(int limit);

    static QString toQString(std::string_view text)
    {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    char *slot(int index) { return storage_.data() + static_cast<size_t>(physical(index)) * LineWidth; }
    int physical(int index) const { return (first_ + index) % capacity_; }
    void store(int index, std::string_view text);

    int limit_;
    int trimCount_;
    int capacity_;
    int first_ = 0;
    int count_ = 0;
    std::uint64_t appended_ = 0;
    std::uint64_t rewrites_ = 0;
    std::vector<char> storage_;
    std::vector<uint8_t> lengths_;
};

} // namespace tintor
