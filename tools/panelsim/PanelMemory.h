#pragma once

#include <QByteArray>
#include <QMap>
#include <cstdint>
#include <optional>

// The panel's programming as the simulator keeps it: one value per message
// element, keyed by the element's first byte, its id and its index bytes.
// Uploads read it and downloads write it. Which ids carry how many index
// bytes is a table (elementKinds()): a new data group is a new row there.
class PanelMemory
{
public:
    struct Key {
        uint8_t first = 0;
        uint16_t id = 0;
        QByteArray index;
        bool operator<(const Key &o) const
        {
            if (first != o.first)
                return first < o.first;
            if (id != o.id)
                return id < o.id;
            return index < o.index;
        }
        bool operator==(const Key &o) const { return first == o.first && id == o.id && index == o.index; }
    };

    // One row of the element table: elements with this first byte and an id
    // in [idFrom, idTo] carry indexBytes index bytes.
    struct ElementKind {
        uint8_t first;
        uint16_t idFrom;
        uint16_t idTo;
        int indexBytes;
    };

    static constexpr uint8_t kPanelGroup = 0x2F;
    static constexpr uint8_t kPanelText = 0x31;
    static constexpr uint8_t kCommand = 0x32;
    static constexpr uint8_t kCountItems = 0x30;
    static constexpr uint8_t kSystemItems = 0x11;

    PanelMemory();

    static const QList<ElementKind> &elementKinds();
    static int indexBytes(uint8_t first, uint16_t id);

    std::optional<QByteArray> value(const Key &key) const;
    void setValue(const Key &key, const QByteArray &value);
    void remove(uint8_t first, uint16_t id);
    int size() const { return int(m_values.size()); }
    QMap<Key, QByteArray> values() const { return m_values; }

    // Answers a request body of read elements with the reply elements; false
    // when the body does not parse.
    bool read(const QByteArray &body, QByteArray *reply) const;
    // Stores a body of write elements; false when it does not parse.
    bool write(const QByteArray &body);

private:
    static bool parseHead(const QByteArray &body, int *pos, Key *key);
    QMap<Key, QByteArray> m_values;
};
