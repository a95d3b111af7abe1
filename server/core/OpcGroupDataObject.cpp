// The Data Access 1.0 data object of a group: its streams and the advise
// sinks that receive them.
#include "OpcGroup.h"

using namespace Opc;

// The medium is checked before the format, so a request wrong in both gets DV_E_TYMED.
HResult OpcGroup::queryGetData(const FormatEtc &format)
{
    if (format.tymed != TymedHGlobal)
        return DV_E_TYMED;
    if (format.format == FormatData || format.format == FormatDataTime)
        return S_OK;
    return DV_E_FORMATETC;
}

// After the query only FormatData and FormatDataTime remain, so the second argument is true just
// for FormatDataTime. sendPendingChange() builds the advise streams through here too, hence
// transaction 0.
DataResult OpcGroup::getData(const FormatEtc &format)
{
    const HResult query = queryGetData(format);
    if (failed(query))
        return { query, {} };
    return m_items.buildStream(groupHandle(), format.format != FormatData, 0);
}

AdviseResult OpcGroup::dAdvise(const FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink)
{
    return m_sinks.dAdvise(format, advf, std::move(sink));
}

HResult OpcGroup::dUnadvise(quint32 connection)
{
    return m_sinks.dUnadvise(connection);
}

OpcGroupInterface::EnumAdviseResult OpcGroup::enumDAdvise()
{
    return m_sinks.enumDAdvise();
}
