#pragma once

#include "controls/datasource/AccountFixture.h"
#include "support/PanelVocabulary.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QString>

// A fresh database of the benchmark's dialect holding one account with every
// limit at the panels' highest, and a panel vocabulary as a dealer loads one
// (the pages that show panel texts build theirs from it): what the data
// source, page, editor and report benchmarks measure on.
struct MaximalAccountDatabase {
    static inline const QString Number = QStringLiteral("00001234");

    MaximalAccountDatabase()
        : database(home, TestDatabase::Content::Schema)
        , accountId(AccountFixture::create(database.connection(), Number, AccountFixture::maximal()))
    {
        PanelVocabulary::load(database.connection());
    }

    TestHome home;
    TestDatabase database;
    qint32 accountId = 0;
};
