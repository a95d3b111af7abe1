#pragma once

#include "server/core/OKorvelServerTag.h"

#include <QVariant>

class PortContext;

// The port's status items (Status, Load_Progress, Call_Direction, ...) as
// the port's calls see them: set and read by kind, the abort and redial
// requests a client writes into them, and their reset between calls. A port
// without a group of items (not yet added to the server) changes nothing.
class PortStatus
{
public:
    explicit PortStatus(const PortContext &context);

    // A value the item's type cannot hold changes nothing.
    void SetTag(OKorvelServerTag::Kind kind, const QVariant &value);
    QVariant ReadTag(OKorvelServerTag::Kind kind) const;
    // True when a client asked to abort the job; the request is taken back.
    bool CheckAbortJob();
    // True when a client asked to hang up and redial.
    bool CheckHangUpRedial() const;
    void ResetTags();

private:
    const PortContext &m_context;
};
