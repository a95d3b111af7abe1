/*
 * Wraps a calendar widget in a popup dialog whose caller sets a date, runs it and reads the date
 * back once accepted; a click and a keyboard activation both store the date before accepting.
 */
#include "HolidayCalendar.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

HolidayCalendar::HolidayCalendar(QWidget *parent)
    : QDialog(parent, Qt::Popup)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("mvrDate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate chosen) {
        m_calendar->setSelectedDate(chosen);
        accept();
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate chosen) {
        m_calendar->setSelectedDate(chosen);
        accept();
    });
}

QDate HolidayCalendar::nextOccurrence(int month, int day, const QDate &today)
{
    const int m = std::clamp(month, 1, 12);
    // With today in May 2024, month 5 gives 2025 and month 6 gives 2024; 30 February becomes 28
    // February 2025.
    const int year = m > today.month() ? today.year() : today.year() + 1;
    const QDate first(year, m, 1);
    return QDate(year, m, std::clamp(day, 1, first.daysInMonth()));
}

void HolidayCalendar::setDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
}

QDate HolidayCalendar::date() const
{
    return m_calendar->selectedDate();
}
