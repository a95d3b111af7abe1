#pragma once

#include "OutputCondition.h"

#include <QDialog>
#include <QPointer>
#include <array>

class NumToTextCombo;
class NumberTranslator;
class QCheckBox;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFCheckbox;

// "Output s Condition n": the type-specific part of one condition (bytes 2
// to 8), its Inverted flag and its note. The caller sets the properties,
// shows it modally and reads them back; it changes no record set. The
// controls of the condition type's group show the values OutputCondition
// reads from the bytes, and "Close" turns them back into bytes.
class frmConditionOptions : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int outputType READ outputType WRITE setOutputType)
    Q_PROPERTY(int conditionNumber READ conditionNumber WRITE setConditionNumber)
    Q_PROPERTY(int statementNumber READ statementNumber WRITE setStatementNumber)
    Q_PROPERTY(QString note READ note WRITE setNote)
    Q_PROPERTY(bool inverted READ isInverted WRITE setInverted)
    Q_PROPERTY(QObject *dataSource READ dataSource WRITE setDataSource)

public:
    explicit frmConditionOptions(QWidget *parent = nullptr);
    ~frmConditionOptions() override;

    int outputType() const { return m_type; }
    void setOutputType(int type) { m_type = type; }
    int conditionNumber() const { return m_conditionNumber; }
    void setConditionNumber(int number) { m_conditionNumber = number; }
    int statementNumber() const { return m_statementNumber; }
    void setStatementNumber(int number) { m_statementNumber = number; }
    QString note() const { return m_note; }
    void setNote(const QString &note) { m_note = note; }
    bool isInverted() const { return m_inverted; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    // ConditionByte2 to ConditionByte8, in and out.
    OutputCondition::Bytes bytes() const { return m_bytes; }
    void setBytes(const OutputCondition::Bytes &bytes) { m_bytes = bytes; }
    QObject *dataSource() const { return m_dataSource; }
    // Reads the limits and the bus modules of the account.
    void setDataSource(QObject *dataSource);
    // The account's limits (from the data source, or set directly).
    OutputCondition::Limits limits() const { return m_limits; }
    void setLimits(const OutputCondition::Limits &limits) { m_limits = limits; }
    void setModules(const QList<OutputBusModule> &modules) { m_modules = modules; }

    // Shows the group's controls with the stored bytes (done when shown).
    void load();
    // "Close": the controls' values become bytes 2 to 8.
    void closeDialog();

    int exec() override;
    void reject() override;

    // The values the controls hold now.
    OutputCondition::Fields fields() const;

    // The controls, by their names in the window.
    NumberTranslator *numberBox(int index) const { return m_numbers[std::size_t(index)]; }
    QRadioButton *option(OutputCondition::Source source) const { return m_options[std::size_t(source)]; }
    NumToTextCombo *list(int index) const { return m_lists[std::size_t(index)]; }
    QCheckBox *levelBox(int index) const { return m_levels[std::size_t(index)]; }
    QGroupBox *levelFrame() const { return m_levelFrame; }
    QLabel *label(int index) const { return m_labels[std::size_t(index)]; }
    TFCheckbox *invertBox() const { return m_invert; }
    QLineEdit *noteBox() const { return m_noteBox; }
    QPushButton *closeButton() const { return m_close; }

private:
    void buildFace();
    void showSource(OutputCondition::Source source);
    void fillList(int index, const OutputCondition::List &list, int value);
    void busDeviceChosen();
    void placeRow(QWidget *label, QWidget *field, int row, int column = 0);

    int m_type = OutputCondition::NotProgrammed;
    int m_conditionNumber = 0;
    int m_statementNumber = 0;
    QString m_note;
    bool m_inverted = false;
    OutputCondition::Bytes m_bytes;
    QPointer<QObject> m_dataSource;
    OutputCondition::Limits m_limits;
    QList<OutputBusModule> m_modules;
    OutputCondition::Fields m_shown;
    OutputCondition::List m_busDevices;
    bool m_loaded = false;
    bool m_syncing = false;

    QGridLayout *m_rows = nullptr;
    std::array<NumberTranslator *, 2> m_numbers {};
    std::array<QRadioButton *, 4> m_options {};
    std::array<NumToTextCombo *, 3> m_lists {};
    std::array<QCheckBox *, 8> m_levels {};
    QGroupBox *m_levelFrame = nullptr;
    std::array<QLabel *, 5> m_labels {};
    QWidget *m_optionRow = nullptr;
    TFCheckbox *m_invert = nullptr;
    QLineEdit *m_noteBox = nullptr;
    QPushButton *m_close = nullptr;
};
