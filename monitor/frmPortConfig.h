#pragma once

#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCServer.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// The modem settings of the server's ports: read from the server when the
// dialog opens, edited port by port, and on "Ok" written back, read back
// and compared, port by port.
class frmPortConfig : public QDialog
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Port Configuration"); }
    // The rates offered.
    static const QStringList &rates();
    // The keys compared after a write.
    static const QStringList &comparedKeys();

    // The value of key in a settings string: the text after the first "="
    // that follows the first exact occurrence of key, up to the next ";",
    // trimmed; empty when the key is missing or has no "=".
    static QString getSettingValue(const QString &settings, const QString &key);
    static bool settingsMatch(const QString &written, const QString &answered);
    static QString selectCommand(const QString &port);

    explicit frmPortConfig(QWidget *parent = nullptr);
    ~frmPortConfig() override;

    OpcClient::OPCServer *communicationsServer() const { return m_server; }
    void setCommunicationsServer(OpcClient::OPCServer *server) { m_server = server; }

    // Lists the ports, makes the settings group and reads every port's
    // settings; error 280 on a failure, and the dialog opens with what it has.
    void load();

    // The settings text of the port at index: the server's answer, or the
    // set string composed from the fields once the port was shown and left.
    std::optional<QString> settingsText(int index) const { return m_settings.value(index); }
    // The set string of the port from the fields now shown.
    QString composeSetString(int index) const;

public Q_SLOTS:
    void accept() override; // "Ok"

protected:
    void done(int result) override;

private:
    void portChosen(int index);
    void showPort(int index);
    // False (after telling the operator) when a field holds a ";".
    bool fieldsAreValid();
    void keepShownEdits();
    void writeAllPortSettings();
    void removeSettingsGroup();

    QPointer<OpcClient::OPCServer> m_server;
    QPointer<OpcClient::OPCGroup> m_group;
    quint32 m_itemHandle = 0;
    QList<std::optional<QString>> m_settings;
    int m_shown = -1;

    QComboBox *m_port = nullptr;
    QLineEdit *m_initString = nullptr;
    QLineEdit *m_dialPrefix = nullptr;
    QLineEdit *m_dialSuffix = nullptr;
    QLineEdit *m_answerString = nullptr;
    QComboBox *m_rate = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
