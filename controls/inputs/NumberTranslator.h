#pragma once

#include <QWidget>

class PropertyBag;
class QLineEdit;
class QToolButton;

// Edits one integer setting stored raw while showing it in the panel's unit:
// the box shows value x factor formatted by displayFormat; a typed number is
// divided by the factor, rounded (halves to even) and clamped to min..max.
// The up-down buttons step the raw value by increment.
//
// value is the bound property: a write asks its container first (EditRequest),
// clamps, shows and notifies, then raises changed(). A typed entry is taken
// when the box loses the focus, or when value is read; a value that the
// operator has not edited reads back as stored, however it is shown.
class NumberTranslator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float factor READ factor WRITE setFactor NOTIFY factorChanged)
    Q_PROPERTY(int max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(int min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(int increment READ increment WRITE setIncrement NOTIFY incrementChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat NOTIFY displayFormatChanged)
    Q_PROPERTY(QString toolTips READ toolTips WRITE setToolTips NOTIFY toolTipsChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit NumberTranslator(QWidget *parent = nullptr);

    float factor() const { return m_factor; }
    void setFactor(float factor);
    int max() const { return m_max; }
    void setMax(int max);
    int min() const { return m_min; }
    void setMin(int min);
    int increment() const { return m_increment; }
    void setIncrement(int increment);
    // Takes a typed entry first (see the class comment).
    int value() const;
    void setValue(int value);
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    QString toolTips() const;
    void setToolTips(const QString &tips);

    // The text shown, and the raw value held, without taking a typed entry.
    QString text() const;
    int storedValue() const { return m_value; }
    QLineEdit *textBox() const { return m_text; }

    // Saved settings: "Factor", "DisplayFormat", "Max", "Min", "Incriment",
    // "ToolTips", "Enabled".
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void factorChanged();
    void maxChanged();
    void minChanged();
    void incrementChanged();
    void valueChanged();
    void displayFormatChanged();
    void toolTipsChanged();
    void enabledChanged();
    // After every write of the value and every read-back that changed it.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Candidate {
        int value;
        bool rewriteText;
    };
    Candidate candidateFromText() const;
    void readBack();
    void commit();
    void step(int direction);
    void layOut();
    void showValue();
    bool acceptKey(const QString &typed) const;

    QLineEdit *m_text;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_value = 0;
    int m_position = 0;
    float m_factor = 1.0f;
    int m_max = 10;
    int m_min = 1;
    int m_increment = 1;
    QString m_displayFormat;
    bool m_edited = false;
};
