/*
 * Passes calls to a FilterValidator made on first use, upper-casing the text but not the notation,
 * so a to z listed there match nothing.
 */
#include "FilterValidatorUC.h"

#include "FilterValidator.h"

// Defined here because unique_ptr needs the complete FilterValidator to destroy it.
FilterValidatorUC::FilterValidatorUC() = default;
FilterValidatorUC::~FilterValidatorUC() = default;

FilterValidator &FilterValidatorUC::inner() const
{
    if (!m_validator)
        m_validator = std::make_unique<FilterValidator>();
    return *m_validator;
}

QString FilterValidatorUC::charSet() const
{
    return inner().charSet();
}

void FilterValidatorUC::setCharSet(const QString &charSet)
{
    inner().setCharSet(charSet);
}

bool FilterValidatorUC::isValid(const QString &text, bool displayErrMesg) const
{
    return inner().isValid(text.toUpper(), displayErrMesg);
}
