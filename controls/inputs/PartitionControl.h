#pragma once

#include <QWidget>

class PropertyBag;
class QLineEdit;
class QToolButton;

// The partition selector: an edit box with up-down buttons (1 to
// maximumPartition) and the current partition kept apart from the box.
// When the box's text changes (typed, stepped or written) to another number
// than the current partition, partitionChanged() is raised; the host then
// moves to that partition and writes currentPartition, which makes box and
// current partition agree. Typed numbers are brought into 1..maximum and an
// emptied box gets the current partition back.
//
// When nobody answers a partitionChanged() with a new currentPartition (the
// chosen partition has no rows, so the rows of the current one stay), the box
// shows the current partition again: the number shown is always the
// partition whose rows are being edited.
class PartitionControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentPartition READ currentPartition WRITE setCurrentPartition NOTIFY
            currentPartitionChanged USER true)
    Q_PROPERTY(
        int maximumPartition READ maximumPartition WRITE setMaximumPartition NOTIFY maximumPartitionChanged)
    Q_PROPERTY(QString toolTips READ toolTips WRITE setToolTips NOTIFY toolTipsChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit PartitionControl(QWidget *parent = nullptr);

    // 1 until first written.
    int currentPartition() const;
    void setCurrentPartition(int partition);
    int maximumPartition() const { return m_maximum; }
    void setMaximumPartition(int maximum);
    QString toolTips() const;
    void setToolTips(const QString &tips);

    QLineEdit *editBox() const { return m_edit; }
    QString text() const;

    // Saved settings: "MaximumPartition" (default 8), "ToolTips".
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void currentPartitionChanged();
    void maximumPartitionChanged();
    void toolTipsChanged();
    void enabledChanged();
    void partitionChanged(int newPartition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onTextChanged();
    void step(int direction);
    void layOut();

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    QString m_current; // the current partition as text; empty until written
    int m_maximum = 8;
    bool m_restoring = false;
};
