#pragma once

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <optional>

// Registers a program once per computer and process type in tblProcessId
// and finds its id again at every start. The id names lock holders and the
// process of log rows.
//
// Usage: setConnection, setProcessType; then isRegistered(), registerProcess()
// when not registered, and myId().
class ProcessIdentification
{
public:
    enum ProcessType {
        Unset = -1,
        Editor = 0, // KorvelDL
        LoadingSystem = 1, // Kolvat, on behalf of the communications server
    };

    ProcessIdentification();
    ~ProcessIdentification();

    // Reads every tblProcessId row once; rows registered later by other
    // processes stay invisible to this object. Throws KorvelError 240 on a
    // second call (the first rows stay in use) and 241 when the read fails.
    void setConnection(const DbConnection &connection);

    int processType() const { return m_processType; }
    void setProcessType(int processType) { m_processType = processType; }

    // The name this process registers under: the local computer's name
    // (General::localComputerName) with every apostrophe turned into a blank.
    QString computerName() const;
    // Registers under another host name (shortened like the local one); for
    // a second "computer" in tests.
    void setComputerName(const QString &name);

    bool isRegistered() const;
    // This computer's id for processType(), or -1. Throws KorvelError 242 when
    // the stored id does not fit 1 to 32767.
    qint16 myId() const;
    // Adds this computer's row for processType(), then reads the rows again so
    // that the new id is known. When another program of this computer
    // registered the same row first, its id is taken. Throws KorvelError 242.
    void registerProcess();

    // "editor", "loading system" or "unknown"; of processType() without one.
    QString translateProcessType2Text(std::optional<int> processType = std::nullopt) const;
    // "Computer: " + name + " " + type text, or "Unspecified" for an id the
    // object has not read; of myId() without one.
    QString translateId2Text(std::optional<int> id = std::nullopt) const;

    ProcessIdentification(const ProcessIdentification &) = delete;
    ProcessIdentification &operator=(const ProcessIdentification &) = delete;

private:
    struct Row {
        qint64 id = 0;
        QString computerName;
        int processType = 0;
    };
    void readRows();
    std::optional<Row> findOwnRow() const;

    DbConnection m_connection;
    bool m_connected = false;
    int m_processType = Unset;
    std::optional<QString> m_computerName;
    QList<Row> m_rows;
};
