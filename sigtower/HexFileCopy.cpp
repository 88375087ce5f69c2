#include "HexFileCopy.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sigtower
{

namespace
{

constexpr size_t blockSize = 512;
constexpr int lineLength = 80;

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Up to two hex digits at `at`; 0 when there are none.
uint8_t hexByte(const char *line, size_t length, size_t at)
{
    int value = 0;
    for (size_t k = at; k < at + 2 && k < length && isHexDigit(line[k]); ++k)
        value = value * 16 + hexValue(line[k]);
    return static_cast<uint8_t>(value);
}

// A byte that hex text never holds: NUL and the other control bytes but the white space ones.
bool isTextByte(int c)
{
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads up to 80 characters of the next line (its line feed included). The file's last line
// ends as if it had a line feed, so its last value keeps its separator. `text` turns false when
// the line holds a byte that is not text.
bool readLine(FILE *file, std::array<char, lineLength + 2> &line, size_t &length, bool &text)
{
    length = 0;
    int c = EOF;
    while (length < lineLength && (c = std::fgetc(file)) != EOF) {
        text = text && isTextByte(c);
        line[length++] = static_cast<char>(c);
        if (c == '\n')
            return true;
    }
    if (length == 0)
        return false;
    // A line of exactly 80 characters keeps its own line feed; the end of the file counts as one.
    const int next = length == lineLength ? std::fgetc(file) : EOF;
    if (next == EOF || next == '\n')
        line[length++] = '\n';
    else
        std::ungetc(next, file);
    return true;
}

bool writeBlock(int fd, const std::array<uint8_t, blockSize> &block)
{
    size_t written = 0;
    while (written < block.size()) {
        const ssize_t n = ::write(fd, block.data() + written, block.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int copyHexFile(const char *source, const char *target, int maximumPairs)
{
    if (!source || !target)
        return 0;
    FILE *input = std::fopen(source, "re");
    if (!input)
        return 0;
    const int output = ::open(target, O_RDWR | O_SYNC | O_CLOEXEC);
    if (output < 0 || ::flock(output, LOCK_EX | LOCK_NB) != 0) {
        if (output >= 0)
            ::close(output);
        std::fclose(input);
        return 0;
    }

    std::array<uint8_t, blockSize> block {};
    size_t filled = 0;
    long pairs = 0;
    bool ok = true;
    bool done = false;
    bool text = true;
    std::array<char, lineLength + 2> line {};
    size_t length = 0;
    bool haveLine = readLine(input, line, length, text);
    if (haveLine && !isHexDigit(line[0])) {
        text = true; // the header line is not read for values
        haveLine = readLine(input, line, length, text);
    }
    while (ok && !done && haveLine && length > 0 && isHexDigit(line[0])) {
        if (!text) {
            ok = false; // not a hex file: what is left of it is not written
            filled = 0;
            break;
        }
        for (size_t at = 0; at < length && isHexDigit(line[at]); at += 6) {
            const uint8_t first = hexByte(line.data(), length, at);
            const size_t secondAt = at + 3;
            const uint8_t second = length >= secondAt + 3 ? hexByte(line.data(), length, secondAt) : 0;
            block[filled++] = second;
            block[filled++] = first;
            if (filled == blockSize) {
                ok = writeBlock(output, block);
                block.fill(0);
                filled = 0;
            }
            ++pairs;
            if (!ok || (maximumPairs > 0 && pairs >= maximumPairs)) {
                done = true;
                break;
            }
        }
        if (!done)
            haveLine = readLine(input, line, length, text);
    }
    if (ok && filled > 0)
        ok = writeBlock(output, block);
    // A source without a single value, or one that could not be read to its end, is no hex file.
    if (pairs == 0 || (!done && std::ferror(input)))
        ok = false;

    ::close(output);
    std::fclose(input);
    return ok ? 1 : 0;
}

} // namespace sigtower
