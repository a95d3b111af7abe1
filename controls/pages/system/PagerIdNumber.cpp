#include "PagerIdNumber.h"

PagerIdNumber::PagerIdNumber(QWidget *parent)
    : NumberTranslator(parent)
{
    setMin(0);
    setMax(255);
}

QVariant PagerIdNumber::pagerId() const
{
    const int number = value();
    // Unchanged since it was loaded (and in range): the column's own text.
    if (m_loadedNumber && number == *m_loadedNumber)
        return m_loaded;
    return number;
}

void PagerIdNumber::setPagerId(const QVariant &stored)
{
    m_loaded = stored;
    m_loadedNumber.reset();
    const QString text = stored.toString().trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    // An empty column shows 0; a number out of range is clamped, which is a
    // correction. Known before the value notifies, which the binding reads.
    if ((text.isEmpty() || ok) && number >= min() && number <= max())
        m_loadedNumber = number;
    setValue(number);
}
