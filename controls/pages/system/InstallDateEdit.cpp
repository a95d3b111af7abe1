/*
 * Keeps "no date" as a real date-time inside the picker, midnight on 31 December 1997, and
 * translates between it and Null in the getter and the setter.
 */
#include "InstallDateEdit.h"

namespace
{
// The day before the earliest date stands for "no date" and shows blank.
QDateTime noDate()
{
    return QDateTime(InstallDateEdit::earliestDate().addDays(-1), QTime(0, 0));
}
} // namespace

InstallDateEdit::InstallDateEdit(QWidget *parent)
    : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("M/d/yyyy"));
    setCalendarPopup(true);
    setMinimumDateTime(noDate());
    setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // Qt shows this text only while the value equals the minimum, so the minimum must stay
    // noDate(). An empty string would turn the feature off, hence the space.
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(noDate());
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            Q_EMIT installDateChanged();
    });
}

QVariant InstallDateEdit::installDate() const
{
    // A typed Null, so the caller still sees a date-time column's type.
    if (dateTime() <= noDate())
        return QVariant(QMetaType(QMetaType::QDateTime));
    return dateTime();
}

void InstallDateEdit::setInstallDate(const QVariant &value)
{
    // Null or unreadable values become "no date"; a real 5 May 1997 becomes the present moment.
    QDateTime shown = value.isNull() ? QDateTime() : value.toDateTime();
    if (!shown.isValid())
        shown = noDate();
    else if (shown.date() < earliestDate())
        shown = QDateTime::currentDateTime();
    // Mutes the picker's own signal, which comes only when the value changes, so that each call
    // reports exactly once, even for an unchanged date.
    m_setting = true;
    setDateTime(shown);
    m_setting = false;
    Q_EMIT installDateChanged();
}
