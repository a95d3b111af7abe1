#pragma once

#include <QByteArray>
#include <QList>

// Cuts a group's pieces (elements that must travel in one body) into request
// bodies. Reads count the reply bytes each piece asks for against the reply
// limit as well as their own bytes against the request limit; writes count
// their own bytes only. Each limit keeps a margin beside the pieces: by
// default the frame around a body.
class BatchBuilder
{
public:
    enum Rule { Reads, Writes };

    // The bytes of the frame around a body.
    static constexpr int kFrameMargin = 16;
    // Bodies filled up to the limits themselves.
    static constexpr int kNoMargin = 0;

    BatchBuilder(
        QList<QByteArray> &batches, Rule rule, int replyLimit, int requestLimit, int margin = kFrameMargin);

    // Takes the last body off the list, when there is one, to go on filling
    // it; its reads ask for replyTotal bytes.
    void resume(int replyTotal = 0);
    // Appends the piece to the open body, or closes that body first when the
    // piece would overrun a limit.
    void add(const QByteArray &piece, int replyLength = 0);
    // Closes the open body unless it has requestBytes free (and, for reads,
    // replyBytes of reply free), the margin not counted.
    void makeRoom(int requestBytes, int replyBytes = 0);
    // Appends the piece to the open body as it is (after makeRoom()).
    void append(const QByteArray &piece, int replyLength = 0);
    // Closes the open body when it holds anything.
    void finish();
    // True while the open body holds nothing.
    bool isEmpty() const { return m_batch.isEmpty(); }

private:
    QList<QByteArray> &m_batches;
    Rule m_rule;
    int m_replyLimit;
    int m_requestLimit;
    int m_margin;
    QByteArray m_batch;
    int m_replyTotal = 0;
};
