/*
 * Holds the templated helpers behind every VorSettings accessor. Values pass through QVariant,
 * each access logs the key and value at debug level, and the writers and setCached return whether
 * anything changed, so callers emit their signals only then.
 */
#pragma once

// Template parts of VorSettings; included at the end of vorsettings.h.

#include "vordesktopapp/vorlogger.h"

#include <QDebug>
#include <QVariant>

template <typename T> T VorSettings::readKey(const QString &key, const T &defaultValue) const
{
    const QVariant raw = value(key, QVariant::fromValue(defaultValue));
    // When the stored variant cannot be converted to T, the default is returned rather than a
    // default-constructed T.
    const T result = raw.canConvert<T>() ? raw.value<T>() : defaultValue;
    qCDebug(lcSettings) << "Read" << key << "got value" << result << "from" << raw;
    return result;
}

template <typename T> bool VorSettings::writeKeyIfChanged(const QString &key, const T &value)
{
    const QVariant newValue = QVariant::fromValue(value);
    // Compared with the stored value, not the default: a key missing from the file is written.
    if (contains(key) && this->value(key) == newValue)
        return false;
    qCDebug(lcSettings) << "Write" << key << "set" << value << "as" << newValue;
    setValue(key, newValue);
    return true;
}

template <typename T> void VorSettings::writeKey(const QString &key, const T &value)
{
    const QVariant newValue = QVariant::fromValue(value);
    qCDebug(lcSettings) << "Write" << key << "set" << value << "as" << newValue;
    setValue(key, newValue);
}

template <typename T> bool VorSettings::setCached(const QString &key, T &member, const T &value)
{
    // T needs operator==; this touches only the member, never the file.
    if (member == value)
        return false;
    qCDebug(lcSettings) << "Set" << key << "prev:" << member << "new:" << value;
    member = value;
    return true;
}
