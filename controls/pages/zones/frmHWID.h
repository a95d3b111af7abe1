#pragma once

#include "controls/datasource/KorvelDataSource.h"

#include <QDialog>
#include <QPointer>
#include <memory>
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class RecordSet;

// Where a hardwired or analog addressable zone's input is, decoded from its
// hardware id: an input of the panel or a plug-in card, an input of a bus
// module with its page, or a head on an analog loop module. For an analog
// smoke head the operator chooses the sensitivity and the smoke group,
// which the caller writes into the zone; the dialog writes nothing itself.
class frmHWID : public QDialog
{
    Q_OBJECT

public:
    explicit frmHWID(QWidget *parent = nullptr);
    ~frmHWID() override;

    bool isCancelled() const { return m_cancel; }
    int deviceType() const { return m_deviceType; }
    void setDeviceType(int type) { m_deviceType = type; }
    int group() const { return m_group; }
    void setGroup(int group) { m_group = group; }
    int sensitivity() const { return m_sensitivity; }
    void setSensitivity(int code) { m_sensitivity = code; }
    void setHWType(int type) { m_hwType = type; }
    QString id() const { return m_id; }
    // An empty id is taken as "00000".
    void setId(const QString &id);
    KorvelDataSource *dataSource() const { return m_source; }
    void setDataSource(KorvelDataSource *source);

    // True when every part of a stored id can be read as hexadecimal digits.
    static bool isReadable(const QString &id);
    // The text of a smoke sensitivity code (".10" to "3.60").
    static QString sensitivityText(int code);
    // The sensitivity codes offered for an analog device type.
    static QList<int> sensitivityCodes(int deviceType);

    // Fills the dialog from the values set (done when it is first shown).
    void load();

    QComboBox *device() const { return m_device; }
    QLineEdit *inputPage() const { return m_page; }
    QGroupBox *inputFrame() const { return m_inputFrame; }
    // The option button of the input on its page that is selected (0 to 7), -1 when none.
    int selectedInput() const;
    QLineEdit *analogAddress() const { return m_address; }
    QGroupBox *analogFrame() const { return m_analogFrame; }
    bool isSmokeSelected() const;
    QSpinBox *groupField() const { return m_groupField; }
    QComboBox *sensitivityList() const { return m_sensitivityList; }

public Q_SLOTS:
    void ok();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override { cancel(); }

private:
    void buildDevices();
    void selectDevice(int itemData);
    void decodeAnalog();
    void decodeHardwired();

    QPointer<KorvelDataSource> m_source;
    std::unique_ptr<RecordSet> m_modules;
    bool m_cancel = false;
    bool m_loaded = false;
    int m_deviceType = 0;
    int m_group = 0;
    int m_sensitivity = 0;
    int m_hwType = 0;
    QString m_id = QStringLiteral("00000");

    QComboBox *m_device;
    QLabel *m_pageLabel;
    QLineEdit *m_page;
    QGroupBox *m_inputFrame;
    QList<QRadioButton *> m_inputs;
    QLabel *m_addressLabel;
    QLineEdit *m_address;
    QGroupBox *m_analogFrame;
    QRadioButton *m_smoke;
    QRadioButton *m_analogInput;
    QLabel *m_groupLabel;
    QSpinBox *m_groupField;
    QLabel *m_sensitivityLabel;
    QComboBox *m_sensitivityList;
};
