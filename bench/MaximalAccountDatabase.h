#pragma once

#include "controls/datasource/AccountFixture.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QString>

// A fresh database of the benchmark's dialect holding one account with every
// limit at the panels' highest: what the data source, page, editor and report
// benchmarks measure on.
struct MaximalAccountDatabase {
    static inline const QString Number = QStringLiteral("00001234");

    MaximalAccountDatabase()
        : database(home, TestDatabase::Content::Schema)
        , accountId(AccountFixture::create(database.connection(), Number, AccountFixture::maximal()))
    {
    }

    TestHome home;
    TestDatabase database;
    qint32 accountId = 0;
};
