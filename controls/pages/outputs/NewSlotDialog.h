#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class NumberTranslator;
class QLabel;
class QLayout;
class QPushButton;
class RecordSet;

// The add dialog of a schedule, a holiday or an action: number boxes for
// the partition and the row's own numbers above "Add" and "Cancel". "Add"
// closes only for a slot no row holds; "Cancel", Escape and the window's
// close mark the dialog cancelled. A dialog lays out its boxes, proposes the
// first free slot in load() and checks the slot in add().
class NewSlotDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int MaxPartition READ maxPartition WRITE setMaxPartition)

public:
    int maxPartition() const { return m_maxPartition; }
    void setMaxPartition(int max) { m_maxPartition = max; }
    bool isCancelled() const { return m_cancelled; }

    NumberTranslator *partitionEntry() const { return m_partitionEntry; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Ranges and the proposal (done when the dialog is shown).
    virtual void load() = 0;
    virtual void add() = 0;
    void cancel();

    int exec() override;
    void reject() override { cancel(); }

protected:
    NewSlotDialog(const QString &title, QWidget *parent);

    QLabel *partitionLabel() const { return m_partitionLabel; }
    // Places the boxes above the buttons; Tab runs through chain, then "Add"
    // and "Cancel".
    void setEntries(QLayout *entries, const QList<QWidget *> &chain);
    // A box of 1 to max (at least 1) that shows a number of its range.
    static void startRange(NumberTranslator *entry, int max);
    // Every row of the caller's record set, whatever its filter; none
    // without an open record set.
    std::unique_ptr<RecordSet> allRows() const;

    // The rows to check against; not moved: the dialog reads a clone.
    QPointer<RecordSet> m_rows;

private:
    int m_maxPartition = 0;
    bool m_cancelled = false;
    QLabel *m_partitionLabel;
    NumberTranslator *m_partitionEntry;
    QPushButton *m_add;
    QPushButton *m_cancel;
};
