#pragma once

#include "PanelMemory.h"

#include <QList>
#include <QString>

// What the simulator's item groups (SimGroup) and record groups
// (SimRecordGroup) share.
namespace SimShared
{
// The panel's count n (count item n, 1 to 14): a word, low byte first; 0
// when the panel has none.
int count(const PanelMemory &memory, int n);
// Spreads the bits of a seed, so that near seeds give unrelated values.
quint32 mix(quint32 x);

// The group of the list with the name; null when there is none.
template<typename Group> const Group *findByName(const QList<Group> &groups, const QString &name)
{
    for (const Group &g : groups)
        if (g.name == name)
            return &g;
    return nullptr;
}
} // namespace SimShared
