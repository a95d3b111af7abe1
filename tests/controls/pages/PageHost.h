#pragma once

#include "controls/pages/ProgrammingPage.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/AccountHost.h"
#include "support/ScriptedMessageBoxService.h"

#include <QVBoxLayout>
#include <memory>
#include <optional>

// What a page says while the test runs is answered with the default
// button, unless the test has installed boxes of its own to count them.
// Set up before the account and gone after it.
struct QuietPageBoxes {
    QuietPageBoxes()
    {
        if (!dynamic_cast<ScriptedMessageBoxService *>(MessageBoxService::instance()))
            boxes.emplace();
    }
    std::optional<ScriptedMessageBoxService> boxes;
};

// The host's account (AccountHost) and the account editor's part in showing
// a page: the page created by its ProgID inside a tab, its limits from the
// System row, bindPage over the three binding collections, the data source,
// and the page shown.
struct PageHost : QuietPageBoxes, AccountHost {
    explicit PageHost(const AccountFixture::Limits &limits = AccountFixture::typical())
        : AccountHost(limits)
    {
        tab.setFocusPolicy(Qt::StrongFocus);
        new QVBoxLayout(&tab);
    }

    // Creates the page, gives it the account's limits and revision, binds and shows it.
    ProgrammingPage *show(const QString &progId, bool bind = true)
    {
        auto *page = qobject_cast<ProgrammingPage *>(ObjectRegistry::instance().create(progId, &tab));
        if (!page)
            return nullptr;
        tab.layout()->addWidget(page);
        page->setSensorMax(sensorCount());
        page->setPartitionMax(partitionCount());
        page->setPanelRev(source.Customer()->value(QStringLiteral("PanelRevision")).toInt());
        if (bind)
            page->bindPage(&customer, &partition, &system);
        page->setDataSource(&source);
        QObject::connect(page, &ProgrammingPage::partitionChange, &source,
            [this](int n) { source.SelectPartition(quint8(n)); });
        return page;
    }

    int sensorCount() { return source.System()->value(QStringLiteral("SensorCount")).toInt(); }
    int partitionCount() { return source.System()->value(QStringLiteral("PartitionCount")).toInt(); }

    // Takes the rows' present values as those rowsUnmodified() compares with.
    void snapshot() { m_snapshot = values(); }
    QHash<QString, QVariant> values()
    {
        QHash<QString, QVariant> result;
        for (RecordSet *rows : { source.Customer(), source.System(), source.Partition() }) {
            const auto clone = rows->clone();
            int row = 0;
            for (clone->moveFirst(); !clone->isEOF(); clone->moveNext(), ++row) {
                for (int c = 0; c < clone->fieldCount(); ++c)
                    result.insert(QStringLiteral("%1/%2").arg(row).arg(clone->fieldName(c)),
                        clone->value(clone->fieldName(c)));
            }
        }
        return result;
    }
    // The columns of the account's Customer, System and Partition rows that differ from the database.
    QStringList changedColumns()
    {
        QStringList changed;
        for (RecordSet *rows : { source.Customer(), source.System(), source.Partition() }) {
            const auto clone = rows->clone();
            for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
                if (clone->status() == RecordSet::RowStatus::Unmodified)
                    continue;
                for (int c = 0; c < clone->fieldCount(); ++c) {
                    const QString name = clone->fieldName(c);
                    if (clone->value(name) != clone->originalValue(name))
                        changed << name;
                }
            }
        }
        return changed;
    }
    // No value changed since the snapshot (or since the database, without one).
    bool rowsUnmodified()
    {
        QStringList changed;
        if (m_snapshot.isEmpty()) {
            changed = changedColumns();
        } else {
            const auto now = values();
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (it.value() != m_snapshot.value(it.key()))
                    changed << it.key();
            }
        }
        if (!changed.isEmpty())
            qWarning() << "changed:" << changed;
        return changed.isEmpty();
    }

    QWidget tab;

private:
    QHash<QString, QVariant> m_snapshot;
};
