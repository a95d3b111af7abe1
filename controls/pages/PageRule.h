#pragma once

#include "platform/ui/GridColumn.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <climits>

// One rule of a page field, as data: what the field's control shows, allows
// or offers, decided from the panel revision, the page's limits or another
// field. The page evaluates its rules when it is bound, when the limits or
// the revision change, on a partition change and on each notification of a
// field. A rule never changes a stored value: it changes what may be entered.
// Anything that asks the operator or has side effects is page code.
struct PageRule {
    enum class Kind {
        Ul864Forbidden, // disabled (value kept) while the system is bound by UL 864
        ShownInRevisions, // the row (or grid column) shown only for panel revisions from..to
        EnabledInRevisions, // enabled only for panel revisions from..to
        BoundInRevisions, // bound only for panel revisions from..to (two fields share a column)
        EnabledWhen, // enabled while another field holds a value (non-zero, non-empty, or equal to value)
        MaxFromLimit, // the range's maximum is a limit of the page (+ offset)
        ItemsUpToLimit, // the list: items, then first..limit (+ offset), then the later items by revision
        ItemsInRevisions, // the list for panel revisions from..to (the first matching rule wins)
    };

    Kind kind = Kind::Ul864Forbidden;
    int from = 0;
    int to = INT_MAX;
    QString name; // the limit (ItemsUpToLimit, MaxFromLimit) or the other field's property (EnabledWhen)
    QVariant value;
    int offset = 0;
    int first = 1;
    QString numberFormat; // of the numbered entries ("%1"); empty: the plain number
    QList<GridValueItem> items;
    QList<GridValueItem> laterItems; // after the numbers, from revision laterFrom on
    int laterFrom = 0;

    static PageRule ul864Forbidden() { return {}; }
    static PageRule shownIn(int from, int to = INT_MAX)
    {
        return revisions(Kind::ShownInRevisions, from, to);
    }
    static PageRule enabledIn(int from, int to = INT_MAX)
    {
        return revisions(Kind::EnabledInRevisions, from, to);
    }
    static PageRule boundIn(int from, int to = INT_MAX)
    {
        return revisions(Kind::BoundInRevisions, from, to);
    }
    static PageRule enabledWhen(const QString &property, const QVariant &equalTo = {})
    {
        PageRule r;
        r.kind = Kind::EnabledWhen;
        r.name = property;
        r.value = equalTo;
        return r;
    }
    static PageRule maxFromLimit(const QString &limit, int offset = 0)
    {
        PageRule r;
        r.kind = Kind::MaxFromLimit;
        r.name = limit;
        r.offset = offset;
        return r;
    }
    // "OFF", 1 to SensorMax: upToLimit("SensorMax").startingWith({{0, "OFF"}}).
    static PageRule upToLimit(const QString &limit, int first = 1, int offset = 0)
    {
        PageRule r;
        r.kind = Kind::ItemsUpToLimit;
        r.name = limit;
        r.first = first;
        r.offset = offset;
        return r;
    }
    static PageRule itemsIn(int from, int to, const QList<GridValueItem> &items)
    {
        PageRule r = revisions(Kind::ItemsInRevisions, from, to);
        r.items = items;
        return r;
    }

    PageRule &startingWith(const QList<GridValueItem> &entries)
    {
        items = entries;
        return *this;
    }
    // Partitions 1 to PartitionMax with "Global" above revision 5:
    // upToLimit("PartitionMax").endingWith({{255, "Global"}}, 6).
    PageRule &endingWith(const QList<GridValueItem> &entries, int fromRevision = 0)
    {
        laterItems = entries;
        laterFrom = fromRevision;
        return *this;
    }
    PageRule &numbered(const QString &format)
    {
        numberFormat = format;
        return *this;
    }

    bool inRevision(int revision) const { return revision >= from && revision <= to; }
    // The entries of a list rule for these limits and this revision.
    QList<GridValueItem> listFor(int limit, int revision) const;

private:
    static PageRule revisions(Kind kind, int from, int to)
    {
        PageRule r;
        r.kind = kind;
        r.from = from;
        r.to = to;
        return r;
    }
};
