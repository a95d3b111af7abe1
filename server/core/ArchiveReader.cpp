/*
 * Walks once, front to back, through an in-memory copy of the document and turns its bytes into
 * values. The read methods advance m_pos only after need() has confirmed the bytes, so an
 * ArchiveError leaves no read beyond the data. Classes and objects draw their numbers from the
 * same counter, m_nextIndex, in the order they appear. A caller must therefore read the references
 * in exactly the order they were written, or later ones resolve wrongly.
 */
#include "ArchiveReader.h"

#include "platform/base/LogText.h"

#include <QtEndian>
#include <cstring>

ArchiveReader::ArchiveReader(QByteArray data)
    : m_data(std::move(data))
{
}

void ArchiveReader::need(qsizetype count) const
{
    // The bytes left are compared with count; adding count to m_pos instead could overflow. A
    // negative count is refused, zero passes even at the end.
    if (count < 0 || m_data.size() - m_pos < count)
        throw ArchiveError(QStringLiteral("The file ends too early."));
}

quint8 ArchiveReader::readByte()
{
    need(1);
    return quint8(m_data.at(m_pos++));
}

quint16 ArchiveReader::readWord()
{
    need(2);
    const quint16 value = qFromLittleEndian<quint16>(m_data.constData() + m_pos);
    m_pos += 2;
    return value;
}

quint32 ArchiveReader::readDword()
{
    need(4);
    const quint32 value = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
    m_pos += 4;
    return value;
}

double ArchiveReader::readReal()
{
    need(8);
    const quint64 bits = qFromLittleEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    double value;
    // The bits are copied, not cast, because reading a double through an integer pointer is
    // undefined in C++.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray ArchiveReader::readBytes(int count)
{
    need(count);
    const QByteArray bytes = m_data.mid(m_pos, count);
    m_pos += count;
    return bytes;
}

QString ArchiveReader::readString()
{
    // The length widens by escapes: 10 is one byte, 300 is FF and a word, 70000 is FF, FFFF and a
    // dword.
    quint32 length = readByte();
    if (length == 0xFF) {
        length = readWord();
        if (length == 0xFFFF)
            length = readDword();
    }
    if (length > quint32(remaining()))
        throw ArchiveError(QStringLiteral("A text runs past the end of the file."));
    return QString::fromLatin1(readBytes(int(length)));
}

quint32 ArchiveReader::readCount(int minElementSize)
{
    quint32 count = readWord();
    if (count == 0xFFFF)
        count = readDword();
    // The product is taken in 64 bits so a huge count cannot wrap to a small one. With the default
    // of 2, a count of 40000 needs 80000 remaining bytes.
    if (quint64(count) * quint64(qMax(minElementSize, 1)) > quint64(remaining()))
        throw ArchiveError(QStringLiteral("A list is longer than the file."));
    return count;
}

QString ArchiveReader::classOfIndex(quint32 index) const
{
    const auto found = m_classes.constFind(index);
    if (found == m_classes.constEnd())
        throw ArchiveError(QStringLiteral("A class reference names no class read before."));
    return found.value();
}

QString ArchiveReader::readClassTag()
{
    const quint16 tag = readWord();
    if (tag == 0xFFFF) {
        readWord(); // schema: every class is versionable
        const quint16 length = readWord();
        if (length == 0 || length > remaining())
            throw ArchiveError(QStringLiteral("A class name is damaged."));
        const QString name = QString::fromLatin1(readBytes(length));
        m_classes.insert(m_nextIndex++, name);
        return name;
    }
    // 0x7FFF announces a 32-bit index whose top bit marks a class: 0x80009000 is class 0x9000.
    if (tag == 0x7FFF) {
        const quint32 big = readDword();
        if (!(big & 0x80000000u))
            throw ArchiveError(QStringLiteral("An object stands where a class was expected."));
        return classOfIndex(big & 0x7FFFFFFFu);
    }
    if (!(tag & 0x8000))
        throw ArchiveError(QStringLiteral("An object stands where a class was expected."));
    return classOfIndex(tag & 0x7FFFu);
}

void ArchiveReader::expectClassTag(const QString &className)
{
    const QString found = readClassTag();
    if (found != className)
        throw ArchiveError(QStringLiteral("Found the class %1 where %2 was expected.")
                               .arg(LogText::cut(found, LogText::NameLength), className));
}

ArchiveReader::ObjectRef ArchiveReader::readObjectRef()
{
    ObjectRef ref;
    const quint16 tag = readWord();
    if (tag == 0)
        return ref;
    quint32 index = 0;
    bool isClass = false;
    if (tag == 0x7FFF) {
        const quint32 big = readDword();
        isClass = big & 0x80000000u;
        index = big & 0x7FFFFFFFu;
    } else if (tag == 0xFFFF) {
        isClass = true;
    } else {
        isClass = tag & 0x8000;
        index = tag & 0x7FFFu;
    }
    if (!isClass) {
        if (!m_objects.contains(index))
            throw ArchiveError(QStringLiteral("An object reference names no object read before."));
        ref.kind = ObjectRef::Existing;
        ref.index = index;
        return ref;
    }
    if (tag == 0xFFFF) {
        // Steps back over the tag so that readClassTag() can read it again and register the class.
        m_pos -= 2;
        ref.className = readClassTag();
    } else {
        ref.className = classOfIndex(index);
    }
    ref.kind = ObjectRef::New;
    // The object is numbered after its class: with the counter at 2, a new class takes 2 and its
    // object 3. It is registered before its data is read.
    ref.index = m_nextIndex++;
    m_objects.insert(ref.index, true);
    return ref;
}
