#pragma once

#include "platform/db/DbConnection.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QPushButton;

// Kestrum's one window: an administrator logs in, then backs up, compacts
// and checks, or removes every account lock of the database that panels.udl
// names. Each command opens the database for Kestrum's sole use and holds it
// to the end, so it fails with error 356 while any other program of the
// system has the database open, and no other program gets in part-way.
// Between commands Kestrum holds no connection.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    enum class Access { Shared, SoleUse };

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Opens the database from the program folder's panels.udl. A database in
    // use by another program (SoleUse), or a missing database file, shows
    // error 356; any other failure shows error 351. Either is then thrown as
    // a KorvelError of the same number, which callers do not show again.
    DbConnection connectDatabase(Access access);

    // The three command buttons together.
    void enableCommands(bool enabled);
    bool commandsEnabled() const;

    static QString backupTitle();
    static QString compactTitle();

    // At start: removes what killed backups left in the folders a backup is
    // offered in (the SQLite database's folder, the documents folder).
    static void removeLeftoverBackups();

public Q_SLOTS:
    void login();
    void backupDatabase();
    void compactRepairDatabase();
    void removeLocks();

private:
    // Backup and Compact/Repair: commands and "&Login" off while they run.
    void setBusy(bool busy);
    // The backup file the operator chooses; empty when the dialog is cancelled.
    QString chooseBackupName(const DbConnection &connection);
    static QString documentsFolder();

    QAction *m_login = nullptr;
    QPushButton *m_backup = nullptr;
    QPushButton *m_compact = nullptr;
    QPushButton *m_removeLocks = nullptr;
};
