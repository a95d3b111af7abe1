#pragma once

#include "PageField.h"

#include "controls/inputs/PartitionControl.h"
#include "platform/ui/RecordSetGridView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BindingCollection;
class QFormLayout;

// What every programming page shares: the validation the host runs before
// it leaves the page (isValid, under frmValidating), the limits the host
// hands in before the data (partitionMax, sensorMax, panelRev), the UL 864
// switch, the partition selector and its partitionChange, bound properties
// declared as rows (PageField), and the grids that isValid commits and that
// are let go of around a save.
//
// A page declares its rows with addFields(), places the controls made for
// them, and the host binds them per data member with bindFields(). A row's
// control notifies its value, so the binding writes each edit into the
// current row of the record set.
class ProgrammingPage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int partitionMax READ partitionMax WRITE setPartitionMax)
    Q_PROPERTY(int sensorMax READ sensorMax WRITE setSensorMax)
    Q_PROPERTY(int panelRev READ panelRev WRITE setPanelRev)
    Q_PROPERTY(bool nonUL864 READ isNonUL864 WRITE setNonUL864)
    Q_PROPERTY(QObject *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(int partitionNumber READ partitionNumber WRITE setPartitionNumber NOTIFY partitionNumberChanged)

public:
    // Which steps of the validation a page runs (the rest are skipped).
    struct Validation
    {
        QString title;                 // the data name shown
        bool showForm = true;          // frmValidating while validating
        bool checkFocusedField = true; // run the check of the field holding the focus
        bool runEvents = true;         // let pending window events run
        bool moveFocus = true;         // move the focus off the page, which commits the last entry
        bool runEventsAgain = true;    // let events run after the focus moved
    };

    explicit ProgrammingPage(QWidget *parent = nullptr);
    ~ProgrammingPage() override;

    // True when the page may be left or saved. Never throws for a bad entry:
    // the field that refused it has told the operator and holds the focus.
    Q_INVOKABLE bool isValid();

    int partitionMax() const { return m_partitionMax; }
    void setPartitionMax(int max);
    int sensorMax() const { return m_sensorMax; }
    void setSensorMax(int max);
    int panelRev() const { return m_panelRev; }
    void setPanelRev(int revision);
    bool isNonUL864() const { return m_nonUL864; }
    // Enables (true) or disables the rows forbidden by UL 864; values stay.
    void setNonUL864(bool nonUL864);
    QObject *dataSource() const { return m_dataSource; }
    void setDataSource(QObject *dataSource);
    // The partition shown by the page's selector (1 when it has none).
    int partitionNumber() const;
    void setPartitionNumber(int partition);

    QList<PageField> fields() const { return m_fields; }
    QWidget *fieldControl(const QString &property) const;
    QVariant fieldValue(const QString &property) const;
    void setFieldValue(const QString &property, const QVariant &value);
    // Binds every row of the data member to its column; returns how many.
    int bindFields(const QString &member, BindingCollection &bindings) const;

    QList<RecordSetGridView *> grids() const;
    // Around a save of the account: the grids let go of their record sets
    // and take them up again afterwards.
    void detachGrids();
    void attachGrids();

    Validation validation() const { return m_validation; }

Q_SIGNALS:
    // The operator chose another partition in the page's selector.
    void partitionChange(int newPartition);
    void partitionNumberChanged();
    // A row's control notified a change of its value.
    void fieldChanged(const QString &property);

protected:
    void setValidation(const Validation &validation) { m_validation = validation; }
    // Makes the controls of the rows (unless a row brings its own) and
    // watches them; returns the controls in row order.
    QList<QWidget *> addFields(const QList<PageField> &fields);
    // Puts the rows' labels and controls into a form layout.
    void addToForm(QFormLayout *form, const QStringList &properties) const;
    void setPartitionControl(PartitionControl *selector);
    PartitionControl *partitionControl() const { return m_partition; }
    // Grids are committed by isValid in the order they are added.
    void addGrid(RecordSetGridView *grid);

    // A field refused its entry: the page is not valid and the field keeps
    // the focus.
    void rejectEntry(QWidget *field);
    // The page's own checks, after the grids are committed.
    virtual bool pageChecks() { return true; }
    // Limits or the data source arrived.
    virtual void limitsChanged() {}
    virtual void dataSourceChanged() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeControl(PageField &field);
    int fieldIndexOf(const QWidget *widget) const;
    bool runCheck(int index);

    QList<PageField> m_fields;
    QList<QPointer<RecordSetGridView>> m_grids;
    QPointer<PartitionControl> m_partition;
    QPointer<QObject> m_dataSource;
    Validation m_validation;
    int m_partitionMax = 8;
    int m_sensorMax = 0;
    int m_panelRev = 0;
    bool m_nonUL864 = true;
    bool m_valid = true;
    bool m_checking = false;
};
