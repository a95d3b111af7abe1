/*
 * Turns a line of libpq keywords into a PostgreSQL ConnectionInfo in one pass from left to right.
 * The parser and readValue share one index, which readValue leaves just past the value it took.
 * Anything unacceptable goes through refuse, which throws, so a returned result has passed every
 * check.
 */
#include "ConnectionKeywords.h"

namespace
{

[[noreturn]] void refuse(const QString &text)
{
    throw DbError(DbErrorClass::Other, text);
}

// One value: up to the next white space, or in single quotes; a backslash
// takes the next character as it is (libpq's rules).
QString readValue(const QString &text, qsizetype &i, const QString &keyword)
{
    QString value;
    const qsizetype n = text.size();
    // A quote counts only as the first character; later in an unquoted value it is ordinary text.
    const bool quoted = i < n && text.at(i) == QLatin1Char('\'');
    if (quoted)
        ++i;
    while (i < n) {
        const QChar c = text.at(i);
        if (quoted ? c == QLatin1Char('\'') : c.isSpace())
            break;
        // A backslash that ends the text has nothing to escape and is kept. In 'it\'s' the escaped
        // quote does not close the value.
        if (c == QLatin1Char('\\') && i + 1 < n)
            ++i;
        value.append(text.at(i));
        ++i;
    }
    if (quoted) {
        if (i >= n)
            refuse(QStringLiteral("the value of \"%1\" has no closing quote").arg(keyword));
        ++i;
    }
    return value;
}

} // namespace

ConnectionInfo parseConnectionKeywords(const QString &keywords)
{
    // Both tests are needed: a keyword value may itself contain "://".
    if (keywords.trimmed().startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)
        && keywords.contains(QLatin1String("://")))
        refuse(QStringLiteral("give the database as keywords (host=... port=... dbname=... user=...), "
                              "not as a URI"));
    ConnectionInfo info;
    info.dialect = Dialect::PostgreSQL;
    const qsizetype n = keywords.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && keywords.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && keywords.at(i) != QLatin1Char('=') && !keywords.at(i).isSpace())
            ++i;
        const QString keyword = keywords.mid(start, i - start);
        while (i < n && keywords.at(i).isSpace())
            ++i;
        if (i >= n || keywords.at(i) != QLatin1Char('='))
            refuse(QStringLiteral("\"%1\" is not keyword=value").arg(keyword));
        ++i;
        // Spaces may surround the equals sign, so an empty value has to be written as ''. In
        // "dbname= user=korvel" the database name would become "user=korvel".
        while (i < n && keywords.at(i).isSpace())
            ++i;
        const QString value = readValue(keywords, i, keyword);
        // Keywords match in lower case only, and a repeated one overwrites the earlier value.
        if (keyword == QLatin1String("host")) {
            info.host = value;
        } else if (keyword == QLatin1String("port")) {
            bool ok = false;
            info.port = value.toInt(&ok);
            // 0, 65536 and an empty value are all refused here; without the keyword, the port
            // keeps the default of ConnectionInfo.
            if (!ok || info.port < 1 || info.port > 65535)
                refuse(QStringLiteral("the port \"%1\" is not a port number").arg(value));
        } else if (keyword == QLatin1String("dbname")) {
            info.database = value;
        } else if (keyword == QLatin1String("user")) {
            info.user = value;
        } else if (keyword == QLatin1String("password")) {
            // The message leaves out the value, so the password is not printed.
            refuse(QStringLiteral("the keywords must not hold the password: put it in ~/.pgpass (mode 0600) "
                                  "or PGPASSWORD"));
        } else {
            refuse(QStringLiteral("the keyword \"%1\" cannot be kept in panels.udl "
                                  "(host, port, dbname and user only)")
                       .arg(keyword));
        }
    }
    // Empty input also ends here, since the loop stops at once. Host, port and user may be left
    // out.
    if (info.database.isEmpty())
        refuse(QStringLiteral("the keywords name no database (dbname=...)"));
    return info;
}
