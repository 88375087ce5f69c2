#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace tintor
{

// The six texts of the service window's status line: 0 device, 1 link state, 2 last flush of the
// measurement table, 3 measurement table path (also the service log's name), 4 web speed,
// 5 repeat frequency. The engine writes them; the window only shows them.
class ServiceStatusBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 6;
    enum Panel { Device = 0, Link = 1, Flush = 2, TablePath = 3, Speed = 4, Frequency = 5 };

    using QObject::QObject;

    const QString &text(int panel) const { return texts_.at(static_cast<size_t>(panel)); }
    void setText(int panel, const QString &text);

signals:
    void textChanged(int panel, const QString &text);

private:
    std::array<QString, PanelCount> texts_;
};

} // namespace tintor
