#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"

#include <QDialog>
#include <memory>

class Operator;
class QPushButton;
class RecordSetGridView;
class RecordSetModel;

// The "Operator" dialog: administrators add and delete operators and set
// their login names, names, passwords and authority; any other operator sees
// and edits only their own row. Edits stay in the record set until OK or
// Apply saves them in one transaction; a saved row holds only password
// hashes. A save that changes the logged-in operator's own row hands back a
// fresh Operator for it (currentOperator()).
//
// Usage: create, setConnection, setCurrentOperator, exec(); then read
// currentOperator().
class frmOperator : public QDialog
{
    Q_OBJECT

public:
    explicit frmOperator(QWidget *parent = nullptr);
    ~frmOperator() override;

    // Both are refused with KorvelError 190 once the operator rows are open.
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    std::shared_ptr<Operator> currentOperator() const { return m_currentOperator; }
    void setCurrentOperator(const std::shared_ptr<Operator> &currentOperator);

    RecordSet *recordSet() const { return m_operators.get(); }
    RecordSetModel *model() const { return m_model; }
    RecordSetGridView *grid() const { return m_grid; }

    // Writes the edits; false when nothing was written (the reason shown).
    bool save();

public Q_SLOTS:
    void add();
    void deleteCurrent();
    void ok();
    void apply();
    void help();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createGrid();
    void createButtons();
    bool load();
    void openOperators();
    void findOwnRow();
    bool isAdministrator() const;
    void applyAuthority();
    void updateDeleteButton();
    void beginWait();
    void endWait();
    bool checkAdministratorRemains();
    bool checkLoginNames();
    void hashPasswords();
    void rebuildCurrentOperator();

    DbConnection m_connection;
    std::shared_ptr<Operator> m_currentOperator;
    std::unique_ptr<RecordSet> m_operators;
    RecordSet::Bookmark m_ownRow = RecordSet::NoBookmark;
    bool m_loaded = false;

    RecordSetModel *m_model = nullptr;
    RecordSetGridView *m_grid = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_help = nullptr;
};
