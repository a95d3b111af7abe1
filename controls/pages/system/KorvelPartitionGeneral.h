#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <QColor>
#include <memory>

class PageRowModel;
class QGroupBox;
class QLabel;
class RecordSet;
class RecordSetGridView;
class TextDescriptor;

// The partition table: every partition of the account in one grid (enabled,
// the two reporting account numbers, audio and keypad idle texts, notes) and
// three system options beside it (areas instead of partitions, the touchpad
// redirect reset time, global account reporting).
//
// Account numbers take "0-9A-F" (either case) and are stored upper-cased,
// padded with zeros to 8; global account reporting locks both columns.
// Partition 1 is always enabled: the page enables it when it gets its data
// source, and its "Enabled" cell is locked (cyan). The cells carry the menu
// codes of their items (or their text) as tips. Panel texts are shown and
// typed through the vocabulary; a text the vocabulary cannot spell is
// refused. Revisions up to 1.5 have no area options.
class KorvelPartitionGeneral : public ProgrammingPage
{
    Q_OBJECT

public:
    // kpgPartitionTextTableError and kpgStaticTextTableError.
    static constexpr int TextTableError = 310;
    // Where the grid's cells stand.
    enum Column {
        PartitionColumn,
        EnabledColumn,
        Account1Column,
        Account2Column,
        AudioColumn,
        IdleColumn,
        NotesColumn
    };
    // The background of a locked cell.
    static QColor lockedColor();

    explicit KorvelPartitionGeneral(QWidget *parent = nullptr);
    ~KorvelPartitionGeneral() override;

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    bool isGlobalAccounts() const { return m_globalAccounts; }
    // The customer's panel revision, read when the data source came.
    int panelRevision() const { return m_revision; }

protected:
    void dataSourceChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    std::shared_ptr<TextDescriptor> makeDescriptor(int width, int words, int type, const char *failure);
    void enablePartitionOne();
    void setGlobalAccounts(bool on);
    PageField::RowText shownTip(int column) const;
    PageField::RowText menuCodeTip(const char *item) const;
    void showAreaOptions();

    RecordSetGridView *m_grid;
    PageRowModel *m_model;
    QGroupBox *m_areaOptions;
    QLabel *m_note;
    std::unique_ptr<RecordSet> m_clone;
    std::shared_ptr<TextDescriptor> m_audioText;
    std::shared_ptr<TextDescriptor> m_idleText;
    int m_revision = 0;
    bool m_globalAccounts = false;
};
