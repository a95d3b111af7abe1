/*
 * Writes and reads a tag's scaling record as five reals, the unit text, two 8-byte blocks and a
 * word; no field names go with them, so both directions must keep the same order.
 */
#include "OAnalogData.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

OAnalogData::OAnalogData()
    : m_reals { 0, 0, 10.0, 0, 1000.0 }
    , m_raw1(8, '\0')
    , m_raw2(8, '\0')
{
}

void OAnalogData::serialize(ArchiveWriter &archive) const
{
    for (double r : m_reals)
        archive.writeReal(r);
    archive.writeString(m_units);
    archive.writeBytes(m_raw1);
    archive.writeBytes(m_raw2);
    archive.writeWord(m_word);
}

void OAnalogData::load(ArchiveReader &archive)
{
    for (double &r : m_reals)
        r = archive.readReal();
    m_units = archive.readString();
    m_raw1 = archive.readBytes(8);
    m_raw2 = archive.readBytes(8);
    m_word = archive.readWord();
}
