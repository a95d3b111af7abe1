#pragma once

#include "controls/pages/ProgrammingPage.h"

// The account's customer row: account number (shown, not editable),
// folder, install date, panel location, contact, the panel's two phone
// lines, two user fields and notes. The host binds it under "Customer".
//
// The phone lines take dial characters only ("0-9*#A-D,W!", either case,
// stored upper-cased): a refused entry (error 160) keeps the focus and never
// reaches the row. The folder is upper-cased when it is left. An install
// date before 1998 is replaced by the current date and written. The panel
// revision is bound but never shown.
class CustomerData : public ProgrammingPage
{
    Q_OBJECT

public:
    static constexpr auto PhoneCharacters = "0-9*#A-D,W!";

    explicit CustomerData(QWidget *parent = nullptr);
};
