#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <QColor>
#include <QPointer>

class PagerIdNumber;
class PageRowModel;
class QAbstractButton;
class RecordSet;
class RecordSetGridView;

// How the panel dials out and reports: the system account numbers (hex
// digits, padded to 8), the dial prefixes, DTMF dialing, the phone test
// interval (not in UL 864 mode), the dial attempts before the RF buddy is
// told, the system pager id (a number up to revision 1.5, five digits from
// 1.6 on), and the grids of the reporting and downloading phones and of the
// pagers. The advanced button edits the ring and DTMF timing of the system
// row (frmAdvancedPhoneOptions). Every grid cell carries the panel's menu
// code of its item as its tip (the slot block yy, then the item number); the
// phone grid shows a type it does not know as "Pager"; the pager grid locks
// and colours cyan the partition columns beyond the account's partitions,
// and takes a maximum message length of digits only (anything else is taken
// back without a word), clamped to 0..255.
class KorvelPhones : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelPhones(QWidget *parent = nullptr);

    // The background of a locked cell.
    static QColor lockedColor();
    ~KorvelPhones() override;

    RecordSetGridView *phoneGrid() const { return m_phones; }
    RecordSetGridView *pagerGrid() const { return m_pagers; }
    PageRowModel *phoneModel() const { return m_phoneModel; }
    PageRowModel *pagerModel() const { return m_pagerModel; }
    QAbstractButton *advancedButton() const { return m_advanced; }
    // The customer's panel revision, read with the data source (0 before).
    int panelRevision() const { return m_revision; }

    // The advanced button's work (see frmAdvancedPhoneOptions::editSystemRow).
    void editAdvancedOptions();

protected:
    void dataSourceChanged() override;
    void limitsChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    void showPagerId();

    RecordSetGridView *m_phones;
    RecordSetGridView *m_pagers;
    PageRowModel *m_phoneModel;
    PageRowModel *m_pagerModel;
    QAbstractButton *m_advanced;
    PagerIdNumber *m_pagerNumber;
    QPointer<RecordSet> m_system;
    int m_revision = 0;
};
