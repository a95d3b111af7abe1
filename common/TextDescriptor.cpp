/*
 * Converts between text and lists of hexadecimal descriptors, each standing for one numbered entry
 * of a vocabulary read from tblText. buildTextRecordSet() has to run first, since both directions
 * search m_vocabulary. Towards descriptors, textToDescriptorList() eats the text from the left,
 * taking either a special token between delimiters or the longest matching word. Towards text,
 * descriptorListToText() cuts the list into pieces of m_descriptorWidth digits and looks each one
 * up. A piece of text that cannot be converted is shown in an error box and then ends the
 * conversion with an exception.
 */
#include "TextDescriptor.h"

#include "General.h"
#include "KorvelErrors.h"

#include <QSqlQuery>

namespace
{

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

// A pair of characters read as a hexadecimal number up to its first
// character that is not a digit (a pair that begins with one reads 0).
int pairValue(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        // "2F" gives 2 * 16 + 15 = 47, while "1G" stops at the G and gives 1.
        value = value * 16 + digit;
    }
    return value;
}

void showInvalidEntry(const QString &entry)
{
    General::showError(
        CommonError::TextConversion, QLatin1Char('\'') + entry + QStringLiteral("' is an invalid entry."));
}

KorvelError conversionError()
{
    return KorvelError(CommonError::TextConversion, QStringLiteral("Error converting text to descriptors."));
}

} // namespace

TextDescriptor::TextDescriptor() = default;
TextDescriptor::~TextDescriptor() = default;

void TextDescriptor::buildTextRecordSet(int panelType, int panelRevision, int vocabularyType)
{
    // Dropped before the query, so a failing read leaves no vocabulary at all instead of the
    // previous panel's.
    m_vocabulary.reset();
    // Every supported panel model shares the vocabulary stored for type 13,
    // revision 1.
    if (General::isSupportedPanelType(panelType)) {
        panelType = 13;
        panelRevision = 1;
    }
    QList<Entry> entries;
    QSqlQuery query = m_connection.exec(
        QStringLiteral("SELECT \"Number\", \"Text\", \"TrailingSpace\", \"SpecialToken\" FROM \"tblText\" "
                       "WHERE \"PanelType\" = ? AND \"PanelRevision\" = ? AND \"Type\" = ? ORDER BY \"Id\""),
        { panelType, panelRevision, vocabularyType });
    while (query.next()) {
        Entry entry;
        entry.number = qint16(query.value(0).toInt());
        entry.text = query.value(1).toString();
        entry.trailingSpace = query.value(2).toInt() != 0;
        entry.specialToken = query.value(3).toInt() != 0;
        entries.append(entry);
    }
    m_vocabulary = entries;
}

QString TextDescriptor::numberToDescriptor(int number) const
{
    QString descriptor;
    int value = qint16(number);
    // The width counts hexadecimal digits, two to a byte, and an odd width is rounded up to whole
    // bytes.
    const int bytes = (m_descriptorWidth + 1) / 2;
    for (int i = 0; i < bytes; ++i) {
        // The low byte comes first: 300 is 012C in hexadecimal and becomes "2C01" at width 4. At
        // width 2 just "2C" is left.
        descriptor += QString::number(value & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        value >>= 8; // rounds toward minus infinity: a negative number gives its two's complement
    }
    return descriptor;
}

// Reverses numberToDescriptor(): "2C01" gives 44 + 1 * 256 = 300. An odd number of digits yields
// an empty string, an unknown number the undefined word.
QString TextDescriptor::descriptorToWord(const QString &descriptor) const
{
    if (descriptor.size() % 2 != 0)
        return QString();
    qint64 value = 0;
    qint64 weight = 1;
    for (qsizetype k = 0; k < descriptor.size(); k += 2) {
        value += pairValue(QStringView(descriptor).mid(k, 2)) * weight;
        weight *= 256;
    }
    if (!m_vocabulary || m_vocabulary->isEmpty())
        return undefinedWord();
    for (const Entry &entry : *m_vocabulary) {
        // Special tokens get their delimiters back, so that textToDescriptorList() can recognise
        // them as tokens again.
        if (entry.number == value)
            return entry.specialToken ? m_delimiter + entry.form() + m_delimiter : entry.form();
    }
    return undefinedWord();
}

QString TextDescriptor::descriptorListToText(const QString &list) const
{
    // A width of 0 would keep the loop below from ever advancing. Without a vocabulary the whole
    // list becomes a single undefined word.
    if (!m_vocabulary || m_descriptorWidth <= 0)
        return undefinedWord();
    QString text;
    for (qsizetype start = 0; start < list.size(); start += m_descriptorWidth)
        text += descriptorToWord(list.mid(start, m_descriptorWidth));
    return text;
}

// Removes the matched word from the front of text and returns its descriptor. An empty result
// means failure, already shown to the operator.
QString TextDescriptor::takeLongestWord(QString &text) const
{
    if (text.isEmpty())
        return QString();
    const Entry *best = longestWord(text);
    if (!best) {
        showInvalidEntry(QString(text.at(0)));
        text.remove(0, 1);
        return QString();
    }
    // The space belonging to the entry goes with the word, so it is not converted a second time as
    // a blank.
    text.remove(0, best->text.size() + (best->trailingSpace ? 1 : 0));
    return numberToDescriptor(best->number);
}

// Returns the longest ordinary entry that text begins with, or null. The pointer refers into
// m_vocabulary and is valid until that is rebuilt. With "FIRE" stored both with and without a
// trailing space, "FIRE DOOR" takes the five-character form and "FIREMAN" the four-character one.
const TextDescriptor::Entry *TextDescriptor::longestWord(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    const QChar first = text.at(0);
    const Entry *best = nullptr;
    qsizetype bestLength = 0;
    if (m_vocabulary) {
        const bool anyWord
            = first == QLatin1Char('*') || first == QLatin1Char('_') || first == QLatin1Char('\'');
        const bool space = first == QLatin1Char(' ');
        for (const Entry &entry : *m_vocabulary) {
            if (entry.specialToken)
                continue;
            if (!anyWord) {
                // Text starting with a space can match just entries that carry a trailing space;
                // the blank word may thus be an entry with empty text and that flag set.
                if (space ? !entry.trailingSpace : !entry.text.startsWith(first, Qt::CaseInsensitive))
                    continue;
            }
            // The form is the entry's text and, when it carries one, a space.
            // An empty form would take nothing off the text.
            const qsizetype formLength = entry.text.size() + (entry.trailingSpace ? 1 : 0);
            // Only a strictly longer form replaces the best one, so the earlier entry wins a tie.
            // Starting from 0, this also rejects empty forms.
            if (formLength <= bestLength || !text.startsWith(entry.text, Qt::CaseInsensitive))
                continue;
            // The length is tested first because at() must not be called past the end of the text.
            if (entry.trailingSpace
                && (text.size() <= entry.text.size() || text.at(entry.text.size()) != QLatin1Char(' ')))
                continue;
            best = &entry;
            bestLength = formLength;
        }
    }
    return best;
}

QString TextDescriptor::takeSpecialToken(QString &text) const
{
    // The search starts behind the opening delimiter. With "|" as delimiter, "|AB|C" closes at
    // index 3, the token is "AB" and "C" remains.
    const qsizetype close = text.indexOf(m_delimiter, m_delimiter.size());
    if (close < 0) {
        General::showError(CommonError::DelimiterPairs.arg(m_delimiter));
        text.clear();
        return QString();
    }
    const QString token = text.mid(m_delimiter.size(), close - m_delimiter.size());
    text.remove(0, close + m_delimiter.size());
    if (m_vocabulary) {
        for (const Entry &entry : *m_vocabulary) {
            // The comparison is exact, and textToDescriptorList() has already turned the text into
            // capitals.
            if (entry.specialToken && entry.text == token)
                return numberToDescriptor(entry.number);
        }
    }
    showInvalidEntry(token);
    return QString();
}

QString TextDescriptor::textToDescriptorList(const QString &original) const
{
    QString text = original.toUpper();
    // Looking up the blank word is no entry of the operator's: a vocabulary
    // without one says nothing here.
    const Entry *blank = longestWord(QStringLiteral(" "));
    const QString spaceDescriptor = blank ? numberToDescriptor(blank->number) : QString();
    bool spaceAdded = false;
    // The added space lets the last word match an entry that carries its
    // trailing space; a lone space left over is dropped again below.
    if (!spaceDescriptor.isEmpty() && !text.endsWith(QLatin1Char(' '))) {
        text += QLatin1Char(' ');
        spaceAdded = true;
    }
    QString list;
    while (!text.isEmpty()) {
        const QString descriptor = !m_delimiter.isEmpty() && text.startsWith(m_delimiter)
            ? takeSpecialToken(text)
            : takeLongestWord(text);
        // Both helpers report failure as an empty descriptor. Stopping here means that one bad
        // entry discards the whole list.
        if (descriptor.isEmpty())
            throw conversionError();
        list += descriptor;
    }
    // The blank is removed only if it was added above. If the last word took the added space as
    // its own, the list does not end in that added blank.
    if (spaceAdded && list.endsWith(spaceDescriptor))
        list.chop(spaceDescriptor.size());
    // Whatever exceeds the maximum count is cut off without a message: width 4 and a count of 3
    // keep 12 digits.
    return list.left(qsizetype(m_descriptorWidth) * m_maxDescriptorCount);
}

QString TextDescriptor::textDescriptorList()
{
    const QString list = textToDescriptorList(m_text);
    // The text is rewritten from the finished list, so it shows the vocabulary's spelling and any
    // cut. If the conversion throws, m_text keeps what was entered.
    m_text = descriptorListToText(list);
    return list;
}

void TextDescriptor::setTextDescriptorList(const QString &list)
{
    m_text = descriptorListToText(list);
}
