/*
 * Holds the fields and rows of a report in memory, with each row a list of values in field order.
 * Fields come first, then addRow, then setValue by name on the last or a given row. Names resolve
 * through a linear search without regard to case, and displayText turns a stored value into its
 * printed text by the field's kind.
 */
#include "ReportTable.h"

#include <stdexcept>

void ReportTable::appendField(const QString &name, Kind kind, int width, Nullable nullable)
{
    // A row gets its length from the field count when it is added, so a later field would have no
    // place in earlier rows.
    if (!m_rows.isEmpty())
        throw std::logic_error("report fields are appended before the first row");
    if (fieldIndex(name) >= 0)
        throw std::logic_error("report field appended twice: " + name.toStdString());
    m_fields.append({ name, kind, width, nullable });
}

int ReportTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Turns the -1 of fieldIndex into an exception for callers that need the field to exist.
int ReportTable::checkedIndex(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw std::out_of_range("no report field " + name.toStdString());
    return index;
}

int ReportTable::addRow()
{
    m_rows.append(QVariantList(m_fields.size()));
    return int(m_rows.size()) - 1;
}

void ReportTable::setValue(const QString &name, const QVariant &value)
{
    if (m_rows.isEmpty())
        throw std::out_of_range("the report has no row");
    setValue(int(m_rows.size()) - 1, name, value);
}

void ReportTable::setValue(int row, const QString &name, const QVariant &value)
{
    const int column = checkedIndex(name);
    if (row < 0 || row >= m_rows.size())
        throw std::out_of_range("no such report row");
    m_rows[row][column] = value;
}

QVariant ReportTable::value(int row, const QString &name) const
{
    return m_rows.at(row).at(checkedIndex(name));
}

QString ReportTable::displayText(int row, int column) const
{
    const QVariant &stored = m_rows.at(row).at(column);
    // Tested before the kind, so a Null yes/no prints as empty and not as "No".
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (m_fields.at(column).kind) {
    case Kind::Integer:
        return QString::number(stored.toLongLong());
    case Kind::YesNo:
        // toBool also catches a stored text such as "true", for which toInt gives 0.
        return stored.toInt() != 0 || stored.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Kind::Text:
        break;
    }
    return stored.toString();
}

QString ReportTable::displayText(int row, const QString &name) const
{
    return displayText(row, checkedIndex(name));
}
