#pragma once
// The signal lamp's stand-ins for the tests: its alarm timer on the test's clock, the towers that
// libsigtower simulates, and the driver on them.

#include "FileRegistryStore.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TestSupport.h"

#include <QFile>
#include <QList>
#include <QString>
#include <array>
#include <cstdlib>

namespace tintor::test
{

// The alarm timer on the test's clock: advance() moves time and fires when the interval ran out.
// A timer never advanced stays idle, as the lamp's timer is where no alarm sounds.
class ManualLampTimer final : public LampTimer
{
public:
    void start(int milliseconds) override
    {
        interval_ = milliseconds;
        elapsed_ = 0;
        active_ = true;
        ++starts;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void advance(int milliseconds)
    {
        for (int ms = 0; ms < milliseconds && active_; ++ms)
            if (++elapsed_ >= interval_) {
                elapsed_ = 0;
                emit timeout();
            }
    }
    int interval() const { return interval_; }
    int starts = 0;

private:
    int interval_ = 0;
    int elapsed_ = 0;
    bool active_ = false;
};

// The towers libsigtower simulates while the object lives, and the log of what they receive.
class SimulatedTowers
{
public:
    explicit SimulatedTowers(QString log)
        : log_(std::move(log))
    {
    }
    ~SimulatedTowers()
    {
        unsetenv("SIGTOWER_SIMULATE");
        unsetenv("SIGTOWER_SIMULATE_LOG");
        unsetenv("SIGTOWER_SIMULATE_UNPLUG_AFTER");
        unsetenv("SIGTOWER_SIMULATE_UNREADABLE");
    }
    SimulatedTowers(const SimulatedTowers &) = delete;
    SimulatedTowers &operator=(const SimulatedTowers &) = delete;

    // How many towers the library finds ("0", "1", "2").
    void simulate(const char *towers)
    {
        setenv("SIGTOWER_SIMULATE", towers, 1);
        setenv("SIGTOWER_SIMULATE_LOG", log_.toLocal8Bit().constData(), 1);
    }
    const QString &log() const { return log_; }
    // The five levels of the last "N" report the tower received, -1 each before any.
    std::array<int, 5> lastLevels() const
    {
        std::array<int, 5> levels { -1, -1, -1, -1, -1 };
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return levels;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 8 && fields.at(2) == "4E")
                for (int k = 0; k < 5; ++k)
                    levels[static_cast<size_t>(k)] = fields.at(3 + k).toInt(nullptr, 16);
        }
        return levels;
    }

private:
    QString log_;
};

// The lamp driver on the real libsigtower (built beside the test program), with simulated towers
// logging into a fresh program folder and the settings of that folder.
struct SimulatedLamp {
    TempHome home;
    SimulatedTowers towers { home.file(QStringLiteral("tower.log")) };
    FileRegistryStore store;
    Settings settings { store };
    SettingsLampOptions options { settings };
    ManualLampTimer timer;
    SigTowerLibrary library { binFile(QStringLiteral("libsigtower.so")) };
    LampDriver lamp { library, options, timer };
};

} // namespace tintor::test
