#pragma once

#include "LineInput.h"
#include "LineModel.h"

#include <array>
#include <cstdint>

namespace tintor
{

// Cuts the received byte stream into lines and hands every complete line to the line input. The
// reception pane shows them: the line under assembly is its last line, complete lines stand above it. Lines of the text types ('E', 'M', 'S', 'T')
// keep their characters, lines of the binary types ('R', 'W') show every byte in escape form
// "[nnn]"; lines are cut at 128 characters and a 2-second gap ends the line under assembly.
class HeadLineAssembler
{
public:
    static constexpr int CutLength = 128;
    static constexpr uint32_t GapMs = 2000;
    static constexpr int TrimAfterCut = 2000;
    static constexpr int TrimAfterLine = 2005;

    HeadLineAssembler(LineModel &pane, LineInput &lines);

    // msSinceLastReception decides the gap rule.
    void ProcessReceivedBytes(const uint8_t *bytes, size_t count, uint32_t msSinceLastReception);
    // The reception pane was cleared: the line under assembly is dropped with it.
    void clear();

    static bool isLineType(uint8_t byte)
    {
        return byte == 'E' || byte == 'M' || byte == 'R' || byte == 'S' || byte == 'T' || byte == 'W';
    }

private:
    bool textClass() const
    {
        const char first = line_[0];
        return first == 'E' || first == 'M' || first == 'S' || first == 'T';
    }
    void appendChar(uint8_t byte) { line_[static_cast<size_t>(length_++)] = static_cast<char>(byte); }
    void appendEscape(uint8_t byte);
    void completeLine(int trimAbove);
    void startLine(int trimAbove);
    std::string_view current() const { return { line_.data(), static_cast<size_t>(length_) }; }

    LineModel &pane_;
    LineInput &lines_;
    std::array<char, LineModel::LineWidth> line_ {};
    int length_ = 0;
    bool pendingCr_ = false; // a CR whose fate waits for the next byte, possibly of the next read
    // The line just completed, kept apart from the line under assembly while the input reads it.
    std::array<char, LineModel::LineWidth> completed_ {};
};

} // namespace tintor
