/*
 * Mirrors a LineModel's lines into a read-only, unwrapped QPlainTextEdit. refresh compares the
 * pane's appended and rewrites counters with the ones saved at the last sync. If nothing was
 * rewritten it appends only the new lines and cuts the lines the pane dropped from the document's
 * top. Otherwise rewrite rebuilds the whole text.
 */
#include "PaneFeed.h"

#include "LineModel.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tintor
{

PaneFeed::PaneFeed(const LineModel &pane, QPlainTextEdit &view)
    : pane_(pane)
    , view_(view)
{
    view_.setReadOnly(true);
    view_.setLineWrapMode(QPlainTextEdit::NoWrap);
    view_.setUndoRedoEnabled(false);
    view_.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void PaneFeed::rewrite()
{
    QString text;
    // Reserves about 100 characters per line so the joined text rarely reallocates.
    text.reserve(pane_.count() * 100);
    for (int i = 0; i < pane_.count(); ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += pane_.text(i);
    }
    view_.setPlainText(text);
    // The cursor goes to the end so the view opens on the newest line.
    view_.moveCursor(QTextCursor::End);
    view_.horizontalScrollBar()->setValue(0);
    shown_ = pane_.count();
    appended_ = pane_.appended();
    rewrites_ = pane_.rewrites();
    synced_ = true;
}

void PaneFeed::refresh()
{
    // The first call, or any rewrite in the pane since the last sync, needs the whole text.
    if (!synced_ || pane_.rewrites() != rewrites_)
        return rewrite();
    // The counters are 64-bit totals, so the difference counts the lines appended since the last
    // sync.
    const std::uint64_t fresh = pane_.appended() - appended_;
    // With more fresh lines than the pane holds, some of them are already gone, so the view cannot
    // be patched; an empty view is rebuilt too.
    if (fresh > static_cast<std::uint64_t>(pane_.count()) || shown_ == 0)
        return rewrite();
    const int added = static_cast<int>(fresh);
    // Taken before appending, because appending raises the maximum; only a view that was scrolled
    // to the end follows the new lines.
    const bool atEnd = view_.verticalScrollBar()->value() == view_.verticalScrollBar()->maximum();
    if (added > 0) {
        QString text;
        for (int i = pane_.count() - added; i < pane_.count(); ++i) {
            if (!text.isEmpty() || i > pane_.count() - added)
                text += QLatin1Char('\n');
            text += pane_.text(i);
        }
        view_.appendPlainText(text);
    }
    // Lines the pane dropped from its top leave the view as well.
    const int drop = shown_ + added - pane_.count();
    if (drop > 0) {
        QTextCursor cursor(view_.document());
        cursor.movePosition(QTextCursor::Start);
        // Selects from the start across drop block boundaries, so whole lines go, including their
        // breaks.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
        cursor.removeSelectedText();
    }
    shown_ = pane_.count();
    appended_ = pane_.appended();
    if (atEnd)
        view_.verticalScrollBar()->setValue(view_.verticalScrollBar()->maximum());
    view_.horizontalScrollBar()->setValue(0);
}

} // namespace tintor
