#pragma once

#include "NewSlotDialog.h"
#include "SlotProposal.h"

class QRadioButton;

// "New Action": chooses the kind (a menu output of a partition or an
// access code), the partition and the number of a new action. A click on a
// kind whose slots are all bound switches to the other kind; the first
// free slot of the kind is proposed. "Add" closes only for a free slot.
class frmNewAction : public NewSlotDialog
{
    Q_OBJECT
    Q_PROPERTY(int DefaultCodeCount READ defaultCodeCount WRITE setDefaultCodeCount)
    Q_PROPERTY(int MaxAccessCode READ maxAccessCode WRITE setMaxAccessCode)
    Q_PROPERTY(int ActionType READ actionType)
    Q_PROPERTY(int Partition READ partition)
    Q_PROPERTY(int ActionNumber READ actionNumber)
    Q_PROPERTY(bool Cancel READ isCancelled)

public:
    explicit frmNewAction(QWidget *parent = nullptr);

    int defaultCodeCount() const { return m_defaultCodeCount; }
    void setDefaultCodeCount(int count) { m_defaultCodeCount = count; }
    int maxAccessCode() const { return m_maxAccessCode; }
    void setMaxAccessCode(int count) { m_maxAccessCode = count; }
    // The actions to check against; the dialog reads a clone.
    void setActionRecordSet(RecordSet *rows) { m_rows = rows; }
    // 0 menu output, 1 access code.
    int actionType() const { return int(m_kind); }
    // 0 for an access code.
    int partition() const { return m_partition; }
    int actionNumber() const { return m_number; }

    QRadioButton *accessCodeOption() const { return m_accessCode; }
    QRadioButton *menuOutputOption() const { return m_menuOutput; }
    NumberTranslator *numberEntry() const { return m_numberEntry; }
    QLabel *numberLabel() const { return m_numberLabel; }

    void load() override;
    // The operator's click on a kind's option.
    void chooseKind(SlotProposal::ActionKind clicked);
    void add() override;

private:
    struct Bound {
        QList<QSet<int>> outputs; // [p - 1]: the partition's menu outputs with an action
        QSet<int> codes;
        int menuActions = 0;
        int codeActions = 0;
    };
    Bound bound() const;

    int m_defaultCodeCount = 0;
    int m_maxAccessCode = 0;
    SlotProposal::ActionKind m_kind = SlotProposal::ActionKind::MenuOutput;
    int m_partition = 0;
    int m_number = 0;
    QRadioButton *m_accessCode;
    QRadioButton *m_menuOutput;
    QLabel *m_numberLabel;
    NumberTranslator *m_numberEntry;
};
