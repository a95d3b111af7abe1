#pragma once

#include "OPortBase.h"
#include "OTagGroup.h"

#include <functional>

// A device of the address space (the server has one, Comm_Ports): a group
// that answers itself as its device, with two stored values. When the second
// is nonzero, a cache read through an asynchronous request first applies the
// tags' defaults.
class ODevice : public OTagGroup
{
public:
    explicit ODevice(const QString &name = {});

    ODevice *device() override { return this; }
    QString path() const override;
    QString className() const override { return QStringLiteral("ODevice"); }

    quint32 value1() const { return m_value1; }
    quint32 value2() const { return m_value2; }
    void setValue2(quint32 value) { m_value2 = value; }

    void serialize(ArchiveWriter &archive) const override;
    void load(ArchiveReader &archive, int depth = 0) override;

    // How the document makes its ports. The panel link installs the factory
    // of its serial ports at start-up; until then (and in tests of the core
    // alone) ports are plain OPortBase objects that keep their settings.
    using PortFactory = std::function<PortPtr(const QString &name)>;
    static void setPortFactory(PortFactory factory);
    static PortPtr createPort(const QString &name);

private:
    quint32 m_value1 = 0;
    quint32 m_value2 = 0;
};

using DevicePtr = std::shared_ptr<ODevice>;
