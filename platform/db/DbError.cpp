/*
 * Stores a database failure, keeping a UTF-8 copy that what() can point into.
 */
#include "DbError.h"

DbError::DbError(DbErrorClass errorClass, QString text, QString nativeCode, QString source)
    : m_class(errorClass)
    , m_text(std::move(text))
    , m_nativeCode(std::move(nativeCode))
    , m_source(std::move(source))
    , m_what(m_text.toUtf8())
{
}
