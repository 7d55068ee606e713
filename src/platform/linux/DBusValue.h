#pragma once

#include <QDBusVariant>
#include <QVariant>

/// A property value as it arrives inside a D-Bus variant (`v`), unwrapped one level; a value that
/// is not wrapped comes back as it is.
inline QVariant plainDBusValue(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}
