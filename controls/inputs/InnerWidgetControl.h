#pragma once

#include <QFont>
#include <QWidget>

class PropertyBag;

// The part of an input control that wraps one inner Qt widget (a list, a
// check box): the control's enabled state, font and tool tips are the inner
// widget's, each write notifies, and the inner widget's keys are passed on
// as keyDown, keyPress and keyUp. The control lays its inner widget out
// without margins, so its size hint and policy are the inner widget's. A keyPress handler that sets the key
// to 0, or a keyDown handler that sets the code to 0, cancels the key.
class InnerWidgetControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QString toolTips READ toolTips WRITE setToolTips NOTIFY toolTipsChanged)

public:
    QFont font() const;
    void setFont(const QFont &font);
    QString toolTips() const;
    void setToolTips(const QString &tips);
    void refresh();

Q_SIGNALS:
    void enabledChanged();
    void fontChanged();
    void toolTipsChanged();
    void keyDown(int &keyCode, int &shift);
    void keyPress(int &keyAscii);
    void keyUp(int &keyCode, int &shift);

protected:
    explicit InnerWidgetControl(QWidget *parent = nullptr);

    // Called once from the control's constructor: the inner widget takes the
    // focus for the control and its events pass through eventFilter().
    void setInner(QWidget *inner);

    // The saved "Enabled" (true by default) and "Font" (the container's by
    // default), read and written where each control's list of settings has them.
    void readEnabledAndFont(const PropertyBag &bag);
    void writeEnabledAndFont(PropertyBag &bag) const;

    // Passes the inner widget's keys on; a control that watches more of its
    // inner widget's events handles those and calls this for the rest.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Notifies enabled however it changed (a disabled frame disables its controls too).
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_inner = nullptr;
};
