#pragma once

#include <QDialog>

class NumberTranslator;
class QPushButton;
class RecordSet;
class TFCheckbox;

// The ring detection and DTMF timing of the panel: twelve values of the
// system row that no page property shows. Filled from the row, shown
// modally, closed only by "Completed" (no cancel, no close button), which
// reads every field back (clamped into its range). Durations are stored in
// tens of milliseconds and shown in milliseconds.
class frmAdvancedPhoneOptions : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int MaxRingCycleTime READ maxRingCycleTime WRITE setMaxRingCycleTime)
    Q_PROPERTY(int MinRingletDuration READ minRingletDuration WRITE setMinRingletDuration)
    Q_PROPERTY(int MaxRingletDuration READ maxRingletDuration WRITE setMaxRingletDuration)
    Q_PROPERTY(int MinRingletPause READ minRingletPause WRITE setMinRingletPause)
    Q_PROPERTY(int MaxRingletPause READ maxRingletPause WRITE setMaxRingletPause)
    Q_PROPERTY(int MinRingPause READ minRingPause WRITE setMinRingPause)
    Q_PROPERTY(int MaxRingPause READ maxRingPause WRITE setMaxRingPause)
    Q_PROPERTY(int DTMFOn READ dtmfOn WRITE setDtmfOn)
    Q_PROPERTY(int DTMFOff READ dtmfOff WRITE setDtmfOff)
    Q_PROPERTY(int MinCycleCount READ minCycleCount WRITE setMinCycleCount)
    Q_PROPERTY(int RingletCount READ ringletCount WRITE setRingletCount)
    Q_PROPERTY(bool ValidFirstLastRing READ validFirstLastRing WRITE setValidFirstLastRing)

public:
    // One value: the dialog's property, its System column and its field.
    struct Option {
        const char *property;
        const char *column;
    };
    // The twelve, in the order they are loaded, read back and written.
    static const QList<Option> &options();

    explicit frmAdvancedPhoneOptions(QWidget *parent = nullptr);

    int maxRingCycleTime() const { return m_values[0]; }
    void setMaxRingCycleTime(int v) { setNumber(0, v); }
    int minRingletDuration() const { return m_values[1]; }
    void setMinRingletDuration(int v) { setNumber(1, v); }
    int maxRingletDuration() const { return m_values[2]; }
    void setMaxRingletDuration(int v) { setNumber(2, v); }
    int minRingletPause() const { return m_values[3]; }
    void setMinRingletPause(int v) { setNumber(3, v); }
    int maxRingletPause() const { return m_values[4]; }
    void setMaxRingletPause(int v) { setNumber(4, v); }
    int minRingPause() const { return m_values[5]; }
    void setMinRingPause(int v) { setNumber(5, v); }
    int maxRingPause() const { return m_values[6]; }
    void setMaxRingPause(int v) { setNumber(6, v); }
    int dtmfOn() const { return m_values[7]; }
    void setDtmfOn(int v) { setNumber(7, v); }
    int dtmfOff() const { return m_values[8]; }
    void setDtmfOff(int v) { setNumber(8, v); }
    int minCycleCount() const { return m_values[9]; }
    void setMinCycleCount(int v) { setNumber(9, v); }
    int ringletCount() const { return m_values[10]; }
    void setRingletCount(int v) { setNumber(10, v); }
    bool validFirstLastRing() const { return m_validFirstLastRing; }
    void setValidFirstLastRing(bool on);

    // The field of a numeric value, by property name (nullptr for another name).
    NumberTranslator *field(const QString &property) const;
    TFCheckbox *validRingBox() const { return m_validRing; }
    QPushButton *completedButton() const { return m_completed; }

    // The advanced button of the phones page: warns, loads the dialog from
    // the system row, shows it and writes its values straight back into the
    // row (a pending change, saved with the account). No leaves the row as
    // it is. False when the operator answered No.
    static bool editSystemRow(QWidget *parent, RecordSet *system);
    static QString warningText();

public Q_SLOTS:
    // Closes only through "Completed".
    void reject() override;

private:
    void setNumber(int index, int value);
    void complete();

    QList<NumberTranslator *> m_fields;
    TFCheckbox *m_validRing;
    QPushButton *m_completed;
    int m_values[11] = {};
    bool m_validFirstLastRing = false;
};
