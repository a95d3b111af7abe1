/*
 * Builds the frame of a partition page in two stages: the constructor places the selector and
 * hands it to the base page, then, once the derived page has declared its fields,
 * finishDeclaration binds the partition and fixes the order. Called earlier, it would miss the
 * fields declared afterwards.
 */
#include "PartitionPage.h"

#include "controls/inputs/PartitionControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PartitionPage::PartitionPage(const QString &validationTitle, QWidget *parent)
    : ProgrammingPage(parent)
    , m_layout(new QVBoxLayout(this))
{
    setValidation({ validationTitle });
    auto *selector = new PartitionControl(this);
    selector->setObjectName(QStringLiteral("prtPartition"));
    auto *label = new QLabel(QStringLiteral("Pa&rtition:"), this);
    label->setBuddy(selector->editBox());
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(selector);
    row->addStretch();
    m_layout->addLayout(row);
    setPartitionControl(selector);
}

void PartitionPage::finishDeclaration(const QStringList &later)
{
    const QString partition = QStringLiteral("PartitionNumber");
    bindPageProperty(partition, QStringLiteral("Partition"), partition);
    QStringList order { partition };
    for (const PageField &f : fields()) {
        // A field without a member is left out of the binding order.
        if (!f.member.isEmpty())
            order << f.property;
    }
    order << later;
    setBindingOrder(order);
    // The longest labels wrap rather than push their column off the page.
    for (const PageField &f : fields()) {
        // The ampersand of a shortcut counts towards the 45 characters.
        if (auto *label = qobject_cast<QLabel *>(f.labelWidget.data()); label && label->text().size() > 45)
            label->setWordWrap(true);
    }
    m_layout->addStretch();
}
