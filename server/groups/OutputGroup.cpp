/*
 * Moves rows of two tables as one record: the base class handles the statement's own fields, this
 * class the conditions embedded among them. For an upload, clearOldRows() must save both tables'
 * notes and queue the deletes before storeRecord() queues the new rows. For a download,
 * prepareDownload() opens a cursor over the conditions, and groupBytes() consumes it in step with
 * the statements, which must therefore come in ascending order of their number.
 */
#include "OutputGroup.h"

#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kStatements = QStringLiteral("tblOutputStatement");
const QString kConditionsTable = QStringLiteral("tblOutputConditions");
const QString kNumber = QStringLiteral("OutputStatementNumber");
const QString kCondition = QStringLiteral("ConditionNumber");
const QString kConditionByte = QStringLiteral("ConditionByte%1");
// The operator and response bytes, at 0 and 1, come before the conditions.
constexpr int kConditionsAt = 2;

RecordLayout outputStatements()
{
    RecordLayout l;
    l.table = kStatements;
    l.id = 0x07;
    l.keyColumns = QStringList { kNumber };
    l.segments = { { { 2, IndexBound::fixed(1), IndexBound::count(PanelLimits::OutputStatements) } } };
    // The operator is stored as the panel's byte and written as a flag.
    l.fields = { RecordField::bits(1, { { QStringLiteral("Operator"), 0, 0xFF, true } }),
        RecordField::bits(1,
            { { QStringLiteral("Response"), 0, 0x3F, false }, { QStringLiteral("Delayed"), 7, 1, true },
                { QStringLiteral("Toggle"), 6, 1, true } }) };
    RecordField conditions;
    conditions.kind = RecordField::Kind::Group;
    // The widths add up to kRecordLength: 1 + 1 + 8 * 8 + 5 = 71.
    conditions.width = 8 * OutputGroup::kConditions;
    l.fields.append(conditions);
    for (int i = 1; i <= 5; ++i)
        l.fields.append(RecordField::byte(QStringLiteral("OutputMappingByte%1").arg(i)));
    l.replyLength = 77;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    l.checkedLength = OutputGroup::kRecordLength;
    l.lengthName = QStringLiteral("Output");
    l.uploadTitle = QStringLiteral("Uploading Output Groups From Panel");
    l.downloadTitle = QStringLiteral("Downloading Output Data To Panel");
    return l;
}
} // namespace

OutputGroup::OutputGroup()
    : RecordGroup(outputStatements())
{
}

// Defined here, where RecordSet.h is included, because unique_ptr needs the complete type to
// delete the cursor.
OutputGroup::~OutputGroup() = default;

bool OutputGroup::clearOldRows()
{
    if (!connection().isOpen()) {
        Log(QStringLiteral("Error in Opening tblOutputStatement Table in Database"));
        return false;
    }
    // Both tables' notes must be in memory before a delete is queued; if either read fails, no
    // delete is queued here.
    if (!notes().load(connection(), kStatements, { kNumber }, accountId())
        || !m_conditionNotes.load(connection(), kConditionsTable, { kNumber, kCondition }, accountId())) {
        Log(QStringLiteral("Error in Opening tblOutputStatement or tblOutputCondition Table in Database"));
        return false;
    }
    queue(SqlStatements::deleteAccountRows(kStatements, accountId()));
    queue(SqlStatements::deleteAccountRows(kConditionsTable, accountId()));
    return true;
}

bool OutputGroup::storeRecord(const UploadRecord &r)
{
    if (!RecordGroup::storeRecord(r))
        return false;
    // An empty record has no condition bytes to read, so the base class's handling is all it gets.
    if (r.length == 0)
        return true;
    const int n = keyOf(r).first();
    for (int c = 1; c <= kConditions; ++c) {
        // Condition 3 starts at 2 + 8 * 2 = 18: byte 18 is its header, and ConditionByte2 to
        // ConditionByte8 are bytes 19 to 25.
        const int at = kConditionsAt + 8 * (c - 1);
        const uint8_t header = r.byte(at);
        // A header of 255 is a condition never programmed: type 127, not inverted.
        SqlStatements::Assignments condition { { QStringLiteral("AccountId"), qint64(accountId()) },
            { kNumber, n }, { kCondition, c },
            { QStringLiteral("Inverted"), header == 0xFF ? 0 : header >> 7 },
            { QStringLiteral("ConditionType"), header & 0x7F } };
        for (int b = 2; b <= 8; ++b)
            condition.append({ kConditionByte.arg(b), int(r.byte(at + b - 1)) });
        m_conditionNotes.appendTo(condition, { n, c });
        queue(SqlStatements::insert(kConditionsTable, condition));
    }
    return true;
}

bool OutputGroup::prepareDownload()
{
    // groupBytes() reads forward only, so it needs the rows ordered by statement and then by
    // condition. An empty table passes here, but groupBytes() then returns false for a statement.
    m_conditions = openAccountRows(
        kConditionsTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), kNumber, kCondition });
    return m_conditions != nullptr;
}

bool OutputGroup::groupBytes(const RecordSet &statement, QByteArray &data)
{
    const int n = RowValues::number(statement, kNumber);
    // The conditions of statements no slot has are passed over; the
    // statement's own must be exactly its eight, in order.
    while (!m_conditions->isEOF() && RowValues::number(*m_conditions, kNumber) < n)
        m_conditions->moveNext();
    for (int c = 1; c <= kConditions; ++c) {
        // A gap, a duplicate or a missing row ends in false. Bytes of earlier conditions may
        // already be in data by then, so its content counts only when the result is true.
        if (m_conditions->isEOF() || RowValues::number(*m_conditions, kNumber) != n
            || RowValues::number(*m_conditions, kCondition) != c)
            return false;
        const int type = RowValues::number(*m_conditions, QStringLiteral("ConditionType")) & 0x7F;
        // Rebuilds the header that storeRecord() takes apart: type 5 with Inverted set gives 0x85.
        data.append(char(type | (RowValues::flag(*m_conditions, QStringLiteral("Inverted")) ? 0x80 : 0)));
        for (int b = 2; b <= 8; ++b)
            data.append(char(RowValues::byte(*m_conditions, kConditionByte.arg(b))));
        m_conditions->moveNext();
    }
    return true;
}
