#pragma once

#include <QByteArray>
#include <QList>

// Cuts a group's pieces (elements that must travel in one body) into request
// bodies. Reads count the reply bytes each piece asks for against the reply
// limit as well as their own bytes against the request limit; writes count
// their own bytes only. Each limit keeps 16 bytes for the frame around a body.
class BatchBuilder
{
public:
    enum Rule { Reads, Writes };

    BatchBuilder(QList<QByteArray> &batches, Rule rule, int replyLimit, int requestLimit);

    // Appends the piece to the open body, or closes that body first when the
    // piece would overrun a limit.
    void add(const QByteArray &piece, int replyLength = 0);
    // Closes the open body when it holds anything.
    void finish();

private:
    QList<QByteArray> &m_batches;
    Rule m_rule;
    int m_replyLimit;
    int m_requestLimit;
    QByteArray m_batch;
    int m_replyTotal = 0;
};
