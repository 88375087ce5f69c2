/*
 * Saves and restores a widget's geometry and window state as five DWORD values under its window
 * key. save writes them in order and stops at the first write that fails. restore reads all five
 * first and applies nothing unless every one parses as a number.
 */
#include "WindowState.h"

#include <QWidget>

namespace tintor
{

WindowState::WindowState(RegistryStore &store)
    : store_(store)
{
}

RegWriteResult WindowState::save(const QWidget &window) const
{
    const QString key = store_.windowKeyPath(window.objectName());
    // A maximised or minimised window stores its normal geometry, so a restore returns to the size
    // the window had before.
    const QRect geometry
        = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    const int state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
    const std::pair<const char *, int> values[] = { { "Left", geometry.x() }, { "Top", geometry.y() },
        { "Width", geometry.width() }, { "Height", geometry.height() }, { "State", state } };
    for (const auto &[name, value] : values) {
        RegWriteResult result
            = store_.write(RegRoot::CurrentUser, key, QLatin1String(name), value, regcode::Dword);
        if (!result)
            return result;
    }
    return {};
}

bool WindowState::restore(QWidget &window, bool positionOnly) const
{
    const QString key = store_.windowKeyPath(window.objectName());
    int values[5] = {};
    const char *names[5] = { "Left", "Top", "Width", "Height", "State" };
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i]
            = RegistryStore::toInt(store_.read(RegRoot::CurrentUser, key, QLatin1String(names[i])), &ok);
        if (!ok)
            return false;
    }
    // A saved width or height of zero or less falls back to moving the window only.
    if (positionOnly || values[2] <= 0 || values[3] <= 0)
        window.move(values[0], values[1]);
    else
        window.setGeometry(values[0], values[1], values[2], values[3]);
    // Only the maximised state is applied; a saved minimised state (1) comes back as a normal
    // window.
    if (values[4] == 2)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace tintor
