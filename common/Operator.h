#pragma once

#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariant>

// One login identity, checked against tblOperator. It never caches a verdict:
// every valid() and hasAuthority() reads the operator's row again, so a
// password changed or a row deleted elsewhere takes effect at once.
//
// Passwords are stored as salted one-way hashes of the password with its
// letters folded to one case; a clear-text value left by an older database
// is still accepted, without regard to letter case.
class Operator
{
public:
    // tblOperator.Authority levels.
    enum Authority {
        OperatorAuthority = 85,
        MasterAuthority = 170,
        AdministratorAuthority = 255,
    };
    // The kinds of action hasAuthority() is asked about.
    enum AuthorityKind {
        ConfigurationAndMaintenance = 0, // Kolvat's ports, Kestrum's maintenance
        DealerAccessCode = 1,
        DownloaderAccessCode = 2,
        OperatorMaintenance = 3,
        LoadingSystemDefaults = 4,
    };

    Operator();
    ~Operator();

    // Both are refused with KorvelError 230 once the row has been read.
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    // A data-link connection string ("FILE NAME=" + path of a panels.udl, or
    // the connection string itself); used only when no connection is given.
    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString &connectionString);

    QString loginName() const { return m_loginName; }
    void setLoginName(const QString &loginName) { m_loginName = loginName; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    // The stored form of the password as read from the operator's row; when
    // set, valid() compares the row's Password with it exactly. Set only by
    // operator maintenance when it re-creates the logged-in operator.
    void setStoredPassword(const QString &storedPassword);
    // The login name.
    QString userName() const { return m_loginName; }

    // The password a new operator starts with: the setting "DefaultPassword"
    // of QSettings("Orv", "KorvelDL"), "tulipmaw" when it is not set.
    static QString defaultPassword();

    // Reads the tblOperator rows of loginName (compared without regard to
    // case). Throws KorvelError 231 when the read fails; a failure to open a
    // connection from connectionString reaches the caller as DbError.
    void createRecordSet();
    // Whether login name and password identify exactly one operator. A
    // failure is shown in the error box at once and counts as not valid.
    bool valid();
    // valid() and the row's Authority reaches the kind's level (255 for kinds
    // 0, 3 and 4; 170 for kinds 1 and 2; any other kind is never granted).
    bool hasAuthority(int kind);

    Operator(const Operator &) = delete;
    Operator &operator=(const Operator &) = delete;

private:
    struct Row {
        QVariant password;
        QVariant authority;
    };

    DbConnection m_connection;
    QString m_connectionString;
    QString m_loginName;
    QString m_password;
    QString m_storedPassword;
    bool m_hasStoredPassword = false;
    bool m_opened = false;
    QList<Row> m_rows; // the rows of the latest read
};
