#pragma once

#include <QGroupBox>
#include <QList>
#include <optional>

class PropertyBag;
class QAbstractButton;
class QRadioButton;

// A captioned frame holding the form's own option buttons (QRadioButton),
// each with an index; value is the index of the selected button, 0 when
// none is. Other children (text boxes, labels, check boxes) are skipped.
// A button's index is set with setOptionIndex(); a button without one takes
// its position among the frame's option buttons.
//
// Writing value asks the container first (EditRequest), selects the first
// button whose index equals the value's magnitude (-2 selects index 2), and
// notifies also when no button matched. The frame also notifies each time it
// is shown, and when the operator selects another button, so that a binding
// learns of the choice.
class OptionFrame : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit OptionFrame(QWidget *parent = nullptr);

    QString caption() const { return title(); }
    void setCaption(const QString &caption);
    int value() const;
    void setValue(int value);

    static void setOptionIndex(QAbstractButton *button, int index);
    // The option buttons in the frame's order.
    QList<QRadioButton *> options() const;
    int optionIndex(const QRadioButton *button) const;

    // Saved settings: "Caption" (default: the instance's name), "Enabled".
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void captionChanged();
    void enabledChanged();
    void valueChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void watch(QRadioButton *button);

    std::optional<int> m_held;
};
