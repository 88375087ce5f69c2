#pragma once
// Stand-ins for the head link's device and clock, and the protocol stack on them, shared by the
// tests of the head link, the protocol and what runs on them.

#include "FrameProcessor.h"
#include "HeadClock.h"
#include "HeadEmulatorProcess.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadPortDevice.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"
#include "ReadingConsumer.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"
#include "TtyHeadPort.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tintor::test
{

// A clock whose waits advance the tick at once and let pending events run.
class ManualHeadClock final : public HeadClock
{
public:
    uint32_t tick() override { return now_; }
    void wait(int milliseconds) override
    {
        waits.push_back(milliseconds);
        now_ += static_cast<uint32_t>(milliseconds);
        QCoreApplication::processEvents();
    }
    QDateTime now() override { return wallClock.addMSecs(now_ - Start); }
    void advance(uint32_t milliseconds) { now_ += milliseconds; }

    QDateTime wallClock { QDate(2026, 12, 13), QTime(1, 2, 3) };
    std::vector<int> waits;

private:
    static constexpr uint32_t Start = 1000;
    uint32_t now_ = Start;
};

// One driver call as a device saw it, with the clock's tick at the time.
struct PortCall {
    QString op;
    uint32_t tick = 0;
    QByteArray bytes; // written bytes, or the open index as text
};

// A device of the head link that records calls (with the clock's tick) and forwards them to
// another device, or answers them itself: devices attached, queued bytes, failing calls.
class RecordingHeadPort final : public HeadPortDevice
{
public:
    RecordingHeadPort(HeadClock &clock, HeadPortDevice *inner = nullptr)
        : clock_(clock)
        , inner_(inner)
    {
    }

    FtStatus listDevices(uint32_t &count) override
    {
        if (inner_)
            return inner_->listDevices(count);
        count = attached;
        return FT_OK;
    }
    FtStatus open(uint32_t index) override
    {
        log(QStringLiteral("open"), QByteArray::number(index));
        if (inner_)
            return inner_->open(index);
        if (failOpen != FT_OK)
            return failOpen;
        open_ = index < attached;
        return open_ ? FT_OK : FT_DEVICE_NOT_FOUND;
    }
    FtStatus close() override
    {
        log(QStringLiteral("close"));
        open_ = false;
        return inner_ ? inner_->close() : FT_OK;
    }
    bool isOpen() const override { return inner_ ? inner_->isOpen() : open_; }
    FtStatus read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead) override
    {
        if (inner_)
            return inner_->read(buffer, count, bytesRead);
        bytesRead = std::min<uint32_t>(count, static_cast<uint32_t>(incoming.size()));
        std::copy_n(incoming.constData(), bytesRead, buffer);
        incoming.remove(0, bytesRead);
        return FT_OK;
    }
    FtStatus write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten) override
    {
        log(QStringLiteral("write"), QByteArray(reinterpret_cast<const char *>(buffer), count));
        if (inner_)
            return inner_->write(buffer, count, bytesWritten);
        bytesWritten = count;
        return FT_OK;
    }
    FtStatus setBaudRate(int32_t baudRate) override
    {
        log(QStringLiteral("baud"), QByteArray::number(baudRate));
        return inner_ ? inner_->setBaudRate(baudRate) : FT_OK;
    }
    FtStatus setRts() override
    {
        log(QStringLiteral("rts"));
        return inner_ ? inner_->setRts() : FT_OK;
    }
    FtStatus setDtr() override
    {
        log(QStringLiteral("dtr"));
        return inner_ ? inner_->setDtr() : FT_OK;
    }
    FtStatus clearDtr() override
    {
        log(QStringLiteral("clrdtr"));
        return inner_ ? inner_->clearDtr() : FT_OK;
    }
    FtStatus queueStatus(uint32_t &count) override
    {
        if (inner_)
            return inner_->queueStatus(count);
        if (failQueue) {
            count = 0;
            return FT_IO_ERROR;
        }
        count = std::min(static_cast<uint32_t>(incoming.size()), queueReportLimit);
        return FT_OK;
    }
    QString description() const override { return QStringLiteral("recording"); }

    QStringList ops() const
    {
        QStringList names;
        for (const PortCall &call : calls)
            names.append(call.op);
        return names;
    }
    QByteArray written() const
    {
        QByteArray bytes;
        for (const PortCall &call : calls)
            if (call.op == QLatin1String("write"))
                bytes += call.bytes;
        return bytes;
    }

    std::vector<PortCall> calls;
    uint32_t attached = 1;
    FtStatus failOpen = FT_OK;
    bool failQueue = false;
    QByteArray incoming;
    // A terminal reports at most its line buffer as queued, however much is waiting.
    uint32_t queueReportLimit = UINT32_MAX;

private:
    void log(const QString &op, const QByteArray &bytes = {})
    {
        calls.push_back({ op, clock_.tick(), bytes });
    }

    HeadClock &clock_;
    HeadPortDevice *inner_;
    bool open_ = false;
};

// A consumer that keeps every reading it is given.
struct ReadingCollector final : ReadingConsumer {
    bool takeReading(const PatchReading &reading) override
    {
        readings.push_back(reading);
        return true;
    }
    std::vector<PatchReading> readings;
};

// Where the recording device of a protocol stack sends what it is asked: it answers itself, or
// forwards every call to the pseudo-terminal that the head emulator opens at linkPath().
enum class StackDevice { Recording, EmulatorTerminal };

// The head protocol on a link to a recording device, with the frame processing behind it, in a
// fresh program folder that keeps the protocol's service log. Clock: the clock of the test.
template <class Clock> struct ProtocolStackOn {
    explicit ProtocolStackOn(StackDevice device = StackDevice::Recording)
    {
        if (device == StackDevice::EmulatorTerminal)
            tty = std::make_unique<TtyHeadPort>(
                TtyHeadPort::Kind::PseudoTerminal, QStringList { linkPath() });
        auto recording = std::make_unique<RecordingHeadPort>(clock, tty.get());
        port = recording.get();
        api.setDevice(std::move(recording));
        api.setReportErrors(false);
        protocol.serviceLog().setFolder(home.path());
    }

    QString linkPath() const { return dir.filePath("heads"); }

    TempHome home;
    QTemporaryDir dir;
    Clock clock;
    std::unique_ptr<TtyHeadPort> tty; // with StackDevice::EmulatorTerminal
    RecordingHeadPort *port = nullptr;
    HeadPortApi api;
    ServiceStatusBar status;
    MeasurementModel model;
    HeadLink link { api, clock, status };
    FrameProcessor frames { model };
    HeadProtocol protocol { link, status, model, frames };
};

using ProtocolStack = ProtocolStackOn<ManualHeadClock>;

// The protocol stack on the head emulator's pseudo-terminal: two heads, measuring into a collector.
// Each test starts the emulator with its own options.
struct EmulatedHeads : ::testing::Test, ProtocolStack {
    EmulatedHeads()
        : ProtocolStackOn(StackDevice::EmulatorTerminal)
    {
        model.headCount = 2;
        model.modes.Measuring = true;
        model.setConsumer(ConsumerMode::Measuring, &collector);
    }

    // Starts the search for the link and waits until it is connected.
    void connectLink()
    {
        link.start();
        ASSERT_TRUE(waitUntil([this] { return link.connected(); }));
    }

    // Starts two emulated heads with the extra options and connects the link to them.
    void startHeads(const QStringList &extra = {})
    {
        ASSERT_TRUE(emulator.start(linkPath(), QStringList { "--heads", "2" } + extra));
        connectLink();
    }

    ReadingCollector collector;
    std::vector<PatchReading> &readings = collector.readings;
    HeadEmulatorProcess emulator;
};

// A measurement frame in the heads' layout.
QByteArray frameLine(int head, int repeat, int patch, int speed, int triggerIndex = 0, int channelBase = 100);

} // namespace tintor::test
