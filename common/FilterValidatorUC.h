#pragma once

#include <QString>
#include <memory>

class FilterValidator;

// A FilterValidator that checks the text in upper case, so lower-case letters
// pass where their capitals are allowed. The caller's text is not changed.
class FilterValidatorUC
{
public:
    FilterValidatorUC();
    ~FilterValidatorUC();

    QString charSet() const;
    void setCharSet(const QString &charSet);
    bool isValid(const QString &text, bool displayErrMesg) const;

    FilterValidatorUC(const FilterValidatorUC &) = delete;
    FilterValidatorUC &operator=(const FilterValidatorUC &) = delete;

private:
    FilterValidator &inner() const;
    mutable std::unique_ptr<FilterValidator> m_validator;
};
