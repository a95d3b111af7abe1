/*
 * Edits the settings of the server's ports through a single item that serves them all: a select
 * command written to it makes the next read answer with that port's settings as one text. load()
 * collects these texts in m_settings, and choosing another port stores the fields of the one shown
 * before filling them from the next. No edit reaches the server until Ok, when each stored text is
 * written and the answer compared. The group is removed when the dialog ends.
 */
#include "frmPortConfig.h"

#include "KolvatErrors.h"
#include "KolvatServer.h"
#include "ServerBusyWait.h"
#include "common/General.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "platform/ui/MessageBoxService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcPortConfig, "korvel.monitor.config")

namespace
{
const QString GroupName = QStringLiteral("PortSettings");
// The keys are searched case-sensitively in the server's answer and written back in the same
// spelling; a changed letter would make a value read as empty.
const QString PortKey = QStringLiteral("Communications port");
const QString InitStringKey = QStringLiteral("Initialization String");
const QString DialPrefixKey = QStringLiteral("Dial Prefix");
const QString DialSuffixKey = QStringLiteral("Dial Suffix");
const QString AnswerStringKey = QStringLiteral("Answer String");
const QString RateKey = QStringLiteral("DTE to DCE baud rate");
const QString SeparatorRefused = QStringLiteral(";");
} // namespace

const QStringList &frmPortConfig::rates()
{
    static const QStringList list { QStringLiteral("19200"), QStringLiteral("115200") };
    return list;
}

// The port key is left out, so settingsMatch() judges only the settings themselves.
const QStringList &frmPortConfig::comparedKeys()
{
    static const QStringList keys { InitStringKey, DialPrefixKey, DialSuffixKey, AnswerStringKey, RateKey };
    return keys;
}

// Takes the text from the key to the next ";" or the end, and returns what follows its first "=",
// trimmed. "Dial Prefix = ATDT;Dial Suffix = " gives "ATDT" for the prefix. Later "=" signs stay
// in the value. A missing key and an empty value both give an empty string.
QString frmPortConfig::getSettingValue(const QString &settings, const QString &key)
{
    const qsizetype start = settings.indexOf(key, 0, Qt::CaseSensitive);
    if (start < 0)
        return {};
    const qsizetype end = settings.indexOf(u';', start);
    const QString segment = settings.mid(start, end < 0 ? -1 : end - start);
    const qsizetype equals = segment.indexOf(u'=');
    if (equals < 0)
        return {};
    return segment.mid(equals + 1).trimmed();
}

// Compares value by value, so the order of the settings and the spaces around a value do not
// matter; 19200 against 115200 is a mismatch.
bool frmPortConfig::settingsMatch(const QString &written, const QString &answered)
{
    for (const QString &key : comparedKeys()) {
        if (getSettingValue(written, key) != getSettingValue(answered, key))
            return false;
    }
    return true;
}

QString frmPortConfig::selectCommand(const QString &port)
{
    return PortKey + QStringLiteral(" = ") + port;
}

frmPortConfig::frmPortConfig(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPortConfig"));
    setWindowTitle(title());
    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("cmbPort"));
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(193); // 2895 twips
        return e;
    };
    m_initString = edit(QStringLiteral("txtInitString"));
    m_dialPrefix = edit(QStringLiteral("txtDialPrefix"));
    m_dialSuffix = edit(QStringLiteral("txtDialSuffix"));
    m_answerString = edit(QStringLiteral("txtAnswerString"));
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cmbRate"));
    m_ok = new QPushButton(tr("Ok"), this);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &frmPortConfig::accept);
    connect(m_cancel, &QPushButton::clicked, this, &frmPortConfig::reject);
    // This connection drives the display: load() selects the first port and portChosen() fills the
    // fields.
    connect(m_port, &QComboBox::currentIndexChanged, this, &frmPortConfig::portChosen);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->addRow(tr("Port:"), m_port);
    form->addRow(tr("Initialization String:"), m_initString);
    form->addRow(tr("Dial Prefix:"), m_dialPrefix);
    form->addRow(tr("Dial Suffix:"), m_dialSuffix);
    form->addRow(tr("Answer String:"), m_answerString);
    form->addRow(tr("DTE to DCE Baud Rate:"), m_rate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(m_port, m_initString);
    setTabOrder(m_initString, m_dialPrefix);
    setTabOrder(m_dialPrefix, m_dialSuffix);
    setTabOrder(m_dialSuffix, m_answerString);
    setTabOrder(m_answerString, m_rate);
    setTabOrder(m_rate, m_ok);
    setTabOrder(m_ok, m_cancel);
    setFixedSize(sizeHint());
}

// Covers a dialog destroyed without passing through done(); after done() there is nothing left to
// remove.
frmPortConfig::~frmPortConfig()
{
    removeSettingsGroup();
}

void frmPortConfig::load()
{
    try {
        // The ports and the rates.
        const QStringList ports = KolvatServer::browsePorts(m_server);
        {
            // Adding items to an empty combo box selects the first one, which would call
            // portChosen() before any settings are read. Index -1 then makes the selection at the
            // end of load() a real change that emits the signal.
            const QSignalBlocker blocker(m_port);
            m_port->clear();
            m_port->addItems(ports);
            m_port->setCurrentIndex(-1);
        }
        m_rate->clear();
        m_rate->addItems(rates());

        // The settings group.
        m_group = m_server->opcGroups()->add(GroupName);
        if (!m_group)
            throw KolvatServer::lastFailure(m_server);
        const OpcClient::OPCItems::AddResult item
            = m_group->opcItems()->addItems({ KolvatServer::PortSettingsItem }, { 1 });
        if (Opc::failed(item.result) || item.serverHandles.size() != 1)
            throw KolvatServer::lastFailure(m_server);
        m_itemHandle = item.serverHandles.first();

        // Every port's settings, as the server answers its select command.
        m_settings = QList<std::optional<QString>>(ports.size());
        {
            ServerBusyWait wait(ServerBusyWait::CommandWait,
                QStringLiteral("Server is retrieving port configuration - please wait."));
            for (qsizetype i = 0; i < ports.size(); ++i) {
                // The write selects the port and the read fetches its answer, so the two must stay
                // paired: the one item holds the answer for the port selected last.
                if (Opc::failed(m_group->syncWrite({ m_itemHandle }, { selectCommand(ports.at(i)) }).result))
                    throw KolvatServer::lastFailure(m_server);
                const Opc::ReadResult read = m_group->syncRead(Opc::SourceCache, { m_itemHandle });
                if (Opc::failed(read.result) || read.items.isEmpty())
                    throw KolvatServer::lastFailure(m_server);
                m_settings[i] = read.items.first().value.toString();
            }
        }
        // Reached only when each port was read. With no ports the index stays -1 and no signal is
        // sent.
        m_port->setCurrentIndex(0);
    } catch (const KorvelError &failure) {
        qCWarning(lcPortConfig) << "loading failed:" << failure.what();
        // When the failure comes partway through the ports, those already read keep their settings
        // and the others stay without a value, which later keeps them from being written.
        General::showError(KolvatError::FormLoad.arg(KolvatServer::numberAndDescription(failure)));
    }
}

void frmPortConfig::portChosen(int index)
{
    // The edits of the port shown are kept whichever way another port is
    // chosen (the list, the arrow keys, the wheel).
    if (m_shown >= 0 && m_shown != index) {
        if (!fieldsAreValid()) {
            // The combo box already shows the new port, so it is set back. Unblocked, that would
            // call portChosen() again, and showPort() would overwrite the refused text with the
            // stored settings.
            const QSignalBlocker blocker(m_port);
            m_port->setCurrentIndex(m_shown);
            return;
        }
        // Must precede showPort(), which replaces the contents of the fields.
        keepShownEdits();
    }
    showPort(index);
}

// An index outside m_settings, such as -1, or a port that was never read empties the fields.
void frmPortConfig::showPort(int index)
{
    m_shown = index;
    const std::optional<QString> settings = m_settings.value(index);
    const QString s = settings.value_or(QString());
    m_initString->setText(getSettingValue(s, InitStringKey));
    m_dialPrefix->setText(getSettingValue(s, DialPrefixKey));
    m_dialSuffix->setText(getSettingValue(s, DialSuffixKey));
    m_answerString->setText(getSettingValue(s, AnswerStringKey));
    const QString rate = getSettingValue(s, RateKey);
    const int entry = m_rate->findText(rate, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A rate the list does not offer stays the port's own until the
    // operator picks one of the list.
    m_rate->setPlaceholderText(rate);
    // An entry of -1 means the rate is not in the list; the combo box then shows the placeholder
    // set above.
    m_rate->setCurrentIndex(entry);
}

// Builds the text from the fields, so index must be the port they show. It begins like
// "Communications port = com1;Initialization String = ATZ" and has no ";" at the end. With no list
// rate chosen, the stored rate is carried over.
QString frmPortConfig::composeSetString(int index) const
{
    QString rate = m_rate->currentIndex() >= 0
        ? m_rate->currentText()
        : getSettingValue(m_settings.value(index).value_or(QString()), RateKey);
    const QList<std::pair<QString, QString>> pairs {
        { PortKey, m_port->itemText(index) },
        { InitStringKey, m_initString->text() },
        { DialPrefixKey, m_dialPrefix->text() },
        { DialSuffixKey, m_dialSuffix->text() },
        { AnswerStringKey, m_answerString->text() },
        { RateKey, rate },
    };
    QStringList parts;
    for (const auto &[key, value] : pairs)
        parts << key + QStringLiteral(" = ") + value;
    return parts.join(u';');
}

// Stops at the first field with a separator, tells the operator and puts the cursor on it.
bool frmPortConfig::fieldsAreValid()
{
    // A ";" would end the value there and start another setting in the
    // server's reading: the rest could even name a command of its own.
    const QList<std::pair<QLineEdit *, QString>> fields { { m_initString, InitStringKey },
        { m_dialPrefix, DialPrefixKey }, { m_dialSuffix, DialSuffixKey },
        { m_answerString, AnswerStringKey } };
    for (const auto &[field, name] : fields) {
        if (field->text().contains(SeparatorRefused)) {
            MessageBoxService::instance()->messageBox(
                QStringLiteral("The %1 may not contain \";\": the server separates the settings with it.")
                    .arg(name),
                General::OkExclamation, title());
            field->setFocus();
            field->setCursorPosition(int(field->text().indexOf(SeparatorRefused)));
            return false;
        }
    }
    return true;
}

// Changes only m_settings, not the server. A port that was never read is skipped, so it stays
// without a value.
void frmPortConfig::keepShownEdits()
{
    if (m_shown < 0 || m_shown >= m_settings.size() || !m_settings.at(m_shown))
        return;
    m_settings[m_shown] = composeSetString(m_shown);
}

// A refused field keeps the dialog open. Otherwise the shown edits are stored before the writing
// starts, and QDialog::accept() comes last because it leads to done(), which removes the group the
// writing needs.
void frmPortConfig::accept()
{
    if (m_shown >= 0 && !fieldsAreValid())
        return;
    const Qt::CursorShape previous = General::setHourglass(this);
    General::disableControls(this);
    keepShownEdits();
    writeAllPortSettings();
    General::setMousePointer(this, previous);
    QDialog::accept();
}

// Writes back each port that was read, edited or not.
void frmPortConfig::writeAllPortSettings()
{
    if (!m_group)
        return;
    ServerBusyWait wait(
        ServerBusyWait::CommandWait, QStringLiteral("Server is setting port configuration - please wait."));
    for (qsizetype i = 0; i < m_settings.size(); ++i) {
        // A port whose settings were never read (a failed load) is not
        // written: there is nothing of its own to write back.
        if (!m_settings.at(i))
            continue;
        const QString written = *m_settings.at(i);
        // Stays false unless the write and the read both succeed and the answer holds the same
        // settings. A mismatch is reported for that port and the loop goes on with the next.
        bool matched = false;
        if (Opc::succeeded(m_group->syncWrite({ m_itemHandle }, { written }).result)) {
            const Opc::ReadResult read = m_group->syncRead(Opc::SourceCache, { m_itemHandle });
            matched = Opc::succeeded(read.result) && !read.items.isEmpty()
                && settingsMatch(written, read.items.first().value.toString());
        }
        if (!matched)
            General::showError(KolvatError::PortUpdate.arg(m_port->itemText(int(i))));
    }
}

// Both Ok and Cancel end here, so the group is removed either way.
void frmPortConfig::done(int result)
{
    removeSettingsGroup();
    QDialog::done(result);
}

void frmPortConfig::removeSettingsGroup()
{
    if (!m_group)
        return;
    // Cleared first, so a second call returns at once.
    m_group = nullptr;
    if (m_server)
        m_server->opcGroups()->remove(GroupName);
}
