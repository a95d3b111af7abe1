/*
 * Keeps values in a map beside a list of keys in first-written order; write() alone fills both,
 * also on loading, so they stay in step.
 */
#include "PropertyBag.h"

#include <QSettings>

QVariant PropertyBag::read(const QString &key, const QVariant &defaultValue) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? defaultValue : it.value();
}

void PropertyBag::write(const QString &key, const QVariant &value)
{
    // Writing a, b, then a again leaves the keys as a, b.
    if (!m_values.contains(key))
        m_keys << key;
    m_values.insert(key, value);
}

bool PropertyBag::contains(const QString &key) const
{
    return m_values.contains(key);
}

void PropertyBag::save(QSettings &settings, const QString &group) const
{
    settings.beginGroup(group);
    // Empties the group first, so keys from an earlier save that this bag lacks do not linger.
    settings.remove(QString());
    for (const QString &key : m_keys)
        settings.setValue(key, m_values.value(key));
    settings.endGroup();
}

PropertyBag PropertyBag::load(QSettings &settings, const QString &group)
{
    PropertyBag bag;
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys)
        bag.write(key, settings.value(key));
    settings.endGroup();
    return bag;
}
