#pragma once

#include "controls/pages/PageHost.h"
#include "support/ModalDialogs.h"

#include <QDialog>
#include <functional>

// A fixture account shown in a page as the editor shows it, with the few
// rows a test needs in place of the fixture's: a table's rows replaced, a
// small vocabulary, and an answer for the modal dialog a page opens.
struct ZoneHost : PageHost {
    using Row = QVariantMap;

    explicit ZoneHost(const AccountFixture::Limits &limits = AccountFixture::typical())
        : PageHost(limits)
    {
    }

    // Replaces the rows of a data group with these (AccountId filled in), as pending changes.
    void replaceRows(RecordSet *rows, const QList<Row> &wanted)
    {
        const QVariant account = source.accountId();
        for (rows->moveFirst(); !rows->isEOF();) {
            rows->deleteRecord();
            rows->moveNext();
        }
        QVariantMap last;
        for (const Row &row : wanted) {
            rows->addNew();
            rows->setValue(QStringLiteral("AccountId"), account);
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                rows->setValue(it.key(), it.value());
        }
        if (rows->recordCount() > 0)
            rows->moveFirst();
    }

    // The account as saved: a fresh data source over it.
    std::unique_ptr<KorvelDataSource> reread()
    {
        auto saved = std::make_unique<KorvelDataSource>();
        saved->setConnection(db.connection());
        saved->setAccountNumber(Number);
        return saved;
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

    // Sets columns of the account's Customer or System row.
    static void setColumns(RecordSet *rows, const Row &values)
    {
        rows->moveFirst();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rows->setValue(it.key(), it.value());
    }

    // A vocabulary of both kinds: a blank, FRONT, DOOR and the token %NAME%.
    void addVocabulary()
    {
        DbConnection &c = db.connection();
        c.exec(QStringLiteral("DELETE FROM \"tblText\""));
        const QString insert = QStringLiteral(
            "INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", \"Number\", \"Text\", "
            "\"TrailingSpace\", \"SpecialToken\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int type : { 1, 2 }) {
            c.exec(insert, { 13, 1, type, 1, QString(), -1, 0 });
            c.exec(insert, { 13, 1, type, 10, QStringLiteral("FRONT"), -1, 0 });
            c.exec(insert, { 13, 1, type, 11, QStringLiteral("DOOR"), -1, 0 });
            c.exec(insert, { 13, 1, type, 20, QStringLiteral("NAME"), 0, -1 });
        }
    }

    // Runs action with the next modal dialog that opens (once it is up).
    static void whenDialogOpens(std::function<void(QDialog *)> action)
    {
        onNextModal<QDialog>(std::move(action));
    }
};
