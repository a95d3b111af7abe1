/*
 * Shows the state of one port's job and lets the operator abort it or redial. The server and port
 * name must be set before load, which makes an OPC group named after the port, subscribes to it
 * and adds six items. From then on dataChange carries each reported value to its label, bar or
 * button, told apart by client handle. Clicks go the other way through writeItem, which looks up
 * the server handle that load kept. unload cuts the connection and removes the group, and the
 * destructor runs it too.
 */
#include "frmKolvatus.h"

#include "KolvatErrors.h"
#include "KolvatServer.h"
#include "common/General.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "platform/ui/MessageBoxService.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

Q_LOGGING_CATEGORY(lcStatusWindow, "korvel.monitor.status")

namespace
{
// 4635 twips at 15 twips per pixel: the window's least width.
constexpr int WindowWidth = 309;
// The status wraps into this many lines rather than widen the window to
// the longest status on one.
constexpr int StatusLines = 2;

// The least width at which each of the texts wraps into the status's lines
// without a word running past the edge.
int widthForStatuses(const QFontMetrics &metrics, const QStringList &texts, int from)
{
    const int height = StatusLines * metrics.lineSpacing();
    // Tries 201, 205, 209 and so on when started from 201. It ends because a text fits at the
    // latest when the width holds it on one line.
    for (int width = from;; width += 4) {
        // The measuring rectangle is four times the allowed height, which leaves room for a text
        // that wraps into too many lines to show its real height. The width is tested as well,
        // because a single word longer than the line sticks out instead of wrapping.
        const bool fits = std::all_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, width, 4 * height), Qt::TextWordWrap, text);
            return needed.width() <= width && needed.height() <= height;
        });
        if (fits)
            return width;
    }
}
} // namespace

// The order is fixed: load pairs these names by position with its list of client handles, and
// writeItem finds a server handle by the same position.
const QStringList &frmKolvatus::itemNames()
{
    static const QStringList names { QStringLiteral("Account_Number"), QStringLiteral("Call_Direction"),
        QStringLiteral("Load_Progress"), QStringLiteral("Status"), QStringLiteral("Abort_Job"),
        QStringLiteral("HangUp_Redial") };
    return names;
}

// The constructor measures these to set the status label's least width. A longer fixed status
// belongs in this list too, or it may not fit in the two lines.
const QStringList &frmKolvatus::longestStatuses()
{
    // The server's longest fixed statuses: a data group's transfer title, an
    // unknown panel's call-in, a connection that ran out of retries.
    static const QStringList texts { QStringLiteral("Uploading Accessory Modules Dependent Data From Panel"),
        QStringLiteral("Downloading Accessory Modules Dependent Data To Panel"),
        QStringLiteral("Account 00000000 called in.  Who is that? Job aborted."),
        QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed."),
        QStringLiteral("Could not connect - max. # of retries exceeded") };
    return texts;
}

// dataChange switches the abort button off when the status equals one of these as a whole,
// ignoring case.
const QStringList &frmKolvatus::finalStepStatuses()
{
    static const QStringList texts { QStringLiteral("Sending Commands to Panel"),
        QStringLiteral("Setting the panel's time and date"), QStringLiteral("Updating DataBase") };
    return texts;
}

frmKolvatus::frmKolvatus(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKolvatus"));
    auto label = [this](const QString &name, const QString &text, Qt::Alignment alignment) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    m_status = label(QStringLiteral("lblStatus"), QString(), Qt::AlignLeft);
    m_account = label(QStringLiteral("lblAccount"), QString(), Qt::AlignLeft);
    m_callDirection = label(QStringLiteral("lblCallDirection"), QString(), Qt::AlignLeft);
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);
    // 3015 twips wide at least, and wide enough that every status the server
    // sets shows whole in its lines.
    m_status->setWordWrap(true);
    // Replaces the vertical centring from the label helper, so that a status of one line stays
    // level with "Status:".
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetrics metrics(m_status->font());
    m_status->setFixedHeight(StatusLines * metrics.lineSpacing());
    // The search starts at 201 pixels, which is 3015 twips at 15 per pixel.
    m_status->setMinimumWidth(widthForStatuses(metrics, longestStatuses(), 201));

    m_hangUpRedial = new QPushButton(tr("Hangup / Redial"), this);
    m_hangUpRedial->setObjectName(QStringLiteral("cmdHangUpRedial"));
    // Both buttons start disabled and wait for dataChange to enable them from values the server
    // reports.
    m_hangUpRedial->setEnabled(false);
    m_hangUpRedial->setAutoDefault(false);
    connect(m_hangUpRedial, &QPushButton::clicked, this, &frmKolvatus::hangUpRedial);
    m_abortJob = new QPushButton(tr("Abort this Job"), this);
    m_abortJob->setObjectName(QStringLiteral("cmdAbortJob"));
    m_abortJob->setEnabled(false);
    m_abortJob->setAutoDefault(false);
    connect(m_abortJob, &QPushButton::clicked, this, &frmKolvatus::abortJob);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgLoadProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);
    // Beside the status's first line.
    QLabel *statusLabel = label(QStringLiteral("Label1"), tr("Status:"), Qt::AlignRight);
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(statusLabel, 0, 0);
    grid->addWidget(m_status, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Label2"), tr("Account:"), Qt::AlignRight), 1, 0);
    grid->addWidget(m_account, 1, 1);
    grid->addWidget(m_hangUpRedial, 1, 2);
    grid->addWidget(label(QStringLiteral("Label3"), tr("Connection:"), Qt::AlignRight), 2, 0);
    grid->addWidget(m_callDirection, 2, 1);
    grid->addWidget(m_abortJob, 2, 2);
    grid->addWidget(label(QStringLiteral("Label5"), tr("Load Progress:"), Qt::AlignLeft), 3, 0, 1, 2);
    grid->addWidget(m_progress, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(WindowWidth);
    // The larger of the layout's own width and 309 pixels; the height of 0 sets no lower bound.
    setFixedSize(sizeHint().expandedTo(QSize(WindowWidth, 0)));
    // Applies the layout now and not at the first show, so that the status label already has its
    // real width when dataChange measures text against it.
    layout()->activate();
}

frmKolvatus::~frmKolvatus()
{
    unload();
}

// Every failing step throws, so one handler reports them all. A group made before the failure
// stays in m_group until unload removes it.
bool frmKolvatus::load()
{
    try {
        if (!m_server)
            throw KolvatServer::lastFailure(nullptr);
        OpcClient::OPCGroup *group = m_server->opcGroups()->add(m_portName);
        if (!group)
            throw KolvatServer::lastFailure(m_server);
        // Kept before the next steps can fail, so that unload can find a group that is only partly
        // set up.
        m_group = group;
        // Connected before the items are added, so that their first values already find the slot
        // in place.
        connect(group, &OpcClient::OPCGroup::dataChange, this, &frmKolvatus::dataChange);
        if (!group->setIsSubscribed(true))
            throw KolvatServer::lastFailure(m_server);
        QStringList ids;
        for (const QString &item : itemNames())
            ids << KolvatServer::portItemId(m_portName, item);
        const OpcClient::OPCItems::AddResult added = group->opcItems()->addItems(
            ids, { AccountNumber, CallDirection, LoadProgress, Status, AbortJob, HangUpRedial });
        // The handles are later looked up by position, so there must be one for each id.
        if (Opc::failed(added.result) || added.serverHandles.size() != ids.size())
            throw KolvatServer::lastFailure(m_server);
        m_serverHandles = added.serverHandles;
    } catch (const KorvelError &failure) {
        qCWarning(lcStatusWindow) << "loading" << m_portName << "failed:" << failure.what();
        General::showError(KolvatError::FormLoad.arg(KolvatServer::numberAndDescription(failure)));
        return false;
    }
    setWindowTitle(QStringLiteral("Job Status for ") + m_portName + u'.');
    return true;
}

void frmKolvatus::unload()
{
    if (!m_group)
        return;
    OpcClient::OPCGroup *group = m_group;
    // Cleared first, so that a second call returns at once and writeItem no longer uses the group.
    m_group = nullptr;
    // Cut before the removal, so that no late dataChange reaches a window that is being destroyed.
    disconnect(group, nullptr, this, nullptr);
    // Without a server there is nothing left to remove the group from.
    if (m_server)
        m_server->opcGroups()->remove(group->serverHandle());
}

void frmKolvatus::dataChange(quint32, const QList<quint32> &clientHandles, const QVariantList &values,
    const QList<quint16> &, const QList<QDateTime> &)
{
    // The shorter list sets the count, so lists of unequal length are not read past their end.
    const qsizetype n = qMin(clientHandles.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant &value = values.at(i);
        switch (clientHandles.at(i)) {
        case AccountNumber:
            m_account->setText(value.toString());
            break;
        case CallDirection:
            m_callDirection->setText(value.toString());
            // Abort is offered while the call direction holds text. A final-step status handled
            // later in the same call can still switch it off.
            m_abortJob->setEnabled(!value.toString().isEmpty());
            break;
        case LoadProgress:
            // Rounded, then held within the bar's range: 49.6 shows as 50 and 130 as 100, while a
            // value that is no number reads as 0.
            m_progress->setValue(qBound(0, qRound(value.toFloat()), 100));
            break;
        case Status: {
            const QString text = value.toString();
            // Set before the tooltip is chosen, because heightForWidth measures the text that the
            // label holds at that moment.
            m_status->setText(text);
            // A database's error text can outrun the lines: its whole text
            // is then at hand under the pointer.
            m_status->setToolTip(
                m_status->heightForWidth(m_status->width()) > m_status->height() ? text : QString());
            // This loop only disables. The button comes back with the next call direction that is
            // not empty.
            for (const QString &finalStep : finalStepStatuses()) {
                if (text.compare(finalStep, Qt::CaseInsensitive) == 0)
                    m_abortJob->setEnabled(false);
            }
            break;
        }
        case HangUpRedial:
            // Only 2 disables the button; an empty value reads as 0 and enables it.
            m_hangUpRedial->setEnabled(value.toInt() != 2);
            break;
        default:
            break;
        }
    }
}

void frmKolvatus::abortJob()
{
    // Switched off before the write, so that a second click cannot repeat the request; dataChange
    // may enable it again.
    m_abortJob->setEnabled(false);
    writeItem(AbortJob, QVariant::fromValue<qint16>(1));
}

void frmKolvatus::hangUpRedial()
{
    // Goes out as a 32-bit integer, where the abort request is a 16-bit one. The button's state is
    // left to the server's next report.
    writeItem(HangUpRedial, QVariant::fromValue<qint32>(1));
}

void frmKolvatus::writeItem(ItemHandle handle, const QVariant &value)
{
    // Without a loaded group or a server the click has no effect and shows no message.
    if (!m_group || !m_server)
        return;
    // Handles count from 1 and the list from 0, so handle 5 reads entry 4, which load filled for
    // Abort_Job. If load failed before it kept the handles, value() yields 0 instead of reading
    // past the end.
    const Opc::Errors result = m_group->syncWrite({ m_serverHandles.value(int(handle) - 1) }, { value });
    if (Opc::failed(result.result)) {
        // The request did not reach the port: say so, rather than leave the
        // operator believing the call was ended.
        const KorvelError failure = KolvatServer::lastFailure(m_server);
        MessageBoxService::instance()->messageBox(QStringLiteral("The server did not take the request for ")
                + m_portName + QStringLiteral(":  ") + KolvatServer::numberAndDescription(failure),
            General::OkExclamation);
    }
}
