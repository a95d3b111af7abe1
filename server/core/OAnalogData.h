#pragma once

#include <QByteArray>
#include <QString>

class ArchiveReader;
class ArchiveWriter;

// The scaling data every tag carries. Only the engineering-unit limits are
// reported (for analog tags, which the server does not create); the other
// fields are stored and loaded unchanged.
class OAnalogData
{
public:
    OAnalogData();

    double lowLimit() const { return m_reals[1]; }
    double highLimit() const { return m_reals[2]; }
    double real(int i) const { return m_reals[i]; }
    QString units() const { return m_units; }

    void serialize(ArchiveWriter &archive) const;
    void load(ArchiveReader &archive);

    static constexpr quint16 Schema = 2;

private:
    double m_reals[5];
    QString m_units;
    QByteArray m_raw1; // two 8-byte values
    QByteArray m_raw2;
    quint16 m_word = 0;
};
