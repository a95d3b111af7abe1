#pragma once

#include <QByteArray>
#include <initializer_list>

// Bytes written as a list of numbers, as the tests spell out bodies,
// indexes and records: b({ 0x2F, 5, 0, 1 }).
inline QByteArray b(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int v : bytes)
        out.append(char(v));
    return out;
}
