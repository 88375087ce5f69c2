/*
 * Finds the towers through hidapi and wraps each in a TowerPort. For each enumerated device with
 * the tower's vendor and product, it reads the report lengths from the hidraw report descriptor
 * and opens two handles on the path. Each skipped device gets a reason in leftOut_. Reads on
 * unnumbered devices add the report id byte 0 in front, so callers see the id first.
 */
#include "HidrawTransport.h"

#include "ReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sigtower
{

namespace
{

// Empty when the lengths were read, else why not.
std::string readReportLengths(const char *path, ReportLengths &lengths)
{
    // Opened without blocking and only to query the descriptor; this handle is closed before
    // hidapi opens the node.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    std::string reason;
    int size = 0;
    hidraw_report_descriptor descriptor {};
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0)
        reason = std::strerror(errno);
    else if (size <= 0)
        reason = "empty";
    else {
        // The kernel fills at most HID_MAX_DESCRIPTOR_SIZE bytes, so a larger reported size is
        // clamped to the buffer.
        descriptor.size = static_cast<__u32>(std::min<int>(size, HID_MAX_DESCRIPTOR_SIZE));
        if (::ioctl(fd, HIDIOCGRDESC, &descriptor) != 0)
            reason = std::strerror(errno);
    }
    ::close(fd);
    if (reason.empty())
        lengths = parseReportDescriptor(descriptor.value, descriptor.size);
    return reason;
}

// Two handles on the same node, one for output reports and one for input reports.
class HidrawTower final : public TowerPort
{
public:
    HidrawTower(hid_device *writer, hid_device *reader, ReportLengths lengths)
        : writer_(writer)
        , reader_(reader)
        , lengths_(lengths)
    {
    }
    ~HidrawTower() override
    {
        closeWrite();
        if (reader_)
            hid_close(reader_);
    }

    int inputReportLength() const override { return lengths_.input; }
    int outputReportLength() const override { return lengths_.output; }

    bool write(const uint8_t *report, size_t length) override
    {
        // hidraw drops the leading report id 0 of devices without numbered reports.
        return writer_ && hid_write(writer_, report, length) == static_cast<int>(length);
    }

    int read(uint8_t *report, size_t capacity, int timeoutMs) override
    {
        // Needs room for the id byte and at least one data byte.
        if (!reader_ || capacity < 2)
            return -1;
        if (lengths_.numbered)
            return hid_read_timeout(reader_, report, capacity, timeoutMs);
        // Unnumbered input reports come without an id: put the 0 in front.
        report[0] = 0;
        const int got = hid_read_timeout(reader_, report + 1, capacity - 1, timeoutMs);
        // Counts the added id byte; 0 on timeout and -1 on error pass through unchanged.
        return got > 0 ? got + 1 : got;
    }

    void closeWrite() override
    {
        if (writer_)
            hid_close(writer_);
        // Nulled so a later closeWrite or the destructor does not close the writer twice.
        writer_ = nullptr;
    }

private:
    hid_device *writer_;
    hid_device *reader_;
    ReportLengths lengths_;
};

} // namespace

HidrawTransport::HidrawTransport()
{
    hid_init();
}

HidrawTransport::~HidrawTransport() = default;

std::vector<std::unique_ptr<TowerPort>> HidrawTransport::findTowers(int maximum)
{
    std::vector<std::unique_ptr<TowerPort>> towers;
    // Cleared on each search, so leftOut describes only the last call.
    leftOut_.clear();
    hid_device_info *devices = hid_enumerate(TowerVendorId, TowerProductId);
    for (hid_device_info *info = devices; info && static_cast<int>(towers.size()) < maximum;
         info = info->next) {
        if (!info->path || info->vendor_id != TowerVendorId || info->product_id != TowerProductId)
            continue;
        ReportLengths lengths;
        const std::string unreadable = readReportLengths(info->path, lengths);
        if (!unreadable.empty()) {
            leftOut_.push_back(
                std::string(info->path) + ": report descriptor cannot be read (" + unreadable + ")");
            continue;
        }
        hid_device *writer = hid_open_path(info->path);
        // The reader is opened only when the writer was, and a lone writer is closed, so a
        // half-opened device keeps no handle.
        hid_device *reader = writer ? hid_open_path(info->path) : nullptr;
        if (!writer || !reader) {
            if (writer)
                hid_close(writer);
            leftOut_.push_back(std::string(info->path) + ": cannot be opened for reading and writing");
            continue;
        }
        // From here on the tower owns both handles.
        towers.push_back(std::make_unique<HidrawTower>(writer, reader, lengths));
    }
    hid_free_enumeration(devices);
    return towers;
}

void HidrawTransport::wait(int milliseconds)
{
    // For example, 1500 ms gives 1 s and 500000000 ns; nanosleep writes the time still left into
    // pause, so a signal resumes the sleep instead of restarting it.
    timespec pause { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

} // namespace sigtower
