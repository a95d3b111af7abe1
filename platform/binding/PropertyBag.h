#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// A control's saved settings: values written under fixed keys when the form
// that holds the control is saved, and read back when it is loaded; a key
// that is missing reads as its default.
class PropertyBag
{
public:
    QVariant read(const QString &key, const QVariant &defaultValue) const;
    void write(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    // The keys in the order they were first written.
    QStringList keys() const { return m_keys; }

    // Into and out of a settings group.
    void save(QSettings &settings, const QString &group) const;
    static PropertyBag load(QSettings &settings, const QString &group);

private:
    QStringList m_keys;
    QVariantMap m_values;
};
