/*
 * Lists output statements in a grid and keeps each one together with its condition rows, which
 * live in a second record set and are tied to it by account and statement number. The grid works
 * on the data source's statement set, while two clones let the page look up, write and filter rows
 * without disturbing that set's position or filter. Adding, deleting and modifying follow one
 * pattern: change the rows, tell the model that conditions changed, then show the current mapping
 * again. The data source must be set first, since it supplies the clones, the limits and the
 * account id.
 */
#include "KorvelOutputMain.h"

#include "CodedLists.h"
#include "KorvelOutputType.h"
#include "OutputCondition.h"
#include "OutputResponse.h"
#include "OutputStatementModel.h"
#include "SlotProposal.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageGridColumns.h"
#include "frmNewOutput.h"
#include "frmOutputDetails.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelOutputMain);

namespace
{
const QString Table = QStringLiteral("tblOutputStatement");
const QString NumberField = QStringLiteral("OutputStatementNumber");
constexpr int YesValue = -1;

// Null counts as no and every nonzero number as yes, so a stored 1 and a stored -1 read alike. New
// yes values are written as -1.
bool isYes(const QVariant &value)
{
    return !value.isNull() && value.toInt() != 0;
}
} // namespace

KorvelOutputMain::KorvelOutputMain(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new OutputStatementModel(this))
    , m_mapping(new KorvelOutputType(this))
    , m_modify(new QPushButton(QStringLiteral("&Modify"), this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_delete(new QPushButton(QStringLiteral("&Delete"), this))
{
    Validation steps;
    steps.title = QStringLiteral("Prog. Outputs");
    steps.checkFocusedField = false;
    setValidation(steps);

    // The mapping is edited in the details dialog: here it only shows.
    m_mapping->setObjectName(QStringLiteral("aot1"));
    m_mapping->setProgramableOutput(true);

    m_grid->setObjectName(QStringLiteral("grdOutputs"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true, true);
    m_model->setKeyColumn(NumberField);
    // A cell's tip is its text.
    m_model->setCellTips(true);
    m_modify->setObjectName(QStringLiteral("cmdModify"));
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    for (QPushButton *button : { m_modify, m_add, m_delete })
        button->setEnabled(false);
    // The response list and the condition types are the account's (its
    // partitions, its panel revision): they are set with the data source.
    QList<PageField> columns {
        PageField::grid(Table, NumberField).label(QStringLiteral("Output")).locked().width(60),
        PageField::grid(Table, QStringLiteral("Response"))
            .label(QStringLiteral("Response"))
            .values(CodedLists::gridItems(OutputResponse::list(0)))
            .whenUnoffered(CodedLists::GridPolicy)
            .locked()
            .width(130),
    };
    // These columns have no field of their own: their text is worked out per row from the
    // condition rows. The number n is copied into each callback, but m_conditionTypes is read
    // through the page, so the list installed later by dataSourceChanged takes effect without
    // rebuilding the columns.
    for (int n = 1; n <= OutputConditionLookup::ConditionsPerStatement; ++n)
        columns << PageField::shown(QStringLiteral("Cond. %1").arg(n), [this, n](int row) {
            return m_conditionTypes.displayText(m_model->conditionType(row, n));
        }).width(96);
    // Operator, Delayed and Toggled change through the details dialog only.
    columns << PageField::grid(Table, QStringLiteral("Notes"))
                   .label(QStringLiteral("Notes"))
                   .length(100)
                   .width(260)
            << PageField::grid(Table, QStringLiteral("Operator")).label(QStringLiteral("Operator")).hidden()
            << PageField::grid(Table, QStringLiteral("Delayed")).label(QStringLiteral("Delayed")).hidden()
            << PageField::grid(Table, QStringLiteral("Toggle")).label(QStringLiteral("Toggled")).hidden();
    addGrid(m_grid, columns);

    connect(m_add, &QPushButton::clicked, this, &KorvelOutputMain::addStatement);
    connect(m_delete, &QPushButton::clicked, this, &KorvelOutputMain::deleteStatements);
    connect(m_modify, &QPushButton::clicked, this, &KorvelOutputMain::modifyStatement);
    // Moving to another row is what makes the mapping display follow the grid.
    connect(m_model, &RecordSetModel::currentRowChanged, this, &KorvelOutputMain::showCurrentMapping);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_mapping);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_modify);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addLayout(buttons);
    buttonColumn->addStretch(1);
    bottom->addLayout(buttonColumn);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

KorvelOutputMain::~KorvelOutputMain() = default;

void KorvelOutputMain::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    // The old clones go before the new source is examined, so none outlives a change of source.
    // Without a source m_conditions stays null, which is also what makes addStatement return at
    // once.
    m_statements.reset();
    m_conditions.reset();
    if (!source) {
        m_model->setRecordSet(nullptr);
        m_model->setConditions(nullptr);
        updateButtons();
        return;
    }
    RecordSet *statements = source->OutputStatement();
    RecordSet *conditions = source->OutputCondition();
    m_statements = statements->clone();
    m_conditions = conditions->clone();
    m_mapping->setDataSource(source);
    m_statementLimit = AccountValues::system(source, QStringLiteral("ProgrammableOutputStatementCount"));
    m_partitionLimit = AccountValues::system(source, QStringLiteral("PartitionCount"));
    setLimit(QStringLiteral("ProgrammableOutputStatementCount"), m_statementLimit);

    // The type texts, the response items and the conditions are put in place before the
    // statements, so that the first rows shown already use this account's lists.
    m_conditionTypes = CodedLists::gridColumn(QString(), QString(),
        OutputCondition::typeList(AccountValues::panelRevision(source), OutputCondition::TypeWording::Page));
    m_model->setColumnItems(m_model->columnIndex(QStringLiteral("Response")),
        CodedLists::gridItems(OutputResponse::list(m_partitionLimit)));
    m_model->setConditions(conditions);
    m_model->setRecordSet(statements);
    m_accountId = source->accountId();
    updateButtons();
    showCurrentMapping();
}

void KorvelOutputMain::updateButtons()
{
    RecordSet *rows = m_model->recordSet();
    PageGridColumns::updateRowButtons(rows, m_add, m_delete, m_statementLimit);
    // Modify follows Delete: both need a row to act on.
    m_modify->setEnabled(m_delete->isEnabled());
}

void KorvelOutputMain::showCurrentMapping()
{
    RecordSet *rows = m_model->recordSet();
    // A bookmark is asked for only when the set stands on a live row. With an empty set, a
    // position past either end or a deleted row, the mapping keeps its previous bookmark.
    if (rows && rows->isOpen() && !rows->isBOF() && !rows->isEOF()
        && rows->status() != RecordSet::RowStatus::Deleted)
        m_mapping->setBookmark(rows->bookmark());
}

// Fills the row the set currently stands on, so the caller must have called addNew first. It
// writes neither the conditions nor the position; addConditions must follow with the same account
// and number to complete the statement.
void KorvelOutputMain::fillNewStatement(RecordSet &statement, const QVariant &accountId, int number)
{
    statement.setValue(QStringLiteral("AccountId"), accountId);
    statement.setValue(NumberField, number);
    statement.setValue(QStringLiteral("Response"), OutputResponse::NotSet);
    statement.setValue(QStringLiteral("Operator"), 0);
    statement.setValue(QStringLiteral("Delayed"), 0);
    statement.setValue(QStringLiteral("Toggle"), 0);
    statement.setValue(QStringLiteral("Notes"), QString(""));
    const OutputMapping::Bytes none = OutputMapping::NoOutput;
    // The array counts from 0 and the fields from 1: none[0] goes to OutputMappingByte1 and
    // none[4] to OutputMappingByte5.
    for (int i = 0; i < 5; ++i)
        statement.setValue(QStringLiteral("OutputMappingByte%1").arg(i + 1), int(none[std::size_t(i)]));
}

// Adds one row per condition, numbered from 1, and leaves the set on the last of them. It does not
// look for existing rows, so calling it twice for one statement would give it a second set of
// conditions.
void KorvelOutputMain::addConditions(RecordSet &conditions, const QVariant &accountId, int number)
{
    for (int n = 1; n <= OutputConditionLookup::ConditionsPerStatement; ++n) {
        conditions.addNew();
        conditions.setValue(QStringLiteral("AccountId"), accountId);
        conditions.setValue(NumberField, number);
        conditions.setValue(QStringLiteral("ConditionNumber"), n);
        conditions.setValue(QStringLiteral("ConditionType"), OutputCondition::NotProgrammed);
        conditions.setValue(QStringLiteral("Inverted"), 0);
        // The numbered byte fields begin at 2, so seven of them are filled here, from
        // ConditionByte2 to ConditionByte8.
        for (int b = 2; b <= 8; ++b)
            conditions.setValue(QStringLiteral("ConditionByte%1").arg(b), OutputCondition::NotSet);
        conditions.setValue(QStringLiteral("Notes"), QStringLiteral("Not programmed"));
    }
}

void KorvelOutputMain::addStatement()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !m_conditions)
        return;
    // Add is off while the dialog runs; updateButtons decides afterwards, from the new row count,
    // whether it comes back.
    m_add->setEnabled(false);
    m_grid->commitPendingEdit();

    frmNewOutput dialog(this);
    dialog.setMinOutputNumber(1);
    dialog.setMaxOutputNumber(m_statementLimit);
    dialog.setOutputRecordset(rows);
    dialog.exec();
    const int number = dialog.newOutput();

    rows->addNew();
    fillNewStatement(*rows, m_accountId, number);
    // The conditions are added through the page's clone: the account's
    // record set keeps whatever filter it has.
    addConditions(*m_conditions, m_accountId, number);
    // The conditions were written through the clone, not through the set handed to the model, so
    // the model is told of them explicitly.
    m_model->conditionsChanged();
    updateButtons();
    // Disabling a focused button moves the focus elsewhere. It is given back only if another
    // statement still fits.
    if (m_add->isEnabled())
        m_add->setFocus();
    showCurrentMapping();
}

void KorvelOutputMain::deleteStatements()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !rows->isOpen() || rows->recordCount() == 0)
        return;
    // Only the statements picked with the record selectors go; the current
    // row alone is not a choice, so without a selected row nothing happens.
    const QList<RecordSet::Bookmark> chosen = m_grid->selectedBookmarks();
    if (chosen.isEmpty()) {
        updateButtons();
        return;
    }
    // The numbers are collected before anything is deleted, because afterwards the rows can no
    // longer be read through their bookmarks. The clone does the reading, so the grid's current
    // row stays put.
    QList<int> numbers;
    for (RecordSet::Bookmark bookmark : std::as_const(chosen)) {
        m_statements->clearFilter();
        m_statements->setBookmark(bookmark);
        if (!m_statements->isBOF() && !m_statements->isEOF())
            numbers << m_statements->value(NumberField).toInt();
    }
    const int deleted = PageGridColumns::deleteRows(
        m_grid,
        [](const RecordSet &row) {
            return QStringLiteral("Do you want to delete Output %1?").arg(row.value(NumberField).toInt());
        },
        QStringLiteral("Do you want to delete all of the selected outputs?"),
        QStringLiteral("Delete outputs"));
    if (deleted > 0) {
        // A statement number is unique: the numbers no row holds any more lose their conditions.
        m_statements->clearFilter();
        // What was chosen is compared with what is left, because a chosen row need not have been
        // deleted. If 3 and 5 were chosen and only 5 went, the remaining set still holds 3, so
        // only the conditions of 5 are removed.
        QSet<int> remaining;
        for (m_statements->moveFirst(); !m_statements->isEOF(); m_statements->moveNext())
            remaining.insert(m_statements->value(NumberField).toInt());
        for (int number : std::as_const(numbers)) {
            if (!remaining.contains(number))
                deleteConditionsOf(number);
        }
        m_model->conditionsChanged();
    }
    updateButtons();
    showCurrentMapping();
}

void KorvelOutputMain::deleteConditionsOf(int statement)
{
    const QVariant accountId = m_accountId;
    // The account is compared as well as the number, since the number alone identifies a statement
    // only within its account. When the page has no account id, the number decides alone.
    m_conditions->setFilter([statement, accountId](const RecordSet::Row &row) {
        return row.value(NumberField).toInt() == statement
            && (accountId.isNull()
                || row.value(QStringLiteral("AccountId")).toLongLong() == accountId.toLongLong());
    });
    // Each deletion is followed by a fresh start at the first matching row, so the loop does not
    // depend on where a deletion leaves the position. It ends when the filter matches nothing
    // more.
    for (m_conditions->moveFirst(); !m_conditions->isEOF();) {
        m_conditions->deleteRecord();
        m_conditions->moveFirst();
    }
    // The filter must not stay on: addStatement later adds rows through this same clone.
    m_conditions->clearFilter();
}

void KorvelOutputMain::modifyStatement()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !rows->isOpen() || rows->recordCount() == 0) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("A Programable output must be selected to be modified."),
            MessageBoxService::OkOnly);
        return;
    }
    // A note still being typed in the grid is committed first, so that the dialog is filled with
    // the new text and not the old.
    m_grid->commitPendingEdit();
    // With no current row the first statement is taken; the set is known to hold at least one
    // here.
    if (rows->isBOF() || rows->isEOF())
        rows->moveFirst();
    // This bookmark serves three times: to place the clone for reading, to place it again for
    // writing, and to return the grid's set to the statement after the dialog.
    const RecordSet::Bookmark bookmark = rows->bookmark();
    m_statements->clearFilter();
    m_statements->setBookmark(bookmark);

    frmOutputDetails dialog(this);
    dialog.setMaxPartition(m_partitionLimit);
    dialog.setOutput(m_statements->value(NumberField).toInt());
    dialog.setOutputDelay(isYes(m_statements->value(QStringLiteral("Delayed"))));
    dialog.setOutputNote(m_statements->value(QStringLiteral("Notes")).toString());
    dialog.setOutputToggle(isYes(m_statements->value(QStringLiteral("Toggle"))));
    dialog.setResponse(m_statements->value(QStringLiteral("Response")).toInt());
    dialog.setConditionsAnd(isYes(m_statements->value(QStringLiteral("Operator"))));
    dialog.setDataSource(dataSource());
    m_model->detach();
    dialog.exec();

    // Only what the dialog hands back through its properties is written here.
    m_statements->setBookmark(bookmark);
    const auto writeFlag = [this](const QString &field, bool on) {
        // The meaning is compared, not the stored number, so an unchanged flag is not written: a
        // stored 1 stays 1 when the dialog says yes, and a null stays null when it says no. Only a
        // real change stores -1 or 0.
        if (isYes(m_statements->value(field)) != on)
            m_statements->setValue(field, on ? YesValue : 0);
    };
    writeFlag(QStringLiteral("Delayed"), dialog.outputDelay());
    const QString note = dialog.outputNote();
    if (m_statements->value(QStringLiteral("Notes")).toString() != note)
        m_statements->setValue(QStringLiteral("Notes"), note);
    writeFlag(QStringLiteral("Toggle"), dialog.outputToggle());
    const QVariant response = m_statements->value(QStringLiteral("Response"));
    // A null response would read as 0, so it is tested separately; otherwise a response of 0 from
    // the dialog would look unchanged and never be stored.
    if (response.isNull() || response.toInt() != dialog.response())
        m_statements->setValue(QStringLiteral("Response"), dialog.response());
    writeFlag(QStringLiteral("Operator"), dialog.conditionsAnd());
    m_model->attach();
    // The position is restored before the mapping is shown, because showCurrentMapping takes its
    // bookmark from the current row.
    rows->setBookmark(bookmark);
    m_model->conditionsChanged();
    showCurrentMapping();
}
