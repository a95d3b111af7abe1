/*
 * Adds two stored values to a tag group, makes it the start of its items' paths, and holds the
 * process-wide choice of how ports are made. In the archive the two values and two class tags
 * precede the ordinary group data.
 */
#include "ODevice.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

#include <QMutex>

namespace
{
QMutex factoryLock;
ODevice::PortFactory &factory()
{
    static ODevice::PortFactory f;
    return f;
}
} // namespace

ODevice::ODevice(const QString &name)
    : OTagGroup(name)
{
}

// A parent is ignored, so paths begin here: the device Comm_Ports gives "Comm_Ports.".
QString ODevice::path() const
{
    return m_name + QLatin1Char('.');
}

void ODevice::serialize(ArchiveWriter &archive) const
{
    archive.writeDword(m_value1);
    archive.writeDword(m_value2);
    archive.writeClassTag(QStringLiteral("ODeviceParams"), 1);
    archive.writeClassTag(QStringLiteral("OTagGroup"), OTagGroup::Schema);
    serializeGroupData(archive);
}

void ODevice::load(ArchiveReader &archive, int depth)
{
    m_value1 = archive.readDword();
    m_value2 = archive.readDword();
    archive.expectClassTag(QStringLiteral("ODeviceParams"));
    archive.expectClassTag(QStringLiteral("OTagGroup"));
    loadGroupData(archive, depth);
}

void ODevice::setPortFactory(PortFactory f)
{
    QMutexLocker locker(&factoryLock);
    factory() = std::move(f);
}

PortPtr ODevice::createPort(const QString &name)
{
    // The factory is copied under the lock and called after its release, so one that calls back
    // into these two functions does not deadlock.
    PortFactory f;
    {
        QMutexLocker locker(&factoryLock);
        f = factory();
    }
    if (f)
        return f(name);
    return std::make_shared<OPortBase>(name);
}
