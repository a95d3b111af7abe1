#pragma once

#include "controls/pages/PageRowModel.h"

#include <functional>

// The LED grid's rows: two cells made of fields the grid does not show,
// and still edited. "LED Module ID" stands for the row's LEDModuleID (hex
// text, compared as a number) and writes the chosen id back as six hex
// digits; "Data" is the subject held in LEDData1 (low byte) and LEDData2
// (high byte), empty while LEDData3 or LEDData4 is not 0, of "None" and 1 to
// the count the row's function refers to. A chosen value is written at once
// (through a clone), into the fields it spans. The page declares the cells'
// texts and lists from the functions here; the model takes their edits,
// which no declared column can (a computed column takes no edit, and a
// column edited through another shows that column's own value).
class LEDSModel : public PageRowModel
{
    Q_OBJECT

public:
    static constexpr int ModuleColumn = 1;
    static constexpr int DataColumn = 4;
    // The module entry that opens the new-id dialog.
    static constexpr qint64 AddIdValue = -1;

    explicit LEDSModel(QObject *parent = nullptr);

    void setModuleEntries(const QList<GridValueItem> &entries) { m_modules = entries; }
    QList<GridValueItem> moduleEntries() const { return m_modules; }
    // Adds an entry at the end of the module list.
    void addModuleEntry(qint64 id, const QString &text) { m_modules.append({ id, text }); }
    // The text of an entry for an id the list lacks when a row shows it.
    void setUnlistedModuleText(std::function<QString(qint64 id)> text) { m_unlisted = std::move(text); }
    // The counts behind the subject list: zones, output statements, partitions.
    void setSubjectCounts(int sensors, int outputs, int partitions);
    // N of the subject list for a function (0: "None" alone).
    int subjectCount(int function) const;

    // LEDModuleID as a number; nothing for an empty or malformed text.
    static std::optional<qint64> moduleId(const QVariant &stored);
    static QString moduleIdText(qint64 id)
    {
        return QStringLiteral("%1").arg(id, 6, 16, QLatin1Char('0')).toUpper();
    }

    // A row's LEDModuleID as a number (nothing when empty or malformed).
    std::optional<qint64> moduleIdOf(int row) const
    {
        return moduleId(value(row, QStringLiteral("LEDModuleID")));
    }
    // The entry standing for a row's module, added when the list lacks it.
    QString moduleText(int row) const;
    // The list of a row's module cell: the module entries, its own module included.
    QList<GridValueItem> moduleItems(int row) const;
    // The text of a row's subject ("None", the number, or empty).
    QString subjectText(int row) const;
    // The subject list of a row: "None", then 1 to the count of the row's function.
    QList<GridValueItem> subjectItems(int row) const;
    // Writes a field of a row not shown by the grid (through a clone).
    void writeField(int row, const QString &field, const QVariant &value);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The operator chose "Add ID" for a row.
    void addIdChosen(int row);

private:
    std::optional<int> subject(int row) const;

    mutable QList<GridValueItem> m_modules;
    std::function<QString(qint64)> m_unlisted;
    int m_sensors = 0;
    int m_outputs = 0;
    int m_partitions = 0;
};
