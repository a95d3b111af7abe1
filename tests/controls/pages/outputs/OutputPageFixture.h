#pragma once

#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "support/AccountHost.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/WindowChecks.h"

#include <QApplication>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

// One account in a real database with its data source, and the message
// boxes answered from a script: what the output pages' tests share.
struct OutputPageFixture {
    static inline const QString Number = QStringLiteral("00001234");

    std::unique_ptr<TestHome> home = std::make_unique<TestHome>();
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<KorvelDataSource> source;
    std::unique_ptr<ScriptedMessageBoxService> boxes = std::make_unique<ScriptedMessageBoxService>();

    explicit OutputPageFixture(const AccountFixture::Limits &limits = AccountFixture::typical())
    {
        db = std::make_unique<TestDatabase>(*home, TestDatabase::Content::Schema);
        AccountFixture::create(db->connection(), Number, limits);
        reopen();
    }

    // A fresh data source: what the account holds in the database.
    void reopen() { source = AccountHost::openSource(db->connection(), Number); }

    // Keeps only the statements listed, with their condition rows.
    void keepStatements(const QSet<int> &numbers)
    {
        for (RecordSet *rows : { source->OutputStatement(), source->OutputCondition() }) {
            QList<RecordSet::Bookmark> doomed;
            for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
                if (!numbers.contains(rows->value(QStringLiteral("OutputStatementNumber")).toInt()))
                    doomed << rows->bookmark();
            }
            for (RecordSet::Bookmark bookmark : doomed) {
                rows->setBookmark(bookmark);
                rows->deleteRecord();
            }
            rows->moveFirst();
        }
    }

    void setFirstValue(RecordSet *rows, const QString &field, const QVariant &value)
    {
        rows->moveFirst();
        rows->setValue(field, value);
    }

    // The statement numbers, and condition rows per statement, as stored.
    QList<int> statementNumbers()
    {
        QList<int> numbers;
        RecordSet *rows = source->OutputStatement();
        const std::unique_ptr<RecordSet> all = rows->clone();
        all->clearFilter();
        for (all->moveFirst(); !all->isEOF(); all->moveNext())
            numbers << all->value(QStringLiteral("OutputStatementNumber")).toInt();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    QMap<int, QList<int>> conditionNumbers()
    {
        QMap<int, QList<int>> conditions;
        const std::unique_ptr<RecordSet> all = source->OutputCondition()->clone();
        all->clearFilter();
        for (all->moveFirst(); !all->isEOF(); all->moveNext())
            conditions[all->value(QStringLiteral("OutputStatementNumber")).toInt()]
                << all->value(QStringLiteral("ConditionNumber")).toInt();
        for (QList<int> &list : conditions)
            std::sort(list.begin(), list.end());
        return conditions;
    }
};

// Runs an action on the modal dialog of type T as soon as it is up.
template<typename T> void whenModal(std::function<void(T *)> action)
{
    QTimer::singleShot(0, [action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(dialog);
    });
}

// What an operator would see wrong in an output window: a text cut off (but
// the number boxes' arrow buttons, which are half height by the input
// control's design), two controls on one Alt+letter, an input that Tab never
// reaches.
inline QStringList outputWindowFaults(const QWidget *window)
{
    QStringList found = WindowChecks::clippedWidgets(window);
    found.removeIf([](const QString &entry) { return entry.startsWith(QStringLiteral("QToolButton: ")); });
    found += WindowChecks::mnemonicCollisions(window);
    found += WindowChecks::unreachableInputs(window);
    return found;
}
