#pragma once

#include "BuiltReport.h"
#include "platform/db/DbConnection.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class KorvelDataSource;
class Operator;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QPushButton;
class ReportContext;
class DataSourceProgress;

// "Account Printing": the operator ticks the data groups of one account and
// previews (View) or prints (Print) a report of each, in box order; the
// programmable outputs become the text file ReportTemp.txt, shown in
// frmShowtext or printed line by line. The window closes after View or
// Print; Cancel closes it without a report.
class PrintForm : public QDialog
{
    Q_OBJECT

public:
    // The boxes, by index.
    enum Box {
        CustomerData = 0,
        System = 1,
        Partition = 2,
        EventMask = 3,
        AlarmPriority = 4,
        Zones = 5,
        AccessCodes = 6,
        Phones = 7,
        HistoryBuffer = 8,
        AccessoryModules = 9,
        FixedOutputs = 10,
        ProgrammableOutputs = 11,
        AuthorityLevels = 12,
        HolidayList = 13,
        MenuOutputs = 14,
        Action = 15,
        Schedule = 16,
        Led = 17,
        Buddy = 18,
        BoxCount = 19
    };

    explicit PrintForm(QWidget *parent = nullptr);
    ~PrintForm() override;

    // What the account manager's Print does: a data source of the account on
    // the connection, the operator, then the form, modal.
    static void run(QWidget *parent, const DbConnection &connection, const std::shared_ptr<Operator> &op,
        const QString &accountNumber);

    std::shared_ptr<Operator> currentOperator() const { return m_operator; }
    void setCurrentOperator(const std::shared_ptr<Operator> &op);
    // Builds the form's own data source of the given one's account and
    // connection, reads the account's counts and fills the history filter.
    void setDataSource(KorvelDataSource *given);
    KorvelDataSource *dataSource() const { return m_dataSource.get(); }
    QString accountText() const;

    QCheckBox *box(int index) const { return m_chkData.at(index); }
    QFrame *historyOptions() const { return m_frmHistoryOptions; }
    QDateEdit *startDate() const { return m_dtpStartDate; }
    QDateEdit *endDate() const { return m_dtpEndDate; }
    QComboBox *partitionList() const { return m_cboPartition; }
    QComboBox *generalTypeList() const { return m_cboHistoryGeneral; }
    QPushButton *viewButton() const { return m_cmdView; }
    QPushButton *printButton() const { return m_cmdPrint; }
    QPushButton *cancelButton() const { return m_cmdCancel; }

    // The report of one box (not 11), built from the own data source.
    BuiltReport buildReport(int box);
    // Runs every ticked box's report (previews or prints), then the text part.
    void PrintSelectedReports(bool view);
    // Prints a text file line by line on the default printer; a failure is
    // shown with "Error :" and its description.
    void PrintTXTFile(const QString &fileName);

    // The path of the programmable-output report.
    static QString reportTextPath();

private:
    void createControls();
    void fillHistoryFilter();
    void boxClicked();
    void runReport(int box, bool view);
    void runSelection(bool view);

    std::unique_ptr<DataSourceProgress> m_progress;
    std::unique_ptr<KorvelDataSource> m_dataSource;
    std::unique_ptr<ReportContext> m_context;
    std::shared_ptr<Operator> m_operator;
    QList<QCheckBox *> m_chkData;
    QFrame *m_frmHistoryOptions = nullptr;
    QDateEdit *m_dtpStartDate = nullptr;
    QDateEdit *m_dtpEndDate = nullptr;
    QComboBox *m_cboPartition = nullptr;
    QComboBox *m_cboHistoryGeneral = nullptr;
    QPushButton *m_cmdView = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_printFailed = false; // during a Print, once a report could not be printed
};
