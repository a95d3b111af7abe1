#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test: KORVEL_HOME points at it for the
// life of the object and is restored afterwards.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
