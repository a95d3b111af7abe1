#pragma once

#include <QString>

// Checks that a typed text holds only allowed characters. The allowed
// characters are given in a notation read from left to right: a "-" between
// two characters makes a range of every character from the first's code to
// the second's ("0-9A-F"); a "-" first or last stands for itself; a range may
// follow a range ("a-c-e" is a to e); a range whose end comes before its
// start allows nothing; every other character stands for itself.
class FilterValidator
{
public:
    // The notation last assigned, unchanged.
    QString charSet() const { return m_charSet; }
    void setCharSet(const QString &charSet);
    // The characters the notation stands for, in its order.
    QString allowedCharacters() const { return m_allowed; }

    // True when every character of text is allowed (exact comparison; an
    // empty text is valid). At the first character that is not, shows error
    // 160 when displayErrMesg is set, and returns false.
    bool isValid(const QString &text, bool displayErrMesg) const;

    static QString expand(const QString &charSet);
    static QString errorText(const QString &charSet);

private:
    QString m_charSet;
    QString m_allowed;
};
