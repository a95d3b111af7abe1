#pragma once

#include <QString>
#include <exception>

// The failure classes that callers act on. A database layer error is always
// one of these, whatever the driver said.
enum class DbErrorClass {
    Locked, // another connection holds a lock that outlasted the busy timeout
    Duplicate, // a unique or primary key refused the row
    Concurrency, // a key-only update or delete found no row to change
    MissingTable, // the statement names a table the database does not have
    // The connection to the database server broke (the server restarted or
    // cannot be reached). The statement, or the whole transaction, did not
    // happen; the connection is reopened on its next use.
    Disconnected,
    Other
};

// A database failure, with the class it was told as and the driver's own
// text and native code (the "error list" of a connection: source, number,
// native error).
class DbError : public std::exception
{
public:
    DbError(DbErrorClass errorClass, QString text, QString nativeCode = {}, QString source = {});

    DbErrorClass errorClass() const { return m_class; }
    QString text() const { return m_text; }
    QString nativeCode() const { return m_nativeCode; }
    QString source() const { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    DbErrorClass m_class;
    QString m_text;
    QString m_nativeCode;
    QString m_source;
    QByteArray m_what;
};
