#pragma once

#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "downloader/reports/PrintForm.h"
#include "downloader/reports/ReportContext.h"
#include "platform/db/DbConnection.h"
#include "schema/TableCatalog.h"
#include "support/PanelVocabulary.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

inline const QString ReportAccount = QStringLiteral("00001234");

// One account in a fresh database with a small panel vocabulary
// (PanelVocabulary), read through a real data source.
struct ReportAccountDatabase {
    explicit ReportAccountDatabase(const AccountFixture::Limits &limits = AccountFixture::typical())
        : db(home, TestDatabase::Content::Schema)
    {
        AccountFixture::create(db.connection(), QStringLiteral("00000077"), limits); // never reported
        accountId = AccountFixture::create(db.connection(), ReportAccount, limits);
        PanelVocabulary::load(db.connection());
    }

    DbConnection &connection() { return db.connection(); }

    // Runs SQL on the account's rows: "%1" is the quoted table, the first
    // parameter the AccountId.
    void exec(const QString &sql, QVariantList params = {})
    {
        params.prepend(accountId);
        db.connection().exec(sql, params);
    }
    void clear(const QString &table)
    {
        db.connection().exec(
            QStringLiteral("DELETE FROM %1 WHERE \"AccountId\" = ?").arg(TableCatalog::quoted(table)),
            { accountId });
    }
    void insert(const QString &table, const QStringList &columns, QVariantList values)
    {
        QStringList marks(columns.size() + 1, QStringLiteral("?"));
        values.prepend(accountId);
        db.connection().exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(TableCatalog::quoted(table),
                    TableCatalog::quotedList(QStringList { QStringLiteral("AccountId") } + columns),
                    marks.join(QStringLiteral(", "))),
            values);
    }

    std::unique_ptr<KorvelDataSource> openDataSource()
    {
        auto ds = std::make_unique<KorvelDataSource>();
        ds->setAccountNumber(ReportAccount);
        ds->setConnection(db.connection());
        return ds;
    }

    TestHome home;
    TestDatabase db;
    qint32 accountId = 0;
};

// The print form over the account's own data source, opened on first use;
// after close() (or a reset of the form alone) the next open() makes it
// afresh, so that it reads the rows a test changed.
struct AccountPrintForm {
    PrintForm *open(ReportAccountDatabase &db)
    {
        if (!form) {
            dataSource = db.openDataSource();
            form = std::make_unique<PrintForm>();
            form->setDataSource(dataSource.get());
        }
        return form.get();
    }
    void close()
    {
        form.reset();
        dataSource.reset();
    }

    std::unique_ptr<KorvelDataSource> dataSource;
    std::unique_ptr<PrintForm> form;
};

// Closes every modal window that opens (previews, the text window) and
// remembers their captions in order.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal != m_last) {
                m_last = modal;
                captions.append(modal->windowTitle());
                if (keepOpen && keepOpen(modal))
                    return;
                if (onWindow)
                    onWindow(modal);
            } else if (keepOpen && keepOpen(modal)) {
                return;
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(10);
    }

    QStringList captions;
    std::function<void(QWidget *)> onWindow;
    // A window for which this answers true is left open (the test drives it).
    std::function<bool(QWidget *)> keepOpen;

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
