#pragma once

#include <memory>

class Customer;

// What opens the account editor: the opened account (locked unless
// viewOnly, the lock held as long as the editor keeps the Customer), with
// the panel type and revision its pages are made for.
struct EditorRequest {
    std::unique_ptr<Customer> customer;
    int panelType = 0;
    int panelRevision = 0;
    bool viewOnly = false;
};
