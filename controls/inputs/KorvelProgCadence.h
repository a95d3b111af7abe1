#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;

// The programmable cadence: 32 on/off steps, one check box each, held as
// four bytes. Box i is bit i mod 8 of byte i div 8 + 1 (box 0 is the lowest
// bit of byte1).
//
// Writing a byte sets its eight boxes and then notifies the byte. Each box
// that changes state, by a click or by a write, notifies its byte and then
// raises that byte's toggled signal; so a write that changes nothing raises
// no toggled signal but still notifies.
class KorvelProgCadence : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int byte1 READ byte1 WRITE setByte1 NOTIFY byte1Changed)
    Q_PROPERTY(int byte2 READ byte2 WRITE setByte2 NOTIFY byte2Changed)
    Q_PROPERTY(int byte3 READ byte3 WRITE setByte3 NOTIFY byte3Changed)
    Q_PROPERTY(int byte4 READ byte4 WRITE setByte4 NOTIFY byte4Changed)

public:
    explicit KorvelProgCadence(QWidget *parent = nullptr);

    int byte1() const { return byteValue(1); }
    void setByte1(int value) { setByteValue(1, value); }
    int byte2() const { return byteValue(2); }
    void setByte2(int value) { setByteValue(2, value); }
    int byte3() const { return byteValue(3); }
    void setByte3(int value) { setByteValue(3, value); }
    int byte4() const { return byteValue(4); }
    void setByte4(int value) { setByteValue(4, value); }

    // byte k = 1 to 4
    int byteValue(int k) const;
    void setByteValue(int k, int value);
    // Box i = 0 to 31 (step i + 1).
    QCheckBox *box(int i) const { return m_boxes.at(i); }

Q_SIGNALS:
    // The property-change notifications.
    void byte1Changed();
    void byte2Changed();
    void byte3Changed();
    void byte4Changed();
    // A box of the byte changed state.
    void byte1Toggled();
    void byte2Toggled();
    void byte3Toggled();
    void byte4Toggled();

private:
    void notifyByte(int k);
    void boxChanged(int i);

    class QGroupBox *m_frame;
    QList<QCheckBox *> m_boxes;
};
