#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// The month calendar of the holiday page: it drops down under a "Month"
// cell on the holiday's next occurrence; a click on a date chooses it, and
// losing the focus closes it without a choice.
class HolidayCalendar : public QDialog
{
    Q_OBJECT

public:
    explicit HolidayCalendar(QWidget *parent = nullptr);

    // The date the calendar opens on for a holiday: this year's when its
    // month is later than today's, else next year's (a day the month lacks
    // becomes the month's last).
    static QDate nextOccurrence(int month, int day, const QDate &today);

    void setDate(const QDate &date);
    QDate date() const;
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};
