#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The in-memory record set a report is printed from: an ordered list of
// fields (text of a width, integer or yes/no; nullable or not) and rows of
// values. It is never saved; a report builder fills it and the report
// engine reads it by field name.
class ReportTable
{
public:
    enum class Kind { Text, Integer, YesNo };
    enum class Nullable { No, Yes };

    struct Field {
        QString name;
        Kind kind = Kind::Text;
        int width = 0; // characters, for text
        Nullable nullable = Nullable::No;
    };

    // Fields are appended before the first row; names are unique (without
    // regard to case). Throws std::logic_error on a repeated name or a field
    // appended after rows.
    void appendField(const QString &name, Kind kind, int width = 0, Nullable nullable = Nullable::No);
    void appendText(const QString &name, int width, Nullable nullable = Nullable::No)
    {
        appendField(name, Kind::Text, width, nullable);
    }

    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(index); }
    const QList<Field> &fields() const { return m_fields; }
    // -1 when there is no such field (names compared without regard to case).
    int fieldIndex(const QString &name) const;

    // Appends a row of empty values (Null) and returns its index.
    int addRow();
    int rowCount() const { return int(m_rows.size()); }
    // Sets a field of the last row. Throws std::out_of_range for an unknown
    // field or when there is no row.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int row, const QString &name, const QVariant &value);
    QVariant value(int row, const QString &name) const;
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }

    // The printed text of a cell: text as stored, integers in decimal, yes/no
    // as "Yes" or "No"; a Null is an empty cell whatever the field says.
    QString displayText(int row, int column) const;
    QString displayText(int row, const QString &name) const;

private:
    int checkedIndex(const QString &name) const;

    QList<Field> m_fields;
    QList<QVariantList> m_rows;
};
