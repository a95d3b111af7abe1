#pragma once

#include "PartitionPage.h"

class TFCheckbox;

// The arming options of the selected partition: scheduled arming, the
// enabled arming levels and the default closing levels, the level-change
// thresholds, the entry and exit delays with their beep options, bypass
// limits, quick and auto force arming, exterior verification and chime.
//
// Leaving a default-level field whose level is not enabled asks whether to
// enable it (Yes ticks the level as a click would). Ticking both standard
// exit delay options warns of fault alarms, but never while values are
// being loaded (binding, a partition change).
class KorvelPartitionArming : public PartitionPage
{
    Q_OBJECT
    // The host's SensorMax also bounds the zones that may be bypassed
    // (250 until it is set).
    Q_PROPERTY(int SensorMax READ sensorMax WRITE setZoneLimit)
    // The chime may be unset (Null: the panel gets no chime record); the
    // stored value stays as it is until the operator clicks the box.
    Q_PROPERTY(QVariant Chime READ chime WRITE setChime NOTIFY chimeChanged)

public:
    static constexpr auto KeyswitchQuestion = "Key switch arming level set to a disabled arming level. \r\n"
                                              "Do you want the arming level enabled?";
    static constexpr auto KeyfobQuestion = "Keyfob/Auto arming level set to a disabled arming level. \r"
                                           "Do you want the arming level enabled";
    static constexpr auto ExitDelayWarning
        = "Selecting both standard exit delay options will cause fault alarm when the partition is armed.";

    explicit KorvelPartitionArming(QWidget *parent = nullptr);

    void setZoneLimit(int zones);
    QVariant chime() const { return m_chime; }
    void setChime(const QVariant &value);
    TFCheckbox *chimeBox() const { return m_chimeBox; }

Q_SIGNALS:
    void chimeChanged();

private:
    TFCheckbox *m_chimeBox;
    QVariant m_chime;
    bool askToEnableLevel(const QVariant &level, const char *question);
    void warnOfExitDelayOptions(const QString &property);
};
