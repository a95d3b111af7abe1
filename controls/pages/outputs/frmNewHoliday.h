#pragma once

#include "NewSlotDialog.h"

class NumToTextCombo;

// "New Holiday": chooses the partition, list (A to Z) and number of a new
// holiday. It proposes the first free slot in the order A1, B1, A2, B2, ...
// of each partition in turn, and closes on "Add" only for a slot no
// holiday holds.
class frmNewHoliday : public NewSlotDialog
{
    Q_OBJECT
    Q_PROPERTY(int MaxHoliday READ maxHoliday WRITE setMaxHoliday)
    Q_PROPERTY(int MaxList READ maxList WRITE setMaxList)
    Q_PROPERTY(int Partition READ partition)
    Q_PROPERTY(int List READ list)
    Q_PROPERTY(int Holiday READ holiday)
    Q_PROPERTY(bool Cancle READ isCancelled)

public:
    explicit frmNewHoliday(QWidget *parent = nullptr);

    int maxHoliday() const { return m_maxHoliday; }
    void setMaxHoliday(int max) { m_maxHoliday = max; }
    // Lists offered; above 26 counts as 26 (the letters A to Z).
    int maxList() const { return m_maxList; }
    void setMaxList(int max);
    // The holidays to check against; the dialog reads a clone.
    void setHolidayRecordSet(RecordSet *rows) { m_rows = rows; }
    int partition() const { return m_partition; }
    int list() const { return m_list; }
    int holiday() const { return m_holiday; }

    NumToTextCombo *listEntry() const { return m_listEntry; }
    NumberTranslator *holidayEntry() const { return m_holidayEntry; }

    // The list letter of a list number: "A" to "Z", "?" beyond.
    static QString letter(int list);

    void load() override;
    void add() override;

private:
    bool isTaken(int partition, int list, int holiday) const;

    int m_maxHoliday = 0;
    int m_maxList = 0;
    int m_partition = 0;
    int m_list = 0;
    int m_holiday = 0;
    NumToTextCombo *m_listEntry;
    NumberTranslator *m_holidayEntry;
};
