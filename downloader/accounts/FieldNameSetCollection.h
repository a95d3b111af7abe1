#pragma once

#include "FieldNameSet.h"

#include <QHash>
#include <QList>
#include <QString>

// The job categories of a form, keyed by display name (without regard to
// letter case) and enumerated in the order they were added.
class FieldNameSetCollection
{
public:
    // A display name that is already present (KorvelError with the
    // collection's duplicate-key code); nothing is added.
    void Add(const FieldNameSet &set);
    // By position from 1, or by display name; a missing one throws the
    // collection's missing-element error.
    FieldNameSet Item(int position) const;
    FieldNameSet Item(const QString &displayName) const;
    bool contains(const QString &displayName) const;
    int count() const { return int(m_sets.size()); }

    // Enumeration in insertion order.
    QList<FieldNameSet>::const_iterator begin() const { return m_sets.cbegin(); }
    QList<FieldNameSet>::const_iterator end() const { return m_sets.cend(); }

    // The codes of the collection errors.
    static constexpr quint32 DuplicateKeyCode = 0x800A01C9u;
    static constexpr quint32 MissingElementCode = 0x800A0005u;

private:
    static QString keyOf(const QString &displayName) { return displayName.toCaseFolded(); }

    QList<FieldNameSet> m_sets;
    QHash<QString, qsizetype> m_index;
};
