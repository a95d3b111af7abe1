/*
 * Declares the abstract contract through which a client creates groups, browses the address space
 * and reads item properties. Most calls return an HResult, either alone or inside a record that
 * also carries the output, so callers check the result before using the rest. Groups are handed
 * out as shared pointers, while removal goes by server handle. The browse position and the locale
 * are state kept between calls.
 */
#pragma once

#include "OpcGroupInterface.h"
#include "OpcShutdownCallback.h"
#include "OpcTypes.h"

#include <memory>
#include <optional>

// The OPC Data Access 2.0 server interfaces (IOPCServer, IOPCCommon,
// IOPCItemProperties, IOPCBrowseServerAddressSpace and the IOPCShutdown
// connection point) as one C++ interface.
// One object serves one client.
class OpcServerInterface
{
public:
    virtual ~OpcServerInterface() = default;

    // IOPCServer
    struct AddGroupResult {
        Opc::HResult result = Opc::S_OK;
        std::shared_ptr<OpcGroupInterface> group;
        // Identifies the group to removeGroup; it is separate from the clientHandle the caller
        // passes in.
        quint32 serverHandle = 0;
        quint32 revisedUpdateRate = 0;
    };
    // An empty timeBias or percentDeadband means the caller gave none, which differs from passing
    // 0.
    virtual AddGroupResult addGroup(const QString &name, bool active, quint32 requestedUpdateRate,
        quint32 clientHandle, std::optional<qint32> timeBias, std::optional<float> percentDeadband,
        quint32 locale)
        = 0;
    struct GroupResult {
        Opc::HResult result = Opc::S_OK;
        std::shared_ptr<OpcGroupInterface> group;
    };
    virtual GroupResult groupByName(const QString &name) = 0;
    virtual Opc::ServerStatus status() = 0;
    virtual Opc::HResult removeGroup(quint32 serverHandle, bool force) = 0;
    // Only a result code comes back, with no list of groups.
    virtual Opc::HResult createGroupEnumerator(quint32 scope) = 0;
    virtual Opc::StringResult errorString(Opc::HResult error, quint32 locale) = 0;

    // IOPCCommon
    virtual Opc::HResult setLocaleId(quint32 locale) = 0;
    virtual quint32 localeId() = 0;
    virtual QList<quint32> availableLocaleIds() = 0;
    // Takes no locale argument, unlike errorString.
    virtual Opc::StringResult commonErrorString(Opc::HResult error) = 0;
    virtual Opc::HResult setClientName(const QString &name) = 0;

    // IOPCItemProperties
    virtual Opc::PropertiesResult queryAvailableProperties(const QString &itemId) = 0;
    // Each id has its own error, so a good overall result does not vouch for every value.
    virtual Opc::PropertyValuesResult itemProperties(const QString &itemId, const QList<quint32> &propertyIds)
        = 0;
    virtual Opc::LookupResult lookupItemIds(const QString &itemId, const QList<quint32> &propertyIds) = 0;

    // IOPCBrowseServerAddressSpace
    virtual quint32 queryOrganization() = 0;
    virtual Opc::HResult changeBrowsePosition(quint32 direction, const QString &name) = 0;
    virtual Opc::StringsResult browseItemIds(
        quint32 browseType, const QString &filter, quint16 dataTypeFilter, quint32 accessRightsFilter)
        = 0;
    virtual Opc::StringResult itemId(const QString &itemDataId) = 0;
    virtual Opc::StringsResult browseAccessPaths(const QString &itemId) = 0;

    // The IOPCShutdown connection point.
    virtual Opc::AdviseResult adviseShutdown(std::shared_ptr<OpcShutdownCallback> sink) = 0;
    // The cookie is the one adviseShutdown returned.
    virtual Opc::HResult unadviseShutdown(quint32 cookie) = 0;
};
