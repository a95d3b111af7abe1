#pragma once

#include "ArchiveError.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads the object archive of KorvelServer.kvs. Every read checks that the
// bytes are there and throws ArchiveError otherwise, so a damaged file is
// refused before anything is built from it.
class ArchiveReader
{
public:
    explicit ArchiveReader(QByteArray data);

    // What stands where a list holds an object reference.
    struct ObjectRef {
        enum Kind { Null, New, Existing } kind = Null;
        QString className; // New: the object's class
        quint32 index = 0; // New or Existing: the object's index
    };

    quint8 readByte();
    quint16 readWord();
    quint32 readDword();
    double readReal();
    QByteArray readBytes(int count);
    QString readString();
    // A count of list elements; a count that cannot fit in the bytes that
    // remain (each element takes at least minElementSize bytes) is refused.
    quint32 readCount(int minElementSize = 2);

    // A class reference; returns the class's name. Any schema is accepted.
    QString readClassTag();
    // A class reference that must name the given class.
    void expectClassTag(const QString &className);
    ObjectRef readObjectRef();

    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }

private:
    void need(qsizetype count) const;
    QString classOfIndex(quint32 index) const;

    QByteArray m_data;
    qsizetype m_pos = 0;
    QHash<quint32, QString> m_classes; // index -> class name
    QHash<quint32, bool> m_objects; // indexes of objects already read
    quint32 m_nextIndex = 1;
};
