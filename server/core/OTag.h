#pragma once

#include "OAnalogData.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <atomic>

class ArchiveReader;
class ArchiveWriter;
class ODevice;

// One named item of the address space. Value, quality and time stamp are
// shared between the OPC threads and the port threads: hold TagValueLock
// around every call of value(), setValue(), quality(), setQuality(),
// timeStamp() and setTimeStamp(). The name never changes after creation.
class OTag
{
public:
    OTag(const QString &name, quint16 canonicalType);
    virtual ~OTag();
    OTag(const OTag &) = delete;
    OTag &operator=(const OTag &) = delete;

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    // One of Opc::VT_BSTR, Opc::VT_I2, Opc::VT_BOOL (VT_UI2 is delivered as
    // VT_I4, or VT_R8 when analog).
    quint16 canonicalType() const { return m_canonicalType; }
    void setCanonicalType(quint16 type) { m_canonicalType = type; }
    bool isAnalog() const { return m_analog != 0; }
    quint32 enabled() const { return m_enabled; }
    const OAnalogData &scaling() const { return m_scaling; }

    // Under TagValueLock.
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    quint16 quality() const { return m_quality; }
    void setQuality(quint16 quality) { m_quality = quality; }
    QDateTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &time) { m_timeStamp = time; }
    // Sets value and quality good and stamps the time: a server-side write.
    void setGoodValue(const QVariant &value);

    // Number of OPC items that refer to the tag.
    int useCount() const { return m_useCount.load(); }
    void addUse() { ++m_useCount; }
    void releaseUse() { --m_useCount; }

    ODevice *device() const { return m_device; }
    void setDevice(ODevice *device) { m_device = device; }

    // The fields of the OTag record (after its class tag).
    void serializeTag(ArchiveWriter &archive) const;
    // Reads an OTag record; the value becomes the empty value of the
    // canonical type with quality uncertain.
    void loadTag(ArchiveReader &archive);

    static constexpr quint16 Schema = 1;

protected:
    QString m_name;
    QString m_description;
    quint16 m_canonicalType;
    QVariant m_value;
    quint32 m_enabled = 1;
    QDateTime m_timeStamp;
    quint16 m_quality;
    quint32 m_analog = 0;
    OAnalogData m_scaling;
    std::atomic<int> m_useCount { 0 };
    ODevice *m_device = nullptr;
};
