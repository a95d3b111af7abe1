/*
 * Builds errors by setting the code, the text and the UTF-8 bytes for what() together, because
 * what() only returns a pointer into those bytes. The numbered constructors add the application
 * base to the number. fromCode stores its code as given, and from uses it to convert foreign
 * exceptions.
 */
#include "KorvelError.h"

#include "platform/db/DbError.h"

KorvelError::KorvelError(int number, const QString &text)
    : m_code(codeOf(number))
    , m_text(text)
    , m_what(QStringLiteral("Error # %1:  %2").arg(number).arg(text).toUtf8())
{
}

KorvelError::KorvelError(ErrorName name)
    : KorvelError(name.number, name.text.toString())
{
    Q_ASSERT(!name.text.isEmpty());
}

KorvelError::KorvelError(ErrorName name, const QString &text)
    : KorvelError(name.number, text)
{
}

KorvelError KorvelError::fromCode(quint32 code, const QString &text)
{
    KorvelError error;
    error.m_code = qint32(code);
    error.m_text = text;
    error.m_what = QStringLiteral("Error # %1:  %2").arg(numberOf(code)).arg(text).toUtf8();
    return error;
}

KorvelError KorvelError::from(const std::exception &error)
{
    // Tested first so that an application error keeps its own code instead of becoming a database
    // failure.
    if (const auto *own = dynamic_cast<const KorvelError *>(&error))
        return *own;
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return fromCode(DatabaseFailure, db->text());
    return fromCode(DatabaseFailure, QString::fromLocal8Bit(error.what()));
}
