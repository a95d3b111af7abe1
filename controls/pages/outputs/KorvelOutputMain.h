#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class KorvelOutputType;
class OutputStatementModel;
class QPushButton;
class RecordSet;

// The programmable output statements of an account: a grid of the
// statements with their response and the types of their eight conditions,
// the mapping of the current statement (a display), and Modify, Add and
// Delete. Every statement owns exactly eight condition rows: Add makes them
// with the statement, Delete removes them with it. The statement's other
// values are edited in the details dialog (frmOutputDetails). The host sets
// dataSource once; nothing is bound.
class KorvelOutputMain : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelOutputMain(QWidget *parent = nullptr);
    ~KorvelOutputMain() override;

    RecordSetGridView *grid() const { return m_grid; }
    OutputStatementModel *model() const { return m_model; }
    KorvelOutputType *mapping() const { return m_mapping; }
    QPushButton *modifyButton() const { return m_modify; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    // ProgrammableOutputStatementCount and PartitionCount, read when the data source is set.
    int statementLimit() const { return m_statementLimit; }
    int partitionLimit() const { return m_partitionLimit; }

    // The buttons' actions.
    void addStatement();
    void deleteStatements();
    void modifyStatement();

    // The defaults of a new statement's row and of its condition rows.
    static void fillNewStatement(RecordSet &statement, const QVariant &accountId, int number);
    static void addConditions(RecordSet &conditions, const QVariant &accountId, int number);

protected:
    void dataSourceChanged() override;

private:
    void updateButtons();
    void showCurrentMapping();
    void deleteConditionsOf(int statement);

    RecordSetGridView *m_grid;
    OutputStatementModel *m_model;
    KorvelOutputType *m_mapping;
    QPushButton *m_modify;
    QPushButton *m_add;
    QPushButton *m_delete;
    std::unique_ptr<RecordSet> m_statements; // positions without moving the grid
    std::unique_ptr<RecordSet> m_conditions;
    GridColumn m_conditionTypes; // the text of a condition type, by the account's panel revision
    QVariant m_accountId;
    int m_statementLimit = 0;
    int m_partitionLimit = 0;
};
