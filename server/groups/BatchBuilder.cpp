/*
 * Fills one open body, m_batch, and moves it to the caller's list when the next piece would not
 * fit; a final finish() is needed or the last body is lost.
 */
#include "BatchBuilder.h"

BatchBuilder::BatchBuilder(
    QList<QByteArray> &batches, Rule rule, int replyLimit, int requestLimit, int margin)
    : m_batches(batches)
    , m_rule(rule)
    , m_replyLimit(replyLimit)
    , m_requestLimit(requestLimit)
    , m_margin(margin)
{
}

void BatchBuilder::resume(int replyTotal)
{
    if (m_batches.isEmpty())
        return;
    // The open body goes to the list first, so it is the one taken back if it was kept.
    finish();
    m_batch = m_batches.takeLast();
    m_replyTotal = replyTotal;
}

void BatchBuilder::add(const QByteArray &piece, int replyLength)
{
    // With a limit of 100, a margin of 16 and 70 bytes already asked for, a reply of 14 still fits
    // and one of 15 closes the body.
    const bool replyFull = m_rule == Reads && m_replyTotal + replyLength + m_margin > m_replyLimit;
    const bool requestFull = m_batch.size() + piece.size() + m_margin > m_requestLimit;
    if (replyFull || requestFull) {
        // A piece that overruns a limit on its own still travels, alone.
        finish();
        m_batch = piece;
        m_replyTotal = replyLength;
        return;
    }
    append(piece, replyLength);
}

void BatchBuilder::makeRoom(int requestBytes, int replyBytes)
{
    const bool replyFull = m_rule == Reads && m_replyTotal + replyBytes > m_replyLimit;
    if (replyFull || m_batch.size() + requestBytes > m_requestLimit)
        finish();
}

void BatchBuilder::append(const QByteArray &piece, int replyLength)
{
    m_batch += piece;
    m_replyTotal += replyLength;
}

void BatchBuilder::finish()
{
    if (m_batch.size() > 1)
        m_batches.append(m_batch);
    m_batch.clear();
    m_replyTotal = 0;
}
