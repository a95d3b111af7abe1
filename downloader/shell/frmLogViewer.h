#pragma once

#include "LogFilter.h"
#include "platform/db/DbConnection.h"

#include <QWidget>
#include <memory>
#include <optional>

class ProcessIdentification;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class RecordSet;
class RecordSetModel;

// The "Log Viewer" child window: the communications server's log rows in a
// grid, narrowed by date, account number and description (applied a few
// seconds after the last change of a filter control), sorted by a header
// click, and deleted all at once or as displayed.
class frmLogViewer : public QWidget
{
    Q_OBJECT

public:
    // How long the filter waits after the last change of a filter control.
    static constexpr int FilterDelayMilliseconds = 3000;

    explicit frmLogViewer(QWidget *parent = nullptr);
    ~frmLogViewer() override;

    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection) { m_connection = connection; }

    // The filter the controls describe now (applied or not yet).
    LogFilter filterFromControls() const;
    // The filter in effect on the log set, if any.
    std::optional<LogFilter> appliedFilter() const { return m_appliedFilter; }

    RecordSet *logSet() const { return m_logSet.get(); }
    RecordSetModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    bool isLoaded() const { return m_loaded; }

public Q_SLOTS:
    // Reads the log again from the database (the filter in effect stays).
    void refresh();
    // Asks which events to delete and deletes them in one transaction.
    void deleteEvents();
    // What the filter timer does when it fires.
    void applyFilter();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createGrid();
    bool load();
    void openLogSet();
    void configureForm();
    void restartFilterTimer();
    void sortByColumn(int column);
    void showNoRecordsFound();
    bool refreshDisplayedBeforeDelete();
    void deleteRows();
    QString processText(const QVariant &processId) const;
    void setBusy(bool busy);

    DbConnection m_connection;
    std::unique_ptr<RecordSet> m_logSet;
    std::unique_ptr<ProcessIdentification> m_processNames;
    std::optional<LogFilter> m_appliedFilter;
    bool m_loaded = false;

    QDateEdit *m_date = nullptr;
    QRadioButton *m_before = nullptr;
    QRadioButton *m_after = nullptr;
    QLineEdit *m_accountNumber = nullptr;
    QLineEdit *m_description = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_delete = nullptr;
    QTimer *m_filterTimer = nullptr;
    QTableView *m_grid = nullptr;
    RecordSetModel *m_model = nullptr;
};
