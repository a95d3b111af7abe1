#pragma once

#include "downloader/accounts/Customer.h"
#include "platform/db/RecordSet.h"

#include <memory>

// What opens the account editor: the opened account (locked unless
// viewOnly, the lock held as long as the editor keeps the Customer), with
// the panel type and revision its pages are made for.
struct EditorRequest {
    std::unique_ptr<Customer> customer;
    int panelType = 0;
    int panelRevision = 0;
    bool viewOnly = false;

    // The request for an account the account manager opened.
    static EditorRequest forAccount(std::unique_ptr<Customer> account, bool viewOnly)
    {
        EditorRequest request;
        RecordSet *row = account->recordSet();
        request.panelType = quint8(row->value(QStringLiteral("PanelType")).toInt());
        request.panelRevision = quint8(row->value(QStringLiteral("PanelRevision")).toInt());
        request.customer = std::move(account);
        request.viewOnly = viewOnly;
        return request;
    }
};
