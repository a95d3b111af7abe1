#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <exception>
#include <utility>

class KorvelError;

// The name of one application error: the number the operator sees and, when
// every raise of it says the same, that text, or the format its raisers fill
// in with arg() (empty when they build their texts in more than one way). The
// names of each program are listed in one header: KorvelDL's, KorvelV1's and
// the shared library's in common/KorvelErrors.h, Kolvat's in
// monitor/KolvatErrors.h, Kestrum's in dbmanager/KestrumErrors.h.
struct ErrorName {
    int number;
    QStringView text = {};

    // The error with the format's %1, %2 ... filled in (as QString::arg).
    template<typename... Args> KorvelError arg(Args &&...args) const;
};

// A numbered failure of the desktop programs: the 32-bit code
// 0x80040200 + n with an English text, where n is the number the operator
// sees in the error box ("Error # " n ":  " text). Classes throw it to their
// caller; forms catch it and show it through General::showError.
class KorvelError : public std::exception
{
public:
    static constexpr quint32 Base = 0x80040200u;
    // Codes of failures that are not our own numbered errors.
    static constexpr quint32 DatabaseFailure = 0x80004005u; // E_FAIL, the database layer's
    static constexpr quint32 TypeMismatch = 0x800A000Du; // a text that is not a number

    // Application error n ("Error # n").
    KorvelError(int number, const QString &text);
    // A named error with its fixed text.
    explicit KorvelError(ErrorName name);
    // A named error with a text the raiser built.
    KorvelError(ErrorName name, const QString &text);
    // A failure with a code outside the application range.
    static KorvelError fromCode(quint32 code, const QString &text);
    // The code and text of any failure: a KorvelError as it is, a database
    // layer error as a database failure with its driver text, anything else
    // as a database failure with its what() text.
    static KorvelError from(const std::exception &error);

    static constexpr qint32 codeOf(int number) { return qint32(Base + quint32(number)); }
    static constexpr int numberOf(quint32 code) { return int(qint32(code - Base)); }

    qint32 code() const { return m_code; }
    int number() const { return numberOf(quint32(m_code)); }
    bool is(ErrorName name) const { return m_code == codeOf(name.number); }
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    KorvelError() = default;
    qint32 m_code = 0;
    QString m_text;
    QByteArray m_what;
};

template<typename... Args> KorvelError ErrorName::arg(Args &&...args) const
{
    return KorvelError(*this, text.toString().arg(std::forward<Args>(args)...));
}
