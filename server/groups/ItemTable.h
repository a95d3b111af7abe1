#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// How an item's value travels.
enum class ItemKind : uint16_t { Flag = 0, Byte = 1, Word = 2, Time = 3, Digits = 4, None = 10 };

// One item of a panel item block and the column that holds it.
struct ItemEntry {
    QString column; // empty for the empty entry
    uint32_t code = uint32_t(ItemKind::None) << 16; // kind in the high 16 bits, item number in the low
    int width = 0; // bytes; the most characters for a digit string

    ItemKind kind() const { return ItemKind(code >> 16); }
    uint16_t number() const { return uint16_t(code & 0xFFFF); }
    bool isEmpty() const { return kind() == ItemKind::None; }
};

// A constant dictionary of items in the order they are requested and written.
class ItemTable
{
public:
    explicit ItemTable(QList<ItemEntry> entries);

    int Count() const { return int(m_entries.size()); }
    // The row at index, or the empty entry past the end.
    ItemEntry EntryAt(int index) const;
    // The first row whose item number is number, or the empty entry.
    ItemEntry FindEntry(uint16_t number) const;

    static const ItemTable &partitionItems();
    static const ItemTable &systemItems(); // revisions before 1.3
    static const ItemTable &systemItems13(); // 1.3 to 1.5
    static const ItemTable &systemItems16(); // 1.6
    static const ItemTable &phoneItems();
    static const ItemTable &pagerItems();

private:
    QList<ItemEntry> m_entries;
};
