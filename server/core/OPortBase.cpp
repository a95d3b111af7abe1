/*
 * Keeps a port's settings and item group under one mutex, and its busy and initialisation marks as
 * atomics that need no lock. The name exists twice, in the port and in its settings, and the
 * methods here keep both equal. Opening and shutting down are empty steps for derived ports to
 * fill.
 */
#include "OPortBase.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "OTagGroup.h"

QString OPortBase::logNameOf(const QString &name)
{
    return LogText::cut(name, kLogNameLength);
}

OPortBase::OPortBase(const QString &name)
    : m_name(name.toLower())
{
    m_settings.name = m_name;
}

OPortBase::~OPortBase() = default;

PortSettings OPortBase::settings() const
{
    QMutexLocker locker(&m_lock);
    return m_settings;
}

void OPortBase::setSettings(const PortSettings &settings)
{
    QMutexLocker locker(&m_lock);
    m_settings = settings;
    // Whatever name the caller's settings carry is overwritten, so new settings cannot rename the
    // port.
    m_settings.name = m_name;
}

bool OPortBase::takeBusy()
{
    bool expected = false;
    // Test and set are one atomic step: when two threads find the port free, one gets true and the
    // other false.
    return m_busy.compare_exchange_strong(expected, true);
}

std::shared_ptr<OTagGroup> OPortBase::tagGroup() const
{
    QMutexLocker locker(&m_lock);
    return m_group;
}

void OPortBase::setTagGroup(std::shared_ptr<OTagGroup> group)
{
    QMutexLocker locker(&m_lock);
    m_group = std::move(group);
}

bool OPortBase::open()
{
    return true;
}

void OPortBase::shutdown() { }

void OPortBase::serialize(ArchiveWriter &archive) const
{
    // settings() returns a copy, so the lock is not held while the archive is written.
    settings().serialize(archive);
}

void OPortBase::load(ArchiveReader &archive)
{
    QMutexLocker locker(&m_lock);
    m_settings.load(archive);
    m_settings.name = m_settings.name.toLower();
    m_name = m_settings.name;
}
