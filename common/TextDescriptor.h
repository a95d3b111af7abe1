#pragma once

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <optional>

// Converts a panel text between the text an operator reads and types and the
// descriptor list the account tables store: one vocabulary number per word,
// each written as descriptorWidth() hexadecimal digits, low byte first. The
// vocabulary is tblText (one for the keypad display, one for spoken words).
//
// Usage: set descriptorWidth, maxDescriptorCount, specialDescriptorDelimiter
// and the connection; buildTextRecordSet(); then setTextDescriptorList() and
// text() to show a stored list, or setText() and textDescriptorList() to
// store an edited text. One object serves one conversion at a time.
class TextDescriptor
{
public:
    enum VocabularyType { KeypadDisplay = 1, Audio = 2 };

    TextDescriptor();
    ~TextDescriptor();

    void setConnection(const DbConnection &connection) { m_connection = connection; }

    int descriptorWidth() const { return m_descriptorWidth; }
    void setDescriptorWidth(int width) { m_descriptorWidth = width; }
    quint8 maxDescriptorCount() const { return m_maxDescriptorCount; }
    void setMaxDescriptorCount(quint8 count) { m_maxDescriptorCount = count; }
    QString specialDescriptorDelimiter() const { return m_delimiter; }
    void setSpecialDescriptorDelimiter(const QString &delimiter) { m_delimiter = delimiter; }

    // Plain storage, no conversion.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // Converts text() into a descriptor list, replaces text() by that list's
    // text (the vocabulary's own forms, cut to maxDescriptorCount words) and
    // returns the list. A word that cannot be converted shows error 261 or
    // 262 in the error box; then KorvelError 262 "Error converting text to
    // descriptors." is thrown and text() is left unchanged.
    QString textDescriptorList();
    // Sets text() to the list's text; never fails: an unknown number reads
    // "%UNDEFINED%", a failure of the whole conversion makes text()
    // "%UNDEFINED%".
    void setTextDescriptorList(const QString &list);

    // Loads the vocabulary: the tblText rows of the panel type, revision and
    // vocabulary type, in stored order. Every supported panel type reads the
    // rows of type 13, revision 1. No matching rows is an empty vocabulary,
    // not a failure: every stored word then reads "%UNDEFINED%" and every
    // typed word is refused with error 262. Only a failed read (no tblText,
    // a lost connection) throws its DbError; the vocabulary is then dropped.
    void buildTextRecordSet(int panelType, int panelRevision, int vocabularyType);
    bool hasVocabulary() const { return m_vocabulary.has_value(); }

    static QString undefinedWord() { return QStringLiteral("%UNDEFINED%"); }

    // One vocabulary entry; also lets a caller load a vocabulary it already has.
    struct Entry {
        int number = 0;
        QString text;
        bool trailingSpace = false;
        bool specialToken = false;
        QString form() const { return trailingSpace ? text + QLatin1Char(' ') : text; }
    };
    void setVocabulary(const QList<Entry> &entries) { m_vocabulary = entries; }

private:
    QString numberToDescriptor(int number) const;
    QString descriptorToWord(const QString &descriptor) const;
    QString descriptorListToText(const QString &list) const;
    QString takeSpecialToken(QString &text) const;
    QString takeLongestWord(QString &text) const;
    // The vocabulary's longest entry that the text begins with; nullptr when none.
    const Entry *longestWord(const QString &text) const;
    QString textToDescriptorList(const QString &text) const;

    DbConnection m_connection;
    int m_descriptorWidth = 4;
    quint8 m_maxDescriptorCount = 8;
    QString m_delimiter = QStringLiteral("%");
    QString m_text;
    std::optional<QList<Entry>> m_vocabulary;
};
