#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Writes the object archive of KorvelServer.kvs: little-endian words,
// length-prefixed 8-bit texts, counts, and class and object references that
// share one index counter starting at 1.
class ArchiveWriter
{
public:
    ArchiveWriter() = default;

    QByteArray data() const { return m_data; }

    void writeByte(quint8 value);
    void writeWord(quint16 value);
    void writeDword(quint32 value);
    void writeReal(double value);
    void writeBytes(const QByteArray &bytes);
    // Texts are written in Latin-1; a character outside it becomes "?".
    void writeString(const QString &text);
    void writeCount(quint32 count);

    // A class reference alone (a "class tag"): the class's first use writes
    // its name and schema and takes an index; a later use refers to it.
    void writeClassTag(const QString &className, quint16 schema);
    // The start of a new object in a list: its class reference, then the
    // object takes the next index. The caller writes the object's data next.
    void writeNewObject(const QString &className, quint16 schema);
    void writeNullObject();

private:
    void writeIndexRef(quint32 index, quint16 flag);

    QByteArray m_data;
    QHash<QString, quint32> m_classIndex;
    quint32 m_nextIndex = 1;
};
