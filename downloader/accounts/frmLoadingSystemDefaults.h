#pragma once

#include "platform/db/DbConnection.h"

#include <QDialog>
#include <memory>

class BindingCollection;
class OptionFrame;
class Operator;
class QPushButton;
class QRadioButton;
class RecordSet;
class TFCheckbox;

// "Loading System Defaults": the communications server's rules for calls
// without a job and for load conflicts (tblLoadingSysDefaults, ServerId 1).
// Everyone may look; only an operator with the authority for loading-system
// defaults may save.
//
// Usage (the main window's Setup, System):
//   frmLoadingSystemDefaults dialog(parent);
//   dialog.setConnection(connection);
//   dialog.setCurrentOperator(operator);
//   dialog.exec();
// exec() loads first; when the row cannot be read, error 211 is shown and
// exec() returns Rejected at once.
class frmLoadingSystemDefaults : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 78;

    explicit frmLoadingSystemDefaults(QWidget *parent = nullptr);
    ~frmLoadingSystemDefaults() override;

    // Both are refused with error 210 once the row is open.
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    std::shared_ptr<Operator> currentOperator() const { return m_currentOperator; }
    void setCurrentOperator(const std::shared_ptr<Operator> &currentOperator);

    bool load();
    bool isLoaded() const { return m_loaded; }
    int exec() override;

    // OK only with the authority for loading-system defaults.
    void ConfigureForm();
    // 0 when saved, 1 when not (the dialog then stays open).
    int SaveDefaults();

    RecordSet *recordSet() const { return m_defaults.get(); }
    OptionFrame *unscheduledCallsFrame() const { return m_unscheduledCalls; }
    QRadioButton *unscheduledCallOption(int index) const { return m_unscheduledOptions.value(index); }
    OptionFrame *loadConflictsFrame() const { return m_loadConflicts; }
    QRadioButton *loadConflictOption(int index) const { return m_conflictOptions.value(index); }
    TFCheckbox *autoCreateBox() const { return m_autoCreate; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }
    QString helpFile() const { return m_helpFile; }

private:
    void createControls();
    void OpenDefaults();
    void BindControls();
    void save();
    void showHelp();

    DbConnection m_connection;
    std::shared_ptr<Operator> m_currentOperator;
    bool m_loaded = false;
    QString m_helpFile;

    std::unique_ptr<RecordSet> m_defaults;
    BindingCollection *m_bindings = nullptr;

    OptionFrame *m_unscheduledCalls = nullptr;
    QList<QRadioButton *> m_unscheduledOptions;
    OptionFrame *m_loadConflicts = nullptr;
    QList<QRadioButton *> m_conflictOptions;
    TFCheckbox *m_autoCreate = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
