#pragma once

#include "OKorvelServerTag.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

class ArchiveReader;
class ArchiveWriter;
class ODevice;
class OTagGroup;

using GroupPtr = std::shared_ptr<OTagGroup>;

// A named group of the address space: its tags and its sub-groups, each list
// in ascending order of names compared without regard to case. The lists are
// guarded by the group's own small lock and handed out as copies, so a port
// thread may walk its group while a client adds or deletes another port.
// Take a copy of tags() before taking TagValueLock, never under it.
class OTagGroup
{
public:
    explicit OTagGroup(const QString &name = {});
    virtual ~OTagGroup();
    OTagGroup(const OTagGroup &) = delete;
    OTagGroup &operator=(const OTagGroup &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }

    OTagGroup *parent() const { return m_parent; }
    void setParent(OTagGroup *parent) { m_parent = parent; }

    // The device above (a device answers itself); none at the root.
    virtual ODevice *device();
    // The parent's path, the name and "."; the root's path is empty.
    virtual QString path() const;
    virtual QString className() const { return QStringLiteral("OTagGroup"); }

    QList<TagPtr> tags() const;
    QList<GroupPtr> subGroups() const;
    TagPtr findTag(const QString &name, Qt::CaseSensitivity cs) const;
    GroupPtr findGroup(const QString &name, Qt::CaseSensitivity cs) const;

    enum class InsertResult { Inserted, NameHasDot, NameExists };
    // Inserts before the first tag whose name compares greater without
    // regard to case; refuses a name with "." or one already there.
    InsertResult insertTag(const TagPtr &tag);
    // The same rule for sub-groups; sets the group's parent.
    InsertResult insertGroup(const GroupPtr &group);
    // Takes the sub-group of that name (without regard to case) out of the
    // list; returns it, or none.
    GroupPtr removeGroup(const QString &name);

    // Number of OPC group topics that use this group (counted on devices).
    int topicCount() const { return m_topicCount.load(); }
    void addTopic() { ++m_topicCount; }
    void releaseTopic() { --m_topicCount; }

    // The group data (after the object's class reference), and for a device
    // its own fields before it.
    virtual void serialize(ArchiveWriter &archive) const;
    // Reads group data; sets each tag's device and each sub-group's parent.
    virtual void load(ArchiveReader &archive, int depth = 0);

    static constexpr quint16 Schema = 1;

protected:
    void serializeGroupData(ArchiveWriter &archive) const;
    void loadGroupData(ArchiveReader &archive, int depth);

    QString m_name;
    QString m_description;
    quint16 m_value = 1;
    OTagGroup *m_parent = nullptr;
    mutable QMutex m_listLock;
    QList<TagPtr> m_tags;
    QList<GroupPtr> m_subGroups;
    std::atomic<int> m_topicCount { 0 };
};
