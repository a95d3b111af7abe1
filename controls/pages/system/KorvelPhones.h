#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <QPointer>

class PagerIdNumber;
class PhoneGridModel;
class QAbstractButton;
class RecordSet;
class RecordSetGridView;

// How the panel dials out and reports: the system account numbers (hex
// digits, padded to 8), the dial prefixes, DTMF dialing, the phone test
// interval (not in UL 864 mode), the dial attempts before the RF buddy is
// told, the system pager id (a number up to revision 1.5, five digits from
// 1.6 on), and the grids of the reporting and downloading phones and of the
// pagers. The advanced button edits the ring and DTMF timing of the system
// row (frmAdvancedPhoneOptions).
class KorvelPhones : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelPhones(QWidget *parent = nullptr);
    ~KorvelPhones() override;

    RecordSetGridView *phoneGrid() const { return m_phones; }
    RecordSetGridView *pagerGrid() const { return m_pagers; }
    PhoneGridModel *phoneModel() const { return m_phoneModel; }
    PhoneGridModel *pagerModel() const { return m_pagerModel; }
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
    PhoneGridModel *m_phoneModel;
    PhoneGridModel *m_pagerModel;
    QAbstractButton *m_advanced;
    PagerIdNumber *m_pagerNumber;
    QPointer<RecordSet> m_system;
    int m_revision = 0;
};
