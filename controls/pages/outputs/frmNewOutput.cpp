#include "frmNewOutput.h"

#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/PageGridColumns.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
const QString NumberField = QStringLiteral("OutputStatementNumber");
}

frmNewOutput::frmNewOutput(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_number(new NumberTranslator(this))
    , m_ok(new QPushButton(QStringLiteral("Ok"), this))
{
    setWindowTitle(QStringLiteral(" New Output Number"));
    m_number->setObjectName(QStringLiteral("ntrOutputNumber"));
    auto *label = new QLabel(QStringLiteral("&User Number:"), this);
    label->setBuddy(m_number->textBox());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmNewOutput::ok);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(m_ok);
    setTabOrder(m_number->textBox(), m_ok);
}

void frmNewOutput::load()
{
    // Every statement counts, whatever filter the caller's record set has.
    std::unique_ptr<RecordSet> all = m_rows ? m_rows->clone() : nullptr;
    if (all)
        all->clearFilter();
    const int proposal = PageGridColumns::lowestFreeNumber(all.get(), NumberField, m_min).value_or(m_max);
    m_number->setMin(std::min(m_min, m_number->min()));
    m_number->setMax(m_max);
    m_number->setMin(m_min);
    m_number->setValue(proposal);
    m_ok->setFocus();
}

int frmNewOutput::exec()
{
    load();
    return QDialog::exec();
}

void frmNewOutput::ok()
{
    const int number = m_number->value();
    m_newOutput = number;
    if (isTaken(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Output number %1 has already been assigned.").arg(number),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        m_number->setFocus();
        return;
    }
    accept();
}

void frmNewOutput::reject()
{
    // No cancel: Escape leaves the dialog open.
}

bool frmNewOutput::isTaken(int number) const
{
    if (!m_rows || !m_rows->isOpen())
        return false;
    const std::unique_ptr<RecordSet> rows = m_rows->clone();
    rows->clearFilter();
    return rows->find([number](const RecordSet::Row &row) { return row.value(NumberField).toInt() == number; }, true);
}
