#pragma once

#include "server/link/GroupTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class RecordSet;

// A bound of one index of a record group: a fixed number, one of the
// panel's counts plus an offset, or a rule over the counts and the values of
// the indexes before it.
class IndexBound
{
public:
    using Rule = std::function<int(const PanelLimits &limits, const QList<int> &outer)>;

    static IndexBound fixed(int value);
    static IndexBound count(PanelLimits::Word word, int offset = 0);
    static IndexBound rule(Rule rule);

    int value(const PanelLimits &limits, const QList<int> &outer) const;

private:
    Rule m_rule;
};

// One index of a record's address: its bytes on the line (low byte first)
// and the values it runs through, first to last.
struct RecordIndex {
    int width = 1;
    IndexBound first = IndexBound::fixed(1);
    IndexBound last = IndexBound::fixed(1);
};

// One run of a group's index space: every index from its first to its last
// value, the last index fastest. The indexes are the table's key columns,
// in order.
using RecordSegment = QList<RecordIndex>;

// One field of a record's data: the bytes it takes and the columns they
// come from and go to.
struct RecordField {
    enum class Kind {
        Bits, // a little-endian number of `width` bytes cut into parts
        Time, // hour and minute; a value out of range (255:255) is no time
        HexText, // bytes as hexadecimal text
        Text, // Latin-1 characters
        Custom, // written by the layout's own function, read as hex text
        Group, // read and written by the group's own code, in no column
    };
    // A column held in the number at `shift`: an upload stores
    // (number >> shift) & mask; a download writes a flag as the part's
    // lowest bit and a number masked.
    struct Part {
        QString column;
        int shift = 0;
        quint32 mask = 0xFF;
        bool flag = false;
    };

    Kind kind = Kind::Bits;
    int width = 1; // bytes; -1 for the rest of the record (HexText, Text)
    int at = -1; // the first byte, when not right after the field before
    QList<Part> parts; // Bits
    QString column; // Time, HexText, Custom
    int maxDigits = 0; // HexText: digits a download sends at the most
    bool reversed = false; // HexText: the bytes are the text's, last first
    std::function<QByteArray(const RecordSet &)> encode; // Custom

    // One byte per column.
    static QList<RecordField> bytes(const QStringList &columns);
    static RecordField byte(const QString &column);
    // Flags, one per bit from bit 0 up, in `width` bytes.
    static RecordField flags(int width, const QStringList &columns);
    static RecordField bits(int width, const QList<Part> &parts);
    static RecordField time(const QString &column);
    static RecordField hexText(const QString &column, int width, int maxDigits);
    // The rest of the record as Latin-1 characters.
    static RecordField text(const QString &column);
};

// What a record group is on the line and in its table: the element's
// command bytes, the index space it walks, its data fields and how an
// upload and a download treat the account's rows.
struct RecordLayout {
    // What an upload does with the account's old rows.
    enum class OldRows { Cleared, ClearedKeepingNotes };
    // How the reply's data length is checked before it is stored.
    enum class LengthCheck { None, AtLeast, Exactly };
    // How a download pairs rows with slots: every slot needs its row in key
    // order, or a slot without a row is written empty; or no download.
    enum class Download { None, Complete, Sparse };
    // How an upload's reads are cut into bodies.
    enum class Reads { ByLimits, OneBody };
    // How a download pairs rows with slots: in key order, a row no slot has
    // passed over; or one row per slot, a row below its slot passed over
    // with that slot (single-key layouts).
    enum class Pairing { KeyOrder, OneRowPerSlot };
    // A text element (first byte 0x31) that follows each record of a slot
    // under the same index: read with it, written after it when the record
    // is written (empty otherwise), stored only after a stored record.
    struct Text {
        uint8_t id = 0;
        QString column;
        int replyLength = 0;
        int maxDigits = 0; // hexadecimal digits a download sends at the most
        bool lengthChecked = false; // a one-byte text is a bad length
    };

    QString table;
    uint8_t first = 0x2F;
    uint8_t id = 0;
    QStringList keyColumns;
    QList<RecordSegment> segments; // in upload order
    QList<int> downloadOrder; // segments of a download, when not the upload's order
    QList<RecordField> fields;
    int replyLength = 0;
    QString uploadTitle;
    QString downloadTitle;
    OldRows oldRows = OldRows::ClearedKeepingNotes;
    LengthCheck lengthCheck = LengthCheck::None;
    int checkedLength = 0;
    QString lengthName; // the group's name in the bad-length log row
    Download download = Download::Sparse;
    Reads reads = Reads::ByLimits;
    Pairing pairing = Pairing::KeyOrder;
    std::optional<Text> text;
    // Sparse: a row that fails this is written as an empty slot.
    std::function<bool(const RecordSet &)> writable;

    // Where each field's bytes begin, in the order of the fields.
    QList<int> fieldOffsets() const;
    // The keys of a segment's slots, in walk order.
    QList<QList<int>> slotsOf(int segment, const PanelLimits &limits) const;
    // The element's command and index bytes for a slot of the segment.
    QByteArray head(int segment, const QList<int> &key) const;
};
