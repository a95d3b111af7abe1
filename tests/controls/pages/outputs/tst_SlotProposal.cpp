/*
 * Checks which free number, or partition and number, the SlotProposal functions offer next, and
 * when they offer none. proposals_data() describes each case as plain integer lists; proposals()
 * uses the dialog name to pick the function, unpacks the limits and flattens the result into a
 * list for one comparison. actionKind_data() and actionKind() check separately how the choice
 * between menu output and access code changes when one kind has run out.
 */
#include "controls/pages/outputs/SlotProposal.h"

#include <QtTest>

using namespace SlotProposal;

// Test columns hold their values by meta-type; this declares the nested container used for the
// "used" column.
Q_DECLARE_METATYPE(QList<QSet<int>>)

// What each add dialog of the output pages proposes, as one table: the
// numbers in use, the limits, and the proposal (0 0 0 for none).
class tst_SlotProposal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proposals_data();
    void proposals();
    void actionKind_data();
    void actionKind();
};

void tst_SlotProposal::proposals_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QList<QSet<int>>>("used"); // per partition (LEDs, codes: one set)
    QTest::addColumn<QList<int>>("holidays"); // partition, list, number triples
    // The meaning of a position depends on the dialog. proposals() indexes without checking the
    // size, so a row has to give every limit its function takes: one for menu, two for led and
    // code, three for schedule and holiday.
    QTest::addColumn<QList<int>>("limits");
    // An empty list expects no proposal, because proposals() leaves its result empty when the
    // function returns nothing.
    QTest::addColumn<QList<int>>("expected");

    using Sets = QList<QSet<int>>;
    QTest::newRow("LEDs 1, 2, 4 give 3")
        << "led" << Sets { { 1, 2, 4 } } << QList<int>() << QList<int> { 1, 10 } << QList<int> { 3 };
    QTest::newRow("no LED gives 1") << "led" << Sets { {} } << QList<int>() << QList<int> { 1, 10 }
                                    << QList<int> { 1 };
    // The upper limit is itself a usable number: with 1 to 2 allowed, both have to be taken before
    // nothing is left.
    QTest::newRow("every LED taken") << "led" << Sets { { 1, 2 } } << QList<int>() << QList<int> { 1, 2 }
                                     << QList<int> {};
    // schedule limits: partitions, schedules, the number the box shows
    QTest::newRow("schedules 1, 2, 4 give 3") << "schedule" << Sets { { 1, 2, 4 }, {} } << QList<int>()
                                              << QList<int> { 2, 20, 1 } << QList<int> { 1, 3 };
    QTest::newRow("first partition not full") << "schedule" << Sets { { 1, 2 }, { 2 } } << QList<int>()
                                              << QList<int> { 2, 2, 1 } << QList<int> { 2, 1 };
    // The shown number 7 comes back unchanged although the limit is 2 schedules: an empty
    // partition takes it as it is instead of starting at 1.
    QTest::newRow("a partition without schedules keeps the number")
        << "schedule" << Sets { { 1, 2 }, {} } << QList<int>() << QList<int> { 2, 2, 7 }
        << QList<int> { 2, 7 };
    QTest::newRow("every partition full")
        << "schedule" << Sets { { 1 }, { 1 } } << QList<int>() << QList<int> { 2, 1, 1 } << QList<int> {};
    // menu outputs: partitions
    QTest::newRow("menu output: first free")
        << "menu" << Sets { { 1, 2, 3 } } << QList<int>() << QList<int> { 2 } << QList<int> { 1, 4 };
    // A partition has 40 menu outputs, so this set fills one completely and sends the search on to
    // the next.
    QSet<int> allOutputs;
    for (int n = 1; n <= 40; ++n)
        allOutputs.insert(n);
    QTest::newRow("menu output: next partition")
        << "menu" << Sets { allOutputs, { 1 } } << QList<int>() << QList<int> { 2 } << QList<int> { 2, 2 };
    QTest::newRow("menu output: none free")
        << "menu" << Sets { allOutputs } << QList<int>() << QList<int> { 1 } << QList<int> {};
    // access codes: DefaultCodeCount, MaxAccessCode
    QTest::newRow("the one free code")
        << "code" << Sets { { 4, 5, 6, 8, 9 } } << QList<int>() << QList<int> { 4, 10 } << QList<int> { 7 };
    // The second limit is excluded here, unlike for LEDs: 4 and 6 leave only codes 4 and 5, and
    // both are in use.
    QTest::newRow("no code free") << "code" << Sets { { 4, 5 } } << QList<int>() << QList<int> { 4, 6 }
                                  << QList<int> {};
    // holidays: partitions, lists, holidays per list
    QTest::newRow("holiday: empty gives A1")
        << "holiday" << Sets {} << QList<int>() << QList<int> { 2, 2, 3 } << QList<int> { 1, 1, 1 };
    QTest::newRow("holiday: A1 gives B1")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1 } << QList<int> { 2, 2, 3 } << QList<int> { 1, 2, 1 };
    // Numbers fill across the two lists before they go up: A1, B1, A2, B2 and so on.
    QTest::newRow("holiday: A1 B1 give A2") << "holiday" << Sets {} << QList<int> { 1, 1, 1, 1, 2, 1 }
                                            << QList<int> { 2, 2, 3 } << QList<int> { 1, 1, 2 };
    QTest::newRow("holiday: to B3") << "holiday" << Sets {}
                                    << QList<int> { 1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 2, 2, 1, 1, 3 }
                                    << QList<int> { 2, 2, 3 } << QList<int> { 1, 2, 3 };
    QTest::newRow("holiday: partition 1 full gives partition 2")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 2, 2, 1, 1, 3, 1, 2, 3 }
        << QList<int> { 2, 2, 3 } << QList<int> { 2, 1, 1 };
    QTest::newRow("holiday: a list 3 row in the way")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1, 1, 3, 1 } << QList<int> { 2, 3, 3 }
        << QList<int> { 1, 2, 1 };
    // List 3 is passed over: its number 1 is free here, yet the proposal after A1, B1 and A2 is
    // B2.
    QTest::newRow("holiday: a list 3 row before a taken A2")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1, 2 } << QList<int> { 2, 3, 3 }
        << QList<int> { 1, 2, 2 };
    QTest::newRow("holiday: one list only")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1 } << QList<int> { 2, 1, 3 } << QList<int> { 1, 1, 2 };
    QTest::newRow("holiday: one list, all full")
        << "holiday" << Sets {} << QList<int> { 1, 1, 1, 2, 1, 1 } << QList<int> { 2, 1, 1 } << QList<int> {};
}

void tst_SlotProposal::proposals()
{
    QFETCH(QString, dialog);
    QFETCH(QList<QSet<int>>, used);
    QFETCH(QList<int>, holidays);
    QFETCH(QList<int>, limits);
    QFETCH(QList<int>, expected);

    QList<int> got;
    if (dialog == QLatin1String("led")) {
        // value(0) yields an empty set when the list has no entry, so such a row means nothing is
        // in use.
        if (const auto n = lowestFree(used.value(0), limits[0], limits[1]))
            got = { *n };
    } else if (dialog == QLatin1String("schedule")) {
        if (const auto s = schedule(used, limits[0], limits[1], limits[2]))
            got = { s->partition, s->number };
    } else if (dialog == QLatin1String("menu")) {
        if (const auto m = menuOutput(used, limits[0]))
            got = { m->partition, m->output };
    } else if (dialog == QLatin1String("code")) {
        if (const auto c = accessCode(used.value(0), limits[0], limits[1]))
            got = { *c };
    } else {
        QList<HolidayKey> taken;
        // The bound skips an incomplete last group; six numbers give keys at i = 0 and i = 3.
        for (int i = 0; i + 2 < holidays.size(); i += 3)
            taken.append({ holidays[i], holidays[i + 1], holidays[i + 2] });
        if (const auto h = holiday(taken, limits[0], limits[1], limits[2]))
            got = { h->partition, h->list, h->number };
    }
    QCOMPARE(got, expected);
}

void tst_SlotProposal::actionKind_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("menuActions");
    QTest::addColumn<int>("codeActions");
    QTest::addColumn<int>("expected");
    // two partitions (80 menu outputs); codes 4 to 9 (six)
    QTest::newRow("menu output stands") << 0 << 79 << 0 << 0;
    QTest::newRow("access code stands") << 1 << 0 << 5 << 1;
    // 80 is the first count treated as full; at 79 the clicked menu output still stood.
    QTest::newRow("menu outputs full: access code") << 0 << 80 << 0 << 1;
    QTest::newRow("codes full: menu output") << 1 << 0 << 6 << 0;
    // With no room in either kind the result is access code, even though menu output was clicked.
    QTest::newRow("both full: access code") << 0 << 80 << 6 << 1;
}

void tst_SlotProposal::actionKind()
{
    QFETCH(int, clicked);
    QFETCH(int, menuActions);
    QFETCH(int, codeActions);
    QFETCH(int, expected);
    // The function needs its namespace because this test method has the same name and would hide
    // it. The rows are worked out for the 2, 4 and 10 given here, so they have to change together:
    // 2 x 40 = 80 outputs and 10 - 4 = 6 codes.
    QCOMPARE(
        int(SlotProposal::actionKind(ActionKind(clicked), menuActions, codeActions, 2, 4, 10)), expected);
}

// A core application is enough, as no widget is created.
QTEST_GUILESS_MAIN(tst_SlotProposal)
#include "tst_SlotProposal.moc"
