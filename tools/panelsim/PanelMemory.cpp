/*
 * Keeps values in a map and translates between it and message bodies. parseHead() turns the start
 * of an element into a key, asking indexBytes() how many index bytes to take; read() and write()
 * call it repeatedly until the body is used up. A wrong width in the table would therefore shift
 * the parsing of everything after that element.
 */
#include "PanelMemory.h"

namespace
{
// Low byte first, as ids are on the line: 255 becomes ff 00.
QByteArray word(uint16_t value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}
} // namespace

PanelMemory::PanelMemory()
{
    // Counts a fresh panel reports: access codes, zones, bus modules, events,
    // partitions, schedules, output statements, holiday lists, holidays per
    // list, bus text ids, bus ports, plug-in cards, buddies, LEDs.
    const uint16_t counts[] = { 64, 48, 16, 255, 4, 16, 32, 4, 20, 16, 8, 2, 16, 8 };
    // The array position gives the id, counted from 1: 64 access codes are item 1 and 8 LEDs item
    // 14. The loop bound must follow the array's length.
    for (int j = 0; j < 14; ++j)
        setValue({ kCountItems, uint16_t(j + 1), {} }, word(counts[j]));
    // Groups 3 and 24 have no row in elementKinds(), so requests for them carry no index bytes and
    // find these empty-index keys.
    setValue({ kPanelGroup, 3, {} }, word(0));
    setValue({ kPanelGroup, 24, {} }, QByteArray(1, char(4)));
}

// The first matching row wins, so the catch-all row for texts must stay last. A group id without a
// row has no index bytes.
const QList<PanelMemory::ElementKind> &PanelMemory::elementKinds()
{
    static const QList<ElementKind> kinds = {
        { kPanelGroup, 9, 9, 1 },
        { kPanelGroup, 14, 14, 1 },
        { kPanelGroup, 16, 16, 1 },
        { kPanelGroup, 20, 20, 1 },
        { kPanelGroup, 25, 26, 1 },
        { kPanelGroup, 1, 2, 2 },
        { kPanelGroup, 4, 5, 2 },
        { kPanelGroup, 7, 8, 2 },
        { kPanelGroup, 11, 11, 2 },
        { kPanelGroup, 13, 13, 2 },
        { kPanelGroup, 15, 15, 2 },
        { kPanelGroup, 21, 21, 2 },
        { kPanelGroup, 27, 27, 2 },
        { kPanelGroup, 10, 10, 3 },
        { kPanelGroup, 12, 12, 3 },
        { kPanelGroup, 6, 6, 4 },
        { kPanelText, 1, 1, 2 },
        { kPanelText, 3, 3, 2 },
        { kPanelText, 6, 6, 2 },
        { kPanelText, 0, 0xFFFF, 1 },
    };
    return kinds;
}

int PanelMemory::indexBytes(uint8_t first, uint16_t id)
{
    for (const ElementKind &k : elementKinds())
        if (k.first == first && id >= k.idFrom && id <= k.idTo)
            return k.indexBytes;
    return 0;
}

// Nothing stored gives nullopt, which differs from a stored empty value; read() reports both as
// length 0.
std::optional<QByteArray> PanelMemory::value(const Key &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// The index width is not checked here. A key whose width disagrees with elementKinds() is never
// reached by a request.
void PanelMemory::setValue(const Key &key, const QByteArray &value)
{
    m_values.insert(key, value);
}

// Removes the element under every index it has; erase() returns the next valid iterator, so the
// loop must not advance as well.
void PanelMemory::remove(uint8_t first, uint16_t id)
{
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (it.key().first == first && it.key().id == id)
            it = m_values.erase(it);
        else
            ++it;
    }
}

// On success pos stands behind the index: 2f 01 00 03 00 gives id 1, index 03 00 and pos 5 when
// starting from 0. On failure pos may have moved already, so callers give up on the whole body.
bool PanelMemory::parseHead(const QByteArray &body, int *pos, Key *key)
{
    if (*pos + 3 > body.size())
        return false;
    key->first = uint8_t(body[*pos]);
    const uint8_t low = uint8_t(body[*pos + 1]);
    const uint8_t high = uint8_t(body[*pos + 2]);
    // Groups and texts carry a one-byte id and a zero; items a 16-bit number.
    key->id = (key->first == kPanelGroup || key->first == kPanelText) ? low : uint16_t(low | (high << 8));
    *pos += 3;
    const int width = indexBytes(key->first, key->id);
    if (*pos + width > body.size())
        return false;
    key->index = body.mid(*pos, width);
    *pos += width;
    return true;
}

bool PanelMemory::read(const QByteArray &body, QByteArray *reply) const
{
    reply->clear();
    int pos = 0;
    while (pos < body.size()) {
        Key key;
        if (!parseHead(body, &pos, &key) || key.first == kCommand)
            return false;
        // The length has to fit its single byte, so longer values are cut to 255.
        const QByteArray data = value(key).value_or(QByteArray()).left(255);
        reply->append(char(key.first));
        reply->append(char(key.id & 0xFF));
        reply->append(char(key.id >> 8));
        reply->append(key.index);
        reply->append(char(data.size()));
        reply->append(data);
    }
    return true;
}

bool PanelMemory::write(const QByteArray &body)
{
    // Collected apart first, so that a body failing halfway changes nothing. If an element occurs
    // twice, the later value stays.
    QMap<Key, QByteArray> written;
    int pos = 0;
    while (pos < body.size()) {
        Key key;
        if (!parseHead(body, &pos, &key) || key.first == kCommand || pos >= body.size())
            return false;
        // Read as unsigned, 0 to 255; length 0 stores an empty value.
        const int n = uint8_t(body[pos++]);
        if (pos + n > body.size())
            return false;
        written.insert(key, body.mid(pos, n));
        pos += n;
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        m_values.insert(it.key(), it.value());
    return true;
}
