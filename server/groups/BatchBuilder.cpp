#include "BatchBuilder.h"

BatchBuilder::BatchBuilder(QList<QByteArray> &batches, Rule rule, int replyLimit, int requestLimit)
    : m_batches(batches)
    , m_rule(rule)
    , m_replyLimit(replyLimit)
    , m_requestLimit(requestLimit)
{
}

void BatchBuilder::add(const QByteArray &piece, int replyLength)
{
    const bool replyFull = m_rule == Reads && m_replyTotal + replyLength + 16 > m_replyLimit;
    const bool requestFull = m_batch.size() + piece.size() + 16 > m_requestLimit;
    if (replyFull || requestFull) {
        // A piece that overruns a limit on its own still travels, alone.
        finish();
        m_batch = piece;
        m_replyTotal = replyLength;
        return;
    }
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
