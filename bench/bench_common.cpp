// The shared classes on their busy paths: panel texts converted both ways
// through a vocabulary of realistic size (a grid of zone texts converts one
// text per row), and an operator's authority question, which reads the
// operator's row and checks the password hash every time.

#include "DatabaseBenchmarkMain.h"
#include "common/Operator.h"
#include "common/TextDescriptor.h"
#include "platform/crypto/PasswordHash.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace
{

// About 600 spoken words, as the panels' audio vocabularies hold.
QList<TextDescriptor::Entry> vocabulary()
{
    QList<TextDescriptor::Entry> entries;
    entries.append({ 1, QString(), true, false });
    for (int i = 2; i < 600; ++i) {
        QString word;
        for (int n = i; n > 0; n /= 26)
            word.prepend(QChar(u'A' + n % 26));
        entries.append({ i, QStringLiteral("W") + word, i % 7 != 0, false });
    }
    entries.append({ 600, QStringLiteral("NAME"), false, true });
    return entries;
}

void BM_TextToDescriptorList(benchmark::State &state)
{
    const QList<TextDescriptor::Entry> words = vocabulary();
    TextDescriptor descriptor;
    descriptor.setVocabulary(words);
    // Seven words from all over the vocabulary and a special token.
    QString text;
    for (int i : { 55, 120, 233, 301, 402, 480, 555 })
        text += words.at(i).text + QLatin1Char(' ');
    text += QStringLiteral("%NAME%");
    for (auto _ : state) {
        descriptor.setText(text);
        if (descriptor.textDescriptorList().size() != 32)
            state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToDescriptorList)->Unit(benchmark::kMicrosecond);

void BM_DescriptorListToText(benchmark::State &state)
{
    TextDescriptor descriptor;
    descriptor.setVocabulary(vocabulary());
    const QString list = QStringLiteral("370038003900400041004200430044005802");
    for (auto _ : state) {
        descriptor.setTextDescriptorList(list);
        benchmark::DoNotOptimize(descriptor.text());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DescriptorListToText)->Unit(benchmark::kMicrosecond);

void BM_OperatorHasAuthority(benchmark::State &state)
{
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    insertOperator(database.connection(), QStringLiteral("bench"),
        PasswordHash::hashPassword(QStringLiteral("secret")), QStringLiteral("Bench"), 255);
    Operator op;
    op.setConnection(database.connection());
    op.setLoginName(QStringLiteral("bench"));
    op.setPassword(QStringLiteral("secret"));
    for (auto _ : state) {
        if (!op.hasAuthority(Operator::DealerAccessCode))
            state.SkipWithError("not granted");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OperatorHasAuthority)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScriptedMessageBoxService boxes; // a failed conversion must not wait for an operator
    return runDatabaseBenchmarks(argc, argv);
}
