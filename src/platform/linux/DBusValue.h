#pragma once

#include <QDBusVariant>
#include <QVariant>

/// True when `value` is a D-Bus variant (`v`) still wrapped as it arrived.
inline bool isDBusVariant(const QVariant& value) { return value.userType() == qMetaTypeId<QDBusVariant>(); }

/// A property value as it arrives inside a D-Bus variant (`v`), unwrapped one level; a value that
/// is not wrapped comes back as it is.
inline QVariant plainDBusValue(const QVariant& value)
{
    return isDBusVariant(value) ? value.value<QDBusVariant>().variant() : value;
}

/// The value inside every variant that wraps it: a variant may hold another variant.
inline QVariant innermostDBusValue(QVariant value)
{
    while (isDBusVariant(value))
        value = plainDBusValue(value);
    return value;
}
