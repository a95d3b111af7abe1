#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <QDate>
#include <optional>

class QPushButton;

// The holiday lists of an account: per partition, lists A, B, ... of days
// of the year. A grid over the data source's holiday rows (the month set
// through a calendar, the day typed), Add (through frmNewHoliday) and
// Delete. The host binds PartitionCountMax, ListCountMax and
// HolidayCountMax, then sets dataSource once.
class Holiday : public ProgrammingPage
{
    Q_OBJECT
    // Load-only limits: the host's binding loads them, the page never writes them back.
    Q_PROPERTY(int PartitionCountMax READ partitionCountMax WRITE setPartitionCountMax)
    Q_PROPERTY(int ListCountMax READ listCountMax WRITE setListCountMax)
    Q_PROPERTY(int HolidayCountMax READ holidayCountMax WRITE setHolidayCountMax)

public:
    explicit Holiday(QWidget *parent = nullptr);
    ~Holiday() override;

    int partitionCountMax() const { return m_partitionCountMax; }
    void setPartitionCountMax(int max);
    int listCountMax() const { return m_listCountMax; }
    void setListCountMax(int max);
    int holidayCountMax() const { return m_holidayCountMax; }
    void setHolidayCountMax(int max);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }

    // The date the calendar takes as today (the system's date unless set).
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    void addHoliday();
    void deleteHolidays();
    // The calendar under the "Month" cell of a row: the month chosen (the
    // day is written into the row), nothing when it closed without a choice.
    std::optional<int> openCalendar(int row);

    // The day the month-length note names, or nothing when the day fits
    // the month (February counted with 29 days).
    static std::optional<int> dayBeyondMonth(int month, int day);
    static QList<GridValueItem> months();
    // The month and the day of a row as the grid shows them.
    int month(int row) const;
    int day(int row) const;

protected:
    void dataSourceChanged() override;

private:
    void updateButtons();
    void checkDate(int row);

    RecordSetGridView *m_grid;
    PageRowModel *m_model;
    QPushButton *m_add;
    QPushButton *m_delete;
    QVariant m_accountId;
    QDate m_today;
    int m_partitionCountMax = 0;
    int m_listCountMax = 0;
    int m_holidayCountMax = 0;
    bool m_settingDate = false;
};
