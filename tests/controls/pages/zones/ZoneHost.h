#pragma once

#include "controls/pages/PageHost.h"
#include "support/ModalDialogs.h"

#include <QDialog>
#include <functional>

// A fixture account shown in a page as the editor shows it, with the few
// rows a test needs in place of the fixture's (AccountHost::replaceRows), its
// Customer or System columns set, and an answer for the modal dialog a page
// opens.
struct ZoneHost : PageHost {
    explicit ZoneHost(const AccountFixture::Limits &limits = AccountFixture::typical())
        : PageHost(limits)
    {
    }

    // Sets columns of the account's Customer or System row.
    static void setColumns(RecordSet *rows, const Row &values)
    {
        rows->moveFirst();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rows->setValue(it.key(), it.value());
    }

    // A vocabulary of both kinds: a blank, FRONT, DOOR and the token %NAME%.
    void addVocabulary() { loadVocabulary(); }

    // Runs action with the next modal dialog that opens (once it is up).
    static void whenDialogOpens(std::function<void(QDialog *)> action)
    {
        onNextModal<QDialog>(std::move(action));
    }
};
