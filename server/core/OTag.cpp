/*
 * Holds a tag's fields and its archive record. Value, quality and time stamp are not written to
 * the archive, so loading starts them afresh. Nothing here takes a lock; that is left to the
 * callers.
 */
#include "OTag.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "platform/opc/OpcVariant.h"

OTag::OTag(const QString &name, quint16 canonicalType)
    : m_name(name)
    , m_canonicalType(canonicalType)
    , m_value(OpcVariant::emptyValue(canonicalType))
    , m_timeStamp(QDateTime::currentDateTimeUtc())
    , m_quality(Opc::QualityUncertain)
{
}

OTag::~OTag() = default;

// Three fields change one after the other; the caller holds TagValueLock, or a reader could pair
// the new value with the old quality.
void OTag::setGoodValue(const QVariant &value)
{
    m_value = value;
    m_quality = Opc::QualityGood;
    m_timeStamp = QDateTime::currentDateTimeUtc();
}

void OTag::serializeTag(ArchiveWriter &archive) const
{
    archive.writeClassTag(QStringLiteral("OTag"), Schema);
    archive.writeString(m_name);
    archive.writeString(m_description);
    archive.writeDword(m_analog);
    archive.writeWord(m_canonicalType);
    archive.writeDword(m_enabled);
    // The scaling record has a class tag of its own, which loadTag() expects at this same place.
    archive.writeClassTag(QStringLiteral("OAnalogData"), OAnalogData::Schema);
    m_scaling.serialize(archive);
}

void OTag::loadTag(ArchiveReader &archive)
{
    archive.expectClassTag(QStringLiteral("OTag"));
    m_name = archive.readString();
    m_description = archive.readString();
    m_analog = archive.readDword();
    m_canonicalType = archive.readWord();
    m_enabled = archive.readDword();
    archive.expectClassTag(QStringLiteral("OAnalogData"));
    m_scaling.load(archive);
    // This has to follow the reading of the type, which decides the form of the empty value.
    m_value = OpcVariant::emptyValue(m_canonicalType);
    m_quality = Opc::QualityUncertain;
    m_timeStamp = QDateTime::currentDateTimeUtc();
}
