#pragma once

#include "platform/ui/RecordSetModel.h"

#include <functional>

// The LED grid's rows: two cells computed from fields the grid does not
// show. "LED Module ID" shows the entry of the module list that stands for
// the row's LEDModuleID (hex text, compared as a number) and writes the
// chosen id back as six hex digits; "Data" shows the subject held in
// LEDData1 (low byte) and LEDData2 (high byte), empty while LEDData3 or
// LEDData4 is not 0, and offers "None" and 1 to the count the row's
// function refers to.
class LEDSModel : public RecordSetModel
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
    // Writes a field of a row not shown by the grid (through a clone).
    void writeField(int row, const QString &field, const QVariant &value);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QList<GridValueItem> valueItems(int row, int column) const override;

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
