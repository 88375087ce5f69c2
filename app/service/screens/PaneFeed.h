#pragma once

#include <cstdint>

class QPlainTextEdit;

namespace tintor
{

class LineModel;

// Shows a pane of text lines in a text view: on every refresh only the lines appended since the
// last one go to the view and the lines the pane dropped leave its top; the view is written anew
// only when the pane rewrote lines (cleared it, replaced its last line).
class PaneFeed
{
public:
    PaneFeed(const LineModel &pane, QPlainTextEdit &view);

    void refresh();
    const LineModel &pane() const { return pane_; }
    QPlainTextEdit &view() { return view_; }

private:
    void rewrite();

    const LineModel &pane_;
    QPlainTextEdit &view_;
    bool synced_ = false;
    std::uint64_t appended_ = 0;
    std::uint64_t rewrites_ = 0;
    int shown_ = 0;
};

} // namespace tintor
