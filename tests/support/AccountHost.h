#pragma once

#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "support/PanelVocabulary.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

// A fixture account (AccountFixture) in a fresh database of the test dialect
// under a temporary home, with the small panel vocabulary (PanelVocabulary),
// its data source and the three binding collections the editor binds its
// pages with. The tests of pages and windows build on it; what only some of
// them need stays with them.
//
//   AccountHost host;                           // the account AccountHost::Number
//   host.replaceRows(host.source.Sensor(), { { { "SensorNumber", 1 } } });
//   host.source.UpdateBatch();
//   AccountHost::rowsAsText(host.reread()->Sensor(), { "SensorNumber" });
struct AccountHost {
    static inline const QString Number = QStringLiteral("00001234");
    using Row = QVariantMap;

    explicit AccountHost(const AccountFixture::Limits &limits = AccountFixture::typical())
        : db(home, TestDatabase::Content::Schema)
    {
        AccountFixture::create(db.connection(), Number, limits);
        loadVocabulary();
        source.setConnection(db.connection());
        source.setAccountNumber(Number);
        customer.setRecordSet(source.dataMember(QStringLiteral("Customer")));
        system.setRecordSet(source.dataMember(QStringLiteral("System")));
        partition.setRecordSet(source.dataMember(QStringLiteral("Partition")));
    }

    // Replaces whatever tblText holds by the small vocabulary of both kinds.
    void loadVocabulary() { PanelVocabulary::load(db.connection()); }

    // The account as a database connection holds it: a fresh data source over it.
    static std::unique_ptr<KorvelDataSource> openSource(
        DbConnection &connection, const QString &number = Number)
    {
        auto opened = std::make_unique<KorvelDataSource>();
        opened->setConnection(connection);
        opened->setAccountNumber(number);
        return opened;
    }
    // The account as saved.
    std::unique_ptr<KorvelDataSource> reread() { return openSource(db.connection()); }

    // What the columns of a replaced row that the test leaves out hold.
    enum class OtherColumns {
        Empty, // as a new row has them
        FromFirstRow, // the values of the group's first row before (its filter cleared first)
    };
    // Deletes every row of a data group, then adds one row per map with the
    // account's AccountId, as pending changes.
    static void replaceRows(RecordSet *rows, const QVariant &accountId, const QList<Row> &wanted,
        OtherColumns others = OtherColumns::Empty)
    {
        Row model;
        if (others == OtherColumns::FromFirstRow) {
            rows->clearFilter();
            if (rows->recordCount() > 0) {
                rows->moveFirst();
                for (int c = 0; c < rows->fieldCount(); ++c)
                    model.insert(rows->fieldName(c), rows->value(c));
            }
        }
        for (rows->moveFirst(); !rows->isEOF();) {
            rows->deleteRecord();
            rows->moveNext();
        }
        for (const Row &values : wanted) {
            rows->addNew();
            for (auto it = model.cbegin(); it != model.cend(); ++it) {
                if (!values.contains(it.key()) && rows->isFieldUpdatable(rows->fieldIndex(it.key())))
                    rows->setValue(it.key(), it.value());
            }
            rows->setValue(QStringLiteral("AccountId"), accountId);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                rows->setValue(it.key(), it.value());
        }
        if (rows->recordCount() > 0)
            rows->moveFirst();
    }
    // The same for this host's account.
    void replaceRows(RecordSet *rows, const QList<Row> &wanted, OtherColumns others = OtherColumns::Empty)
    {
        replaceRows(rows, source.accountId(), wanted, others);
    }

    // The rows of a data group, each as the values of these columns joined by ":".
    static QStringList rowsAsText(RecordSet *group, const QStringList &columns)
    {
        QStringList text;
        const auto rows = group->clone();
        for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
            QStringList values;
            for (const QString &column : columns)
                values << rows->value(column).toString();
            text << values.join(u':');
        }
        return text;
    }

    TestHome home;
    TestDatabase db;
    KorvelDataSource source;
    BindingCollection customer;
    BindingCollection system;
    BindingCollection partition;
};
