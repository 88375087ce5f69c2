#pragma once

#include <QObject>
#include <QVariant>

namespace tintor
{

// The numeric Tag of a control: the language loader gives captions and hints by it, and screens
// keep small per-control states in it. Stored as the dynamic property "tag"; 0 when unset.
inline void SetTag(QObject *object, int tag)
{
    object->setProperty("tag", tag);
}

inline int TagOf(const QObject *object)
{
    return object->property("tag").toInt();
}

} // namespace tintor
