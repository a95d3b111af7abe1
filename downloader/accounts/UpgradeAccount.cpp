/*
 * A modal dialog that compares revisions as numbers and hands back a code for the chosen one.
 * setVersionString stores the current revision and preselects an entry; ok compares the two again
 * and either stores the code and closes, or returns with the dialog still open. The code is set
 * before the dialog closes, so the caller can read it once exec returns.
 */
#include "UpgradeAccount.h"

#include "platform/ui/MessageBoxService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace
{

struct Target {
    const char *text;
    int code;
};
// Keep these in ascending order: setVersionString takes the first entry that is not older, and
// falls back on the first entry of all.
constexpr Target Targets[] = { { "1.3", 3 }, { "1.5", 5 }, { "1.6", 6 } };

} // namespace

UpgradeAccount::UpgradeAccount(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Upgrade"));
    // With only the title hint given, the window has no system menu and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_current = new QLineEdit(this);
    m_current->setObjectName(QStringLiteral("Text1"));
    m_current->setReadOnly(true);
    m_newVersion = new QComboBox(this);
    m_newVersion->setObjectName(QStringLiteral("cboNewVersion"));
    // The code travels as the entry's data, so ok reads it without parsing the text.
    for (const Target &target : Targets)
        m_newVersion->addItem(QString::fromLatin1(target.text), target.code);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *grid = new QGridLayout(this);
    auto *current = new QLabel(QStringLiteral("Current Panel Version "), this);
    current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *target = new QLabel(QStringLiteral("Upgrade to "), this);
    target->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(current, 0, 0);
    grid->addWidget(m_current, 0, 1);
    grid->addWidget(target, 1, 0);
    grid->addWidget(m_newVersion, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(m_ok, &QPushButton::clicked, this, &UpgradeAccount::ok);
    connect(m_cancel, &QPushButton::clicked, this, &UpgradeAccount::cancel);
}

UpgradeAccount::~UpgradeAccount() = default;

void UpgradeAccount::setVersionString(const QString &versionString)
{
    m_versionString = versionString;
    m_current->setText(versionString);
    // The current revision's entry; for a revision that is not offered
    // ("Beta", "1.1", "1.4") the first entry that is not older, else 1.3.
    int index = m_newVersion->findText(versionString);
    if (index < 0) {
        const double current = numericValue(versionString);
        index = 0;
        for (int i = 0; i < m_newVersion->count(); ++i) {
            // "1.4" stops at 1.5 and "1.1" at 1.3. "Beta" counts as 0 and so also gets 1.3. For
            // "2.0" no entry qualifies and index 0 stays.
            if (numericValue(m_newVersion->itemText(i)) >= current) {
                index = i;
                break;
            }
        }
    }
    m_newVersion->setCurrentIndex(index);
}

double UpgradeAccount::numericValue(const QString &revisionText)
{
    // Only digits with an optional decimal part at the start count, after any spaces: "1.5x" gives
    // 1.5. Text without a leading number gives 0, which makes it older than every entry.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(revisionText);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

void UpgradeAccount::ok()
{
    if (m_newVersion->currentIndex() < 0)
        return;
    const double current = numericValue(m_versionString);
    const double chosen = numericValue(m_newVersion->currentText());
    if (current > chosen) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("An older version was selected. Downgrading of accounts is not allowed."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        return;
    }
    // qFuzzyCompare compares relative to the size of its operands and is of no use when one of
    // them is 0, which numericValue can return; adding 1 to both keeps them away from it.
    if (qFuzzyCompare(current + 1.0, chosen + 1.0)) {
        const int answer = MessageBoxService::instance()->messageBox(
            QStringLiteral("The same version was selected. Do you wish to continue?"),
            int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
        if (answer != MessageBoxService::Yes)
            return;
    }
    m_version = m_newVersion->currentData().toInt();
    accept();
}

void UpgradeAccount::cancel()
{
    // Clears the code so that a cancelled dialog cannot report a revision.
    m_version = 0;
    reject();
}
