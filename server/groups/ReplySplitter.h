#pragma once

#include "UploadRecord.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Splits a reply body into its elements: first byte, id low and high byte,
// the index bytes that the first byte and id call for, a length byte n and
// n data bytes. Every read is checked against the body: an element whose
// index or data runs past the body's end, or whose data does not fit a
// record, ends the split as a reply error.
class ReplySplitter
{
public:
    // The number of index bytes an element of this first byte and id carries.
    static int indexBytes(uint8_t first, uint8_t id);

    struct Result {
        bool ok = true;
        int records = 0; // elements handed over
        int errorOffset = -1; // where the bad element begins
        QString errorString;
    };

    // Calls sink with each record in order; a false return from sink stops
    // the split (ok stays true, the caller knows why it stopped).
    static Result split(const QByteArray &body, const std::function<bool(const UploadRecord &)> &sink);
};
