#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class CDoc;

// What the harnesses of the server's core share: a program folder of their
// own, no message boxes, and the one document of the process.
namespace FuzzServerCore
{
// Aborts (a finding) when a property does not hold, naming it.
inline void check(bool condition, const char *what = "")
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// The process's document, created on first use in a temporary program folder.
CDoc &document();
// The bytes of a document with the default device and the given ports
// ("com1", ...), as a client that adds them leaves it.
QByteArray documentWithPorts(const QStringList &ports);

// Reads a length-prefixed text (one length byte, then up to that many bytes
// as Latin-1) from the input; empty at its end.
QString takeText(const uint8_t *&data, size_t &size);
uint32_t takeNumber(const uint8_t *&data, size_t &size, int bytes);
} // namespace FuzzServerCore
