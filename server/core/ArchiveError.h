#pragma once

#include <QString>
#include <exception>

// A configuration document that cannot be read: truncated, of an unknown
// class, or with a record that does not fit where it stands.
class ArchiveError : public std::exception
{
public:
    explicit ArchiveError(QString text)
        : m_text(std::move(text))
        , m_what(m_text.toUtf8())
    {
    }
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};
