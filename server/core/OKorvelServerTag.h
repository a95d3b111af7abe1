#pragma once

#include "OTag.h"

#include <QList>
#include <memory>

// Every tag of the server: an OTag with its kind, which decides its type,
// its first and default values and what a client's write does.
class OKorvelServerTag : public OTag
{
public:
    enum Kind : quint32 {
        PortSettings = 0, // Comm_Ports.Comm_Port_Settings
        AccountNumber = 1,
        CallDirection = 2,
        LoadProgress = 3,
        Status = 4,
        Redial = 5,
        ServerId = 7, // Comm_Ports.Server_ID
        AbortJob = 8,
        HangUpRedial = 9,
    };

    OKorvelServerTag(Kind kind, const QString &name, quint16 canonicalType);

    // A new tag of a kind with its type and first value; port items (kinds
    // 1 to 5, 8 and 9) start with quality good, the device's two tags with
    // quality uncertain.
    static std::shared_ptr<OKorvelServerTag> create(Kind kind, const QString &name);
    static quint16 canonicalTypeOf(Kind kind);
    // The items every port has, in the order its group holds them, and the
    // name of each; the one place these names are written.
    static const QList<Kind> &portItemKinds();
    // Empty for the device's own two tags.
    static QString portItemName(Kind kind);

    Kind kind() const { return m_kind; }
    // Comm_Port_Settings, Server_ID, Abort_Job and HangUp_Redial.
    bool isWritable() const;
    quint32 accessRights() const;

    // Gives each tag that still has quality uncertain its default value with
    // quality good. Takes TagValueLock itself.
    static void applyDefaults(const QList<std::shared_ptr<OKorvelServerTag>> &tags);
    // The same for one tag; the caller holds TagValueLock.
    void applyDefaultLocked();

    // Called by the OPC write paths after they stored the client's value
    // (already converted to the canonical type) and released TagValueLock.
    // Returns whether the write was accepted.
    bool onClientWrite();

    void serialize(ArchiveWriter &archive) const;
    void load(ArchiveReader &archive);

    static constexpr quint16 Schema = 1;

private:
    Kind m_kind;
    quint16 m_values[3] = { 0, 0, 1 };
};

using TagPtr = std::shared_ptr<OKorvelServerTag>;
