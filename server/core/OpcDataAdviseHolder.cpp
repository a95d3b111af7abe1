/*
 * Keeps the registered advises in a list and, on a change, builds a stream for each one and passes
 * it to its sink. The counter only goes up, so removing an advise does not free its number for the
 * next sink.
 */
#include "OpcDataAdviseHolder.h"

using namespace Opc;

quint32 OpcDataAdviseHolder::advise(
    const FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink)
{
    const quint32 connection = m_next++;
    m_advises.append(StatData { format, advf, std::move(sink), connection });
    return connection;
}

HResult OpcDataAdviseHolder::unadvise(quint32 connection)
{
    for (qsizetype i = 0; i < m_advises.size(); ++i) {
        if (m_advises[i].connection == connection) {
            m_advises.removeAt(i);
            return S_OK;
        }
    }
    return OLE_E_NOCONNECTION;
}

std::optional<OpcDataAdviseHolder::StatData> OpcDataAdviseHolder::find(quint32 connection) const
{
    for (const StatData &advise : m_advises) {
        if (advise.connection == connection)
            return advise;
    }
    return std::nullopt;
}

HResult OpcDataAdviseHolder::sendOnDataChange(const GetData &getData)
{
    HResult result = S_OK;
    // A copy: a sink may not change the list under the loop.
    const QList<StatData> advises = m_advises;
    for (const StatData &advise : advises) {
        const DataResult data = getData(advise.format);
        // A failed build leaves result as it was: if the first sink answers S_OK and the second
        // stream cannot be built, S_OK is returned.
        if (succeeded(data.result))
            result = advise.sink->onDataChange(advise.format, data.stream);
    }
    return result;
}
