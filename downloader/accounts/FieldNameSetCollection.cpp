/*
 * Holds the categories in a list, for order and access by position, and maps each case-folded
 * display name to its list index. Add keeps the two in step, and both forms of Item throw the same
 * error when nothing matches.
 */
#include "FieldNameSetCollection.h"

#include "common/KorvelError.h"

namespace
{

KorvelError missingElement()
{
    return KorvelError::fromCode(
        FieldNameSetCollection::MissingElementCode, QStringLiteral("Invalid procedure call or argument"));
}

} // namespace

void FieldNameSetCollection::Add(const FieldNameSet &set)
{
    const QString key = keyOf(set.DisplayName);
    if (m_index.contains(key))
        throw KorvelError::fromCode(DuplicateKeyCode,
            QStringLiteral("This key is already associated with an element of this collection"));
    // The size before the append is the new element's index: the first gets 0, which callers reach
    // as position 1.
    m_index.insert(key, m_sets.size());
    m_sets.append(set);
}

FieldNameSet FieldNameSetCollection::Item(int position) const
{
    if (position < 1 || position > m_sets.size())
        throw missingElement();
    return m_sets.at(position - 1);
}

FieldNameSet FieldNameSetCollection::Item(const QString &displayName) const
{
    const auto it = m_index.constFind(keyOf(displayName));
    if (it == m_index.cend())
        throw missingElement();
    return m_sets.at(it.value());
}

bool FieldNameSetCollection::contains(const QString &displayName) const
{
    return m_index.contains(keyOf(displayName));
}
