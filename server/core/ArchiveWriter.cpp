/*
 * Appends values to m_data in the layout that ArchiveReader expects, using the same escapes and
 * the same index counting. Both sides must advance their counters at the same points, so a change
 * to either needs its counterpart.
 */
#include "ArchiveWriter.h"

#include <QtEndian>
#include <cstring>

void ArchiveWriter::writeByte(quint8 value)
{
    m_data.append(char(value));
}

void ArchiveWriter::writeWord(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 2);
}

void ArchiveWriter::writeDword(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 4);
}

void ArchiveWriter::writeReal(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_data.append(bytes, 8);
}

void ArchiveWriter::writeBytes(const QByteArray &bytes)
{
    m_data.append(bytes);
}

void ArchiveWriter::writeString(const QString &text)
{
    // The length is taken after conversion, since the reader counts bytes.
    const QByteArray bytes = text.toLatin1();
    const quint32 length = quint32(bytes.size());
    if (length < 0xFF) {
        writeByte(quint8(length));
    } else if (length < 0xFFFE) {
        writeByte(0xFF);
        writeWord(quint16(length));
    } else {
        writeByte(0xFF);
        writeWord(0xFFFF);
        writeDword(length);
    }
    m_data.append(bytes);
}

void ArchiveWriter::writeCount(quint32 count)
{
    if (count < 0xFFFF) {
        writeWord(quint16(count));
    } else {
        writeWord(0xFFFF);
        writeDword(count);
    }
}

void ArchiveWriter::writeIndexRef(quint32 index, quint16 flag)
{
    // 0x7FFF itself needs the long form: it is the escape, and with the class flag it would become
    // 0xFFFF, the mark of a new class.
    if (index < 0x7FFF) {
        writeWord(quint16(flag | index));
    } else {
        writeWord(0x7FFF);
        writeDword((flag ? 0x80000000u : 0u) | index);
    }
}

void ArchiveWriter::writeClassTag(const QString &className, quint16 schema)
{
    const auto found = m_classIndex.constFind(className);
    if (found != m_classIndex.constEnd()) {
        writeIndexRef(found.value(), 0x8000);
        return;
    }
    const QByteArray name = className.toLatin1();
    writeWord(0xFFFF);
    writeWord(schema);
    writeWord(quint16(name.size()));
    m_data.append(name);
    // The index is taken only on first use. Later uses write a reference, such as 0x8002 for class
    // 2.
    m_classIndex.insert(className, m_nextIndex++);
}

void ArchiveWriter::writeNewObject(const QString &className, quint16 schema)
{
    writeClassTag(className, schema);
    // Reserves the object's index without writing it; the reader counts it the same way in
    // readObjectRef().
    ++m_nextIndex;
}

void ArchiveWriter::writeNullObject()
{
    // A null takes no index.
    writeWord(0);
}
