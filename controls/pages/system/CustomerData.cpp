/*
 * Builds the customer page wholly in its constructor: validation settings first, then the visible
 * fields in two columns, then one field that is bound but hidden, and last the binding order. Each
 * field pairs a page property with a column of the customer row. The later steps find fields again
 * by that property name, so a renamed property has to change in all of those calls. Binding and
 * checking are left to ProgrammingPage.
 */
#include "CustomerData.h"

#include "InstallDateEdit.h"
#include "platform/objects/ObjectRegistry.h"

#include <QLabel>
#include <QPlainTextEdit>

KORVEL_REGISTER_CLASS(CustomerData);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Property and column names often differ: Address1, for example, is held in StreetAddressLine1.
// Later lookups in the constructor use the property name, not the column.
PageField text(const char *property, const char *column, const char *label, int length)
{
    return PageField::customer(s(property), s(column)).label(s(label)).length(length);
}
} // namespace

CustomerData::CustomerData(QWidget *parent)
    : ProgrammingPage(parent)
{
    // KorvelAlarms passes a title alone; this page also sets both event runs and the focus move to
    // off.
    Validation steps;
    steps.title = s("Customer");
    steps.runEvents = false;
    steps.moveFocus = false;
    steps.runEventsAgain = false;
    setValidation(steps);

    auto *notes = new QPlainTextEdit(this);
    // By default a QPlainTextEdit inserts a tab character on Tab, which would trap keyboard users
    // in the notes and put tabs into the text.
    notes->setTabChangesFocus(true);
    // Given to the two panel phone lines only; the contact's phone, pager and fax are declared
    // without a character set.
    const QString phones = QString::fromLatin1(PhoneCharacters);
    // No two labels share an Alt letter, which is why some ampersands sit in mid-word; check a new
    // label against both columns. The install date and the notes bring their own editors through
    // placed().
    declare()
        .section(s("Account"))
        .field(text("DownloaderAccountNumber", "DownloaderAccountNumber", "Downloader &account number:", 8))
        .field(text("Folder", "Folder", "&Folder:", 25).chars(QString(), PageField::LetterCase::UpperCase))
        .field(PageField::customer(s("InstallDate"), s("InstallationDate"))
                   .label(s("&Install date:"))
                   .placed(new InstallDateEdit(this)))
        .section(s("Panel location"))
        .field(text("BusinessName", "BusinessName", "&Business name:", 25))
        .field(text("Address1", "StreetAddressLine1", "Address &1:", 25))
        .field(text("Address2", "StreetAddressLine2", "Address &2:", 25))
        .field(text("City", "City", "Cit&y:", 25))
        .field(text("State", "State", "S&tate:", 2))
        .field(text("Zip", "ZipCode", "&ZIP:", 9))
        .section(s("Panel phones"))
        .field(text("PanelPhone1", "PanelPhoneNumberLine1", "Pa&nel phone 1:", 24)
                   .chars(phones, PageField::LetterCase::UpperCase))
        .field(text("PanelPhone2", "PanelPhoneNumberLine2", "Panel p&hone 2:", 24)
                   .chars(phones, PageField::LetterCase::UpperCase))
        .column()
        .section(s("Contact"))
        .field(text("ContactLastName", "ContactsLastName", "&Last name:", 25))
        .field(text("ContactFirstName", "ContactsFirstName", "Fi&rst name:", 25))
        .field(text("ContactPhone", "ContactsPhoneNumber", "&Phone:", 24))
        .field(text("ContactPager", "ContactsPagerNumber", "Pa&ger:", 24))
        .field(text("ContactFax", "ContactsFaxNumber", "FA&X:", 24))
        .section(s("Other"))
        .field(text("UserField1", "UserField1", "&User field 1:", 25))
        .field(text("UserField2", "UserField2", "User fi&eld 2:", 25))
        .field(PageField::customer(s("Notes"), s("Notes")).label(s("N&otes:")).placed(notes));
    // Carried through unchanged, never shown.
    addFields({ PageField::customer(s("PanelRevision"), s("PanelRevision"))
                    .as(PageField::Kind::Text)
                    .label(s("Panel revision:")) });
    // The label is a separate widget, so hiding the control alone would leave "Panel revision:"
    // standing on the page.
    fieldControl(s("PanelRevision"))->hide();
    if (const PageField *revision = field(s("PanelRevision")); revision && revision->labelWidget)
        revision->labelWidget->hide();
    // Shown, not typed into.
    fieldControl(s("DownloaderAccountNumber"))->setEnabled(false);

    // Differs from the layout order: the folder is shown second but bound last, and the hidden
    // panel revision comes second. Every declared field is listed, so a new one belongs here too.
    setBindingOrder({ s("DownloaderAccountNumber"), s("PanelRevision"), s("BusinessName"), s("Address1"),
        s("Address2"), s("City"), s("State"), s("Zip"), s("ContactLastName"), s("ContactFirstName"),
        s("ContactPhone"), s("ContactPager"), s("ContactFax"), s("PanelPhone1"), s("PanelPhone2"),
        s("InstallDate"), s("UserField1"), s("UserField2"), s("Notes"), s("Folder") });
}
