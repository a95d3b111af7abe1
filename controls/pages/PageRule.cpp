/*
 * Turns a list rule into its entries: limit 8 with offset -1 numbers 1 to 7, and a last below
 * first numbers none.
 */
#include "PageRule.h"

QList<GridValueItem> PageRule::listFor(int limit, int revision) const
{
    if (kind == Kind::ItemsInRevisions)
        return items;
    QList<GridValueItem> list = items;
    const int last = limit + offset;
    for (int n = first; n <= last; ++n)
        list << GridValueItem { n, numberFormat.isEmpty() ? QString::number(n) : numberFormat.arg(n) };
    if (revision >= laterFrom)
        list << laterItems;
    return list;
}
