/*
 * Keeps one node of the address tree: its tags and its sub-groups, both sorted by name regardless
 * of case, with unique names that contain no dot. One mutex guards the two lists, and readers get
 * copies whose shared pointers keep the objects alive after the lock is released. Paths and the
 * owning device are found by climbing the parent pointers. Saving writes the tags and then the
 * sub-groups, recursively; loading rebuilds them through the same insert methods, so a file has to
 * meet the same rules, and one that does not ends in an ArchiveError.
 */
#include "OTagGroup.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "ODevice.h"
#include "platform/base/LogText.h"
#include "platform/opc/OpcTypes.h"

namespace
{
// Groups nest only device > port in files this server writes; a deeper tree
// is a damaged file, not a reason to exhaust the stack.
constexpr int MaxDepth = 16;
} // namespace

OTagGroup::OTagGroup(const QString &name)
    : m_name(name)
{
}

OTagGroup::~OTagGroup() = default;

// Climbs until an ODevice answers with itself; a tree whose root is a plain group gives nullptr.
ODevice *OTagGroup::device()
{
    return m_parent ? m_parent->device() : nullptr;
}

// The closing dot lets a tag's name be appended directly. A plain root contributes nothing, so
// below it group A gives "A." and its sub-group B gives "A.B.".
QString OTagGroup::path() const
{
    if (!m_parent)
        return {};
    return m_parent->path() + m_name + QLatin1Char('.');
}

QList<TagPtr> OTagGroup::tags() const
{
    QMutexLocker locker(&m_listLock);
    return m_tags;
}

QList<GroupPtr> OTagGroup::subGroups() const
{
    QMutexLocker locker(&m_listLock);
    return m_subGroups;
}

TagPtr OTagGroup::findTag(const QString &name, Qt::CaseSensitivity cs) const
{
    // Insertion ignores case when it looks for duplicates, so at most one tag can match, whichever
    // case rule the caller picks.
    QMutexLocker locker(&m_listLock);
    for (const TagPtr &tag : m_tags) {
        if (tag->name().compare(name, cs) == 0)
            return tag;
    }
    return {};
}

GroupPtr OTagGroup::findGroup(const QString &name, Qt::CaseSensitivity cs) const
{
    QMutexLocker locker(&m_listLock);
    for (const GroupPtr &group : m_subGroups) {
        if (group->name().compare(name, cs) == 0)
            return group;
    }
    return {};
}

namespace
{
// The caller holds the list's lock. A dot is refused because it separates the parts of a path. A
// refused item leaves the list unchanged.
template<typename Ptr> OTagGroup::InsertResult insertSorted(QList<Ptr> &list, const Ptr &item)
{
    const QString name = item->name();
    if (name.contains(QLatin1Char('.')))
        return OTagGroup::InsertResult::NameHasDot;
    // The end of the list also stands for "no place found yet". With com1 and com3 in the list and
    // com2 to add, it starts at 2, com3 sets it to 1, and com2 goes between them. The order is
    // that of text, so com10 comes before com2.
    qsizetype at = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int order = list.at(i)->name().compare(name, Qt::CaseInsensitive);
        if (order == 0)
            return OTagGroup::InsertResult::NameExists;
        if (order > 0 && at == list.size())
            at = i;
    }
    list.insert(at, item);
    return OTagGroup::InsertResult::Inserted;
}
} // namespace

OTagGroup::InsertResult OTagGroup::insertTag(const TagPtr &tag)
{
    QMutexLocker locker(&m_listLock);
    return insertSorted(m_tags, tag);
}

OTagGroup::InsertResult OTagGroup::insertGroup(const GroupPtr &group)
{
    QMutexLocker locker(&m_listLock);
    const InsertResult result = insertSorted(m_subGroups, group);
    // A refused group keeps the parent it had.
    if (result == InsertResult::Inserted)
        group->setParent(this);
    return result;
}

GroupPtr OTagGroup::removeGroup(const QString &name)
{
    QMutexLocker locker(&m_listLock);
    for (qsizetype i = 0; i < m_subGroups.size(); ++i) {
        if (m_subGroups.at(i)->name().compare(name, Qt::CaseInsensitive) == 0) {
            GroupPtr group = m_subGroups.takeAt(i);
            // The caller's pointer keeps the group alive; without a parent its path() and device()
            // no longer lead into this tree.
            group->setParent(nullptr);
            return group;
        }
    }
    return {};
}

void OTagGroup::serialize(ArchiveWriter &archive) const
{
    serializeGroupData(archive);
}

void OTagGroup::serializeGroupData(ArchiveWriter &archive) const
{
    // Both lists are copied first, so the counts written match the objects that follow even when
    // another thread inserts meanwhile, and the lock is not held through the recursion.
    const QList<TagPtr> tags = this->tags();
    const QList<GroupPtr> groups = subGroups();
    archive.writeString(m_name);
    archive.writeString(m_description);
    archive.writeWord(m_value);
    archive.writeCount(quint32(tags.size()));
    for (const TagPtr &tag : tags) {
        archive.writeNewObject(QStringLiteral("OKorvelServerTag"), OKorvelServerTag::Schema);
        tag->serialize(archive);
    }
    archive.writeCount(quint32(groups.size()));
    for (const GroupPtr &group : groups) {
        // The name comes from a virtual method, so a nested device is stored as ODevice and
        // loading can create the matching class.
        archive.writeNewObject(group->className(), Schema);
        group->serialize(archive);
    }
}

void OTagGroup::load(ArchiveReader &archive, int depth)
{
    loadGroupData(archive, depth);
}

void OTagGroup::loadGroupData(ArchiveReader &archive, int depth)
{
    // Counting from 0 at the top, depths 0 to 16 are accepted and 17 throws.
    if (depth > MaxDepth)
        throw ArchiveError(QStringLiteral("The groups nest too deeply."));
    m_name = archive.readString();
    m_description = archive.readString();
    m_value = archive.readWord();
    // Found through the parent, which must therefore be set before loading; an ODevice finds
    // itself.
    ODevice *dev = device();
    const quint32 tagCount = archive.readCount();
    for (quint32 i = 0; i < tagCount; ++i) {
        const ArchiveReader::ObjectRef ref = archive.readObjectRef();
        if (ref.kind != ArchiveReader::ObjectRef::New || ref.className != QLatin1String("OKorvelServerTag"))
            throw ArchiveError(QStringLiteral("The group %1 holds something that is not a tag.")
                                   .arg(LogText::cut(m_name, LogText::NameLength)));
        // These arguments only fill the constructor; load() replaces kind, name and type with
        // those of the record.
        auto tag
            = std::make_shared<OKorvelServerTag>(OKorvelServerTag::PortSettings, QString(), Opc::VT_BSTR);
        tag->load(archive);
        tag->setDevice(dev);
        // Inserted only after loading, as the name read decides both the place and whether it is a
        // duplicate.
        if (insertTag(tag) != InsertResult::Inserted)
            throw ArchiveError(QStringLiteral("The group %1 holds the tag %2 twice or a name with a dot.")
                                   .arg(m_name, tag->name()));
    }
    const quint32 groupCount = archive.readCount();
    for (quint32 i = 0; i < groupCount; ++i) {
        const ArchiveReader::ObjectRef ref = archive.readObjectRef();
        if (ref.kind != ArchiveReader::ObjectRef::New)
            throw ArchiveError(QStringLiteral("The group %1 holds a damaged sub-group.")
                                   .arg(LogText::cut(m_name, LogText::NameLength)));
        GroupPtr group;
        if (ref.className == QLatin1String("ODevice"))
            group = std::make_shared<ODevice>();
        else if (ref.className == QLatin1String("OTagGroup"))
            group = std::make_shared<OTagGroup>();
        else
            throw ArchiveError(
                QStringLiteral("The group %1 holds an object of class %2.").arg(m_name, ref.className));
        // The parent is needed during load(), where the nested tags look up their device.
        // insertGroup() has to wait for the loaded name and then sets the same parent again.
        group->setParent(this);
        group->load(archive, depth + 1);
        if (insertGroup(group) != InsertResult::Inserted)
            throw ArchiveError(
                QStringLiteral("The group %1 holds the sub-group %2 twice.").arg(m_name, group->name()));
    }
}
