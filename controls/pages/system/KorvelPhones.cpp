/*
 * Builds the phone page: system dialling options above a line, and below it one grid for reporting
 * and downloading phones and one for pagers. The grids share column helpers and a tip builder,
 * which computes a menu code from the row's slot and the column's item. The constructor makes all
 * controls while the two row models are still without records; dataSourceChanged later hands them
 * their record sets, keeps the system record set for the advanced dialog and reads the panel
 * revision. That revision decides, in showPagerId, which of two pager id controls is visible.
 */
#include "KorvelPhones.h"

#include "EmptyEntryFill.h"
#include "PagerIdNumber.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/CheckedTextBox.h"
#include "controls/pages/PageRowModel.h"
#include "frmAdvancedPhoneOptions.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPhones);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

PageField accountNumber(const char *property, const char *label, const char *tip)
{
    // The name serves as both property and column, so the two must stay equal. Typed hexadecimal
    // digits are turned to upper case, and the entry is padded to the full eight characters.
    return PageField::system(property, property, label, tip)
        .chars(s("0-9A-F"), PageField::LetterCase::UpperCase)
        .length(8)
        .pad(8);
}

// The panel keeps four characters of a dial prefix: the box takes no more,
// so that nothing typed is cut off later or refused by the database.
PageField dialPrefix(const char *property, const char *column, const char *label, const char *tip)
{
    return PageField::system(property, column, label, tip)
        .chars(s("0-9*#DW"), PageField::LetterCase::UpperCase)
        .length(4);
}

// Both grids name this one table in their columns; what sets phones and pagers apart is the record
// set each model receives in dataSourceChanged.
const QString Phone = QStringLiteral("tblPhone");

PageField numToDial()
{
    // Used by both grids, so a change to the allowed signs or to the 24 characters applies to
    // phones and pagers alike.
    return PageField::grid(Phone, s("Digits"))
        .label(s("Num to dial"))
        .chars(s("0-9*#DW"), PageField::LetterCase::UpperCase)
        .length(24);
}

QString typeText(const QVariant &type)
{
    // A null type converts to 0 and so reads as a reporting device; each value other than 0 and 1
    // reads as a pager.
    switch (type.toInt()) {
    case 0:
        return s("Reporting Device");
    case 1:
        return s("Down Loader");
    default:
        return s("Pager");
    }
}

// Item numbers of the slot items, by data field.
int itemOf(const QString &field)
{
    // The keys are in lower case because the lookup lowers the field name first. Two fields share
    // item 5, which causes no clash: one is a column of the phone grid only, the other of the
    // pager grid only.
    static const QHash<QString, int> items {
        { QStringLiteral("enabled"), 1 },
        { QStringLiteral("digits"), 2 },
        { QStringLiteral("numberofattempts"), 3 },
        { QStringLiteral("format"), 4 },
        { QStringLiteral("specialpanicreport"), 5 },
        { QStringLiteral("characterformat"), 5 },
        { QStringLiteral("systemreports2pager"), 6 },
        { QStringLiteral("pagerpinnumber"), 15 },
        { QStringLiteral("maxmessagelength"), 16 },
    };
    const QString key = field.toLower();
    // The digit stands right after the nine letters of "partition", at index 9:
    // Partition3Reports2Pager gives 6 + 3 = 9. Partitions 1 to 8 thus fill items 7 to 14, between
    // the system reports at 6 and the pin number at 15.
    if (key.startsWith(QLatin1String("partition")) && key.endsWith(QLatin1String("reports2pager")))
        return 6 + key.mid(9, 1).toInt();
    // 0 marks a column without an item, such as ID, Type or Notes, and makes withTips show the
    // cell's text instead of a code.
    return items.value(key, 0);
}

// The slot block of a row: reporting phones 19.., downloading phones 23..,
// pagers 25..; 0 for a phone of another type.
int blockOf(const PageRowModel *model, bool pagers, int row)
{
    const int id = model->rowValue(row, s("ID")).toInt();
    // Pagers are numbered by their ID alone and their type is not looked at: ID 1 gives block 25.
    if (pagers)
        return 24 + id;
    // For phones the same ID leads to different blocks by type: ID 1 is block 19 as a reporting
    // phone and block 23 as a downloading one.
    switch (model->rowValue(row, s("Type")).toInt()) {
    case 0:
        return 18 + id;
    case 1:
        return 22 + id;
    default:
        return 0;
    }
}

// Every cell's tip: the menu code of its item ("21002"), or " text " for a
// column without an item.
QList<PageField> withTips(QList<PageField> columns, const PageRowModel *model, bool pagers)
{
    // The list was passed by value, so the tips are added to this copy, which is then returned;
    // the reference in the loop is needed for the change to reach it.
    for (PageField &column : columns) {
        const QString field = column.column;
        const int item = itemOf(field);
        // Field and item are captured by value, since the column list does not outlive the
        // constructor. The model is held as a pointer and read when a tip is wanted, so the tip
        // follows the row's present type and ID.
        column.tipInRow([model, pagers, field, item](int row) {
            // The code is two digits of block and three of item, both filled with zeros: the
            // reporting phone with ID 3 has block 21, and its Digits column, item 2, gives
            // "21002". For a pager with ID 1, MaxMessageLength gives "25016".
            if (item > 0)
                return s("%1%2")
                    .arg(blockOf(model, pagers, row), 2, 10, QLatin1Char('0'))
                    .arg(item, 3, 10, QLatin1Char('0'));
            const QVariant stored = model->rowValue(row, field);
            // The type is stored as a number, so its tip uses the same words as the grid cell;
            // other columns show the stored value as it is.
            const QString text = field.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0
                ? typeText(stored)
                : stored.toString();
            return QLatin1Char(' ') + text + QLatin1Char(' ');
        });
    }
    return columns;
}

// The pager's maximum message length: digits only (anything else is taken
// back without a word); an empty text counts as 0, a number above 255 is 255.
std::optional<QVariant> messageLength(int, const QVariant &edited, QString *)
{
    const QString text = edited.toString();
    // The comparison admits only the plain digits 0 to 9, so a sign, a space or a digit of another
    // script refuses the entry. An empty text passes the loop and ends as 0.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    QString digits = text;
    // Leading zeros must go before the length is judged, or "0007" would count as a four-digit
    // number and become 255 instead of 7.
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // More than three digits without a leading zero is at least 1000, so it becomes 255 without
    // being converted; a very long entry would fail to convert and give 0. With three digits or
    // fewer the bound does the work: "300" gives 255 and "42" stays 42.
    return QVariant(digits.size() > 3 ? 255 : qBound(0, digits.toInt(), 255));
}

QList<GridValueItem> numbers(int from, int to)
{
    // Both ends are included: numbers(5, 10) offers six entries. If from is greater than to, the
    // list is empty.
    QList<GridValueItem> list;
    for (int n = from; n <= to; ++n)
        list << GridValueItem { n, QString::number(n) };
    return list;
}
} // namespace

KorvelPhones::KorvelPhones(QWidget *parent)
    : ProgrammingPage(parent)
    , m_phones(new RecordSetGridView(this))
    , m_pagers(new RecordSetGridView(this))
    , m_phoneModel(new PageRowModel(this))
    , m_pagerModel(new PageRowModel(this))
    , m_advanced(new QToolButton(this))
    , m_pagerNumber(new PagerIdNumber(this))
{
    m_pagerNumber->setObjectName(s("ntrSystemPagerID"));
    m_pagerNumber->setToolTips(s("17058"));
    setValidation({ s("Phone") });
    auto *layout = new QVBoxLayout(this);

    auto *options = new QHBoxLayout;
    layout->addLayout(options);
    // The pager id is declared twice on the same column, as a number from 0 to 255 and as a
    // five-digit text. The rules boundIn(0, 5) and boundIn(6) split the two by revision at the
    // same point as showPagerId, so these limits must be changed together. The number form uses a
    // control made beforehand, which is why m_pagerNumber is created in the initializer list.
    declare(options)
        .section(s("System account numbers"))
        .field(accountNumber("SystemAccountNumber1", "System account number &1:", "17102"))
        .field(accountNumber("SystemAccountNumber2", "System account number &2:", "17103"))
        .field(PageField::system("SystemPagerID", "PagerId", "System pager ID:", "17058")
                   .as(PageField::Kind::Number)
                   .range(0, 255)
                   .placed(m_pagerNumber)
                   .bindAs("pagerId")
                   .rule(PageRule::boundIn(0, 5)))
        .field(PageField::system("SystemPagerIDText", "PagerId", "System pager ID:", "17058")
                   .chars(s("0-9"))
                   .length(5)
                   .pad(5)
                   .rule(PageRule::boundIn(6)))
        .column()
        .section(s("Dialing"))
        .field(dialPrefix("Line1Prefix", "Line1DialPrefix", "Line 1 dial &prefix:", "17105"))
        .field(dialPrefix("Line2Prefix", "Line2DialPrefix", "Line 2 dial p&refix:", "17106"))
        .field(PageField::system("NoPhone", "PhoneAttached", "No phone line &attached", "17069"))
        .field(PageField::system("PhoneTestInterval", "PhoneTestFrequency", "Phone &test interval:", "17034")
                   .range(0, 255)
                   .ul864Forbidden())
        .field(PageField::system("FailToCommunicateDialCount", "FTCAttempts",
            "Number of dial attempts before reporting failure to RF &buddy", "17101")
                   .range(0, 11))
        .column()
        .section(s("Enable DTMF dialing"))
        .field(PageField::system("DTMFLine1", "Line1DtmfEnabled", "Line 1", "17094"))
        .field(PageField::system("DTMFLine2", "Line2DtmfEnabled", "Line 2", "17095"));
    m_advanced->setObjectName(s("btnPhoneAdvanced"));
    m_advanced->setText(s("Ad&vanced..."));
    m_advanced->setToolTip(s("Advanced phone options"));
    connect(m_advanced, &QAbstractButton::clicked, this, &KorvelPhones::editAdvancedOptions);
    // The button joins the row after the declared columns and so stands to their right, held at
    // the top.
    options->addWidget(m_advanced, 0, Qt::AlignTop);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(
        new QLabel(s("* Options above the line are transferred with System information."), this));

    // Leaving an account number or the pager id empty stores the zero id.
    EmptyEntryFill::install(
        qobject_cast<CheckedTextBox *>(fieldControl(s("SystemAccountNumber1"))), s("00000000"));
    EmptyEntryFill::install(
        qobject_cast<CheckedTextBox *>(fieldControl(s("SystemAccountNumber2"))), s("00000000"));
    // The zero text has the length of its field: five characters here, eight for the account
    // numbers. As with those, the field must be declared before its control can be looked up.
    EmptyEntryFill::install(qobject_cast<CheckedTextBox *>(fieldControl(s("SystemPagerIDText"))), s("00000"));

    auto *phonesCaption = new QLabel(s("Downloading/Reporting P&hones"), this);
    phonesCaption->setBuddy(m_phones);
    layout->addWidget(phonesCaption);
    m_phones->setObjectName(s("grdPhones"));
    m_phones->setRecordSetModel(m_phoneModel);
    // The column list passes through withTips on its way to the grid, with false for phones, so
    // that blockOf chooses the block by the row's type.
    addGrid(m_phones,
        withTips(
            {
                PageField::grid(Phone, s("ID")).label(s("#")).locked().width(40),
                PageField::grid(Phone, s("Type"))
                    .label(s("Type"))
                    .values({ { 0, typeText(0) }, { 1, typeText(1) } })
                    // A type the grid does not know is shown as a pager.
                    .itemsInRow([this](int row) {
                        // The items are built anew for the row asked about, because the third
                        // entry depends on that row's own value.
                        const QVariant type = m_phoneModel->rowValue(row, s("Type"));
                        QList<GridValueItem> items { { 0, typeText(0) }, { 1, typeText(1) } };
                        // The extra entry carries the stored value itself, so a row of type 2
                        // finds an entry with value 2 and shows "Pager". The column is locked, so
                        // the entry serves display only.
                        if (type.toInt() != 0 && type.toInt() != 1)
                            items << GridValueItem { type, typeText(type) };
                        return items;
                    })
                    .locked()
                    .width(120),
                numToDial(),
                PageField::grid(Phone, s("Enabled")).label(s("Enabled")),
                PageField::grid(Phone, s("Format"))
                    .label(s("Comm format"))
                    .values({ { 0, s("Contact ID") } }),
                PageField::grid(Phone, s("NumberOfAttempts"))
                    .label(s("Number of attempts"))
                    .values(numbers(5, 10))
                    .width(130),
                PageField::grid(Phone, s("SpecialPanicReport"))
                    .label(s("Report panic special"))
                    .as(PageField::Kind::CheckBox)
                    .width(140),
                PageField::grid(Phone, s("Notes")).label(s("Notes")).length(100),
            },
            m_phoneModel, false));
    m_phones->setFrozenColumnCount(2);
    layout->addWidget(m_phones, 1);

    auto *pagersCaption = new QLabel(s("System Pa&gers"), this);
    pagersCaption->setBuddy(m_pagers);
    layout->addWidget(pagersCaption);
    m_pagers->setObjectName(s("grdPagers"));
    m_pagers->setRecordSetModel(m_pagerModel);
    // The columns are collected in a list first because the eight partition columns come from a
    // loop and must stand between the system reports and the pin number.
    QList<PageField> pagerColumns {
        PageField::grid(Phone, s("ID")).label(s("#")).locked().width(40),
        numToDial(),
        PageField::grid(Phone, s("Enabled")).label(s("Enabled")),
        PageField::grid(Phone, s("Format"))
            .label(s("Comm format"))
            .values({ { 1, s("TAP at 1200bps ") }, { 0, s("TAP at 300bps") } }),
        PageField::grid(Phone, s("CharacterFormat"))
            .label(s("Character format"))
            .values({ { 0, s("8/N/1") }, { 1, s("7/E/1") } })
            .width(120),
        PageField::grid(Phone, s("SystemReports2Pager")).label(s("System")),
    };
    // A partition the account does not have can be neither set nor cleared.
    for (int n = 1; n <= 8; ++n)
        pagerColumns << PageField::grid(Phone, s("Partition%1Reports2Pager").arg(n))
                            .label(s("P %1").arg(n))
                            .width(45)
                            .lockedWhen([this, n](int) { return n > partitionMax(); }, lockedColor());
    // The lock above compares the column's number with partitionMax(): with a limit of 6, the
    // columns P 7 and P 8 are locked. The message length further down is checked by messageLength,
    // which refuses by returning no value and gives no text for it.
    pagerColumns << PageField::grid(Phone, s("PagerPinNumber")).label(s("Pin #")).chars(s("0-9")).length(15)
                 << PageField::grid(Phone, s("NumberOfAttempts"))
                        .label(s("Number of attempts"))
                        .values(numbers(3, 10))
                        .width(130)
                 << PageField::grid(Phone, s("MaxMessageLength"))
                        .label(s("Max message length"))
                        .as(PageField::Kind::Text)
                        .checkedInRow(messageLength)
                        .refusalCancels()
                        .width(140)
                 << PageField::grid(Phone, s("Notes")).label(s("Notes")).length(100);
    // Here withTips gets true, so blockOf counts all rows as pagers and does not read their type.
    addGrid(m_pagers, withTips(pagerColumns, m_pagerModel, true));
    // One column stays in view when scrolling, the number; the phone grid freezes two, the number
    // and the type.
    m_pagers->setFrozenColumnCount(1);
    layout->addWidget(m_pagers, 1);

    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
    // The names cover the options above the line and the system flag bound just before. The grids
    // are not listed, since they get their rows through their models.
    setBindingOrder({ s("DTMFLine1"), s("DTMFLine2"), s("PhoneTestInterval"), s("SystemAccountNumber1"),
        s("SystemAccountNumber2"), s("FailToCommunicateDialCount"), s("Line1Prefix"), s("Line2Prefix"),
        s("NoPhone"), s("NonUL864"), s("SystemPagerID"), s("SystemPagerIDText") });
    // Both pager id controls exist by now; without this call both would stand side by side until
    // the data source or a show event set them.
    showPagerId();
}

KorvelPhones::~KorvelPhones() = default;

QColor KorvelPhones::lockedColor()
{
    // The pager grid passes this colour along with the partition lock, so it marks the cells of
    // partitions above the limit.
    return QColor(0, 255, 255);
}

void KorvelPhones::limitsChanged()
{
    // The partition locks are read as the cells are painted: the pagers are painted again.
    m_pagerModel->rowRulesChanged();
}

void KorvelPhones::dataSourceChanged()
{
    // A missing source and one of another type both give null here, and the lines below then clear
    // the models and the system record set.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_phoneModel->setRecordSet(source ? source->Phone() : nullptr);
    m_pagerModel->setRecordSet(source ? source->PhonePager() : nullptr);
    m_system = source ? source->System() : nullptr;
    // The revision is cut to one byte, so it is held as 0 to 255. Without a source it is 0, which
    // selects the number form of the pager id.
    m_revision = source ? int(quint8(source->Customer()->value(s("PanelRevision")).toInt())) : 0;
    // Must follow the assignment of m_revision, on which the choice of control depends.
    showPagerId();
}

void KorvelPhones::showEvent(QShowEvent *event)
{
    // The choice is made again each time the page is shown, before the base class handles the
    // event.
    showPagerId();
    ProgrammingPage::showEvent(event);
}

void KorvelPhones::showPagerId()
{
    // One of the two stands in the pager id's place, by the customer's revision.
    const bool text = m_revision > 5;
    for (const char *property : { "SystemPagerID", "SystemPagerIDText" }) {
        const PageField *f = field(s(property));
        // True when the control's kind matches the revision. With revision 6 the text box gives
        // true == true and is shown, while the number control gives false == true and is hidden;
        // with revision 5 it is the other way round, so exactly one is visible.
        const bool shown = (qstrcmp(property, "SystemPagerIDText") == 0) == text;
        f->control->setVisible(shown);
        // A field may have no label widget, while its control is taken to exist.
        if (f->labelWidget)
            f->labelWidget->setVisible(shown);
    }
}

void KorvelPhones::editAdvancedOptions()
{
    // Hands over the system record set kept by dataSourceChanged, which is null as long as there
    // is no data source.
    frmAdvancedPhoneOptions::editSystemRow(this, m_system);
}
