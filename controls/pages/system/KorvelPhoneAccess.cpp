/*
 * Builds the telephone access page from system fields in two frames, one for local and one for
 * remote access. Each frame is governed by a check box that stands outside it, and the constructor
 * connects those boxes, and the ring count box, to the three follow methods. Those methods read
 * the current value back from the page, enable or disable a frame, and show a note when remote
 * access or the ring count goes from on to off. Two flags remember the last seen state for that
 * comparison. Counts that read as a sentence are made first with addFields and placed afterwards.
 */
#include "KorvelPhoneAccess.h"

#include "controls/inputs/CheckedTextBox.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

KORVEL_REGISTER_CLASS(KorvelPhoneAccess);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

PageField toneSequence(const char *property, const char *column, const char *label, const char *tip)
{
    // The limit to four characters and the set of allowed signs are given here once for both tone
    // sequences.
    return PageField::system(property, column, label, tip).chars(s("0-9*#")).length(4);
}

// A count between its two captions: "Answer phone after" [n] "rings".
QWidget *countRow(ProgrammingPage *page, const PageField &field, const QString &after)
{
    // The layout takes over the label and the control of the field, so both become children of
    // this row and are shown, moved and disabled together with it.
    auto *row = new QWidget(page);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The field must already have been made with addFields: the result is used at once without a
    // test, and the lookup goes by property name, not by the field passed in, which serves only to
    // carry the name.
    const PageField *made = page->field(field.property);
    layout->addWidget(made->labelWidget);
    layout->addWidget(made->control);
    layout->addWidget(new QLabel(after, row));
    layout->addStretch();
    return row;
}
} // namespace

KorvelPhoneAccess::KorvelPhoneAccess(QWidget *parent)
    : ProgrammingPage(parent)
{
    Validation steps;
    steps.title = s("Phone Access");
    // This page changes two of the validation settings, the title and this flag; the others keep
    // the defaults of Validation.
    steps.runEventsAgain = false;
    setValidation(steps);

    PageBuilder page = declare();
    // LocalPhone is declared before the section is opened, so it stays outside the frame it
    // controls. Inside, it would be disabled with the frame and could not be ticked again.
    page.field(PageField::system("LocalPhone", "LocalPhoneAccessEnabled",
                   "Enable &local phone access in partition 1", "17085"))
        .section(s("Local phone options"))
        .field(toneSequence(
            "LocalPhoneConnectSequence", "LocalPhoneLineSeizeSeq", "Local phone connect se&quence:", "17056"))
        .field(toneSequence("LocalPhoneOverrideSequence", "PhoneDeviceOverRideSeq",
            "Phone device o&verride sequence:", "17057"))
        .field(PageField::system("MaxLocalPhonePanicDelay", "LocalPhonePanicTime",
            "&Max delay between phone panic sequence:", "17030")
                   .range(1, 5))
        .field(PageField::system(
            "LocalPhoneConnectTime", "LocalPhoneConnectTime", "Local phone co&nnect time:", "17028")
                   .range(0, 255))
        .field(PageField::system(
            "LocalPhoneAnswerTime", "LocalPhoneAnswerTime", "Local phone ans&wer time:", "17029")
                   .range(0, 255))
        .field(PageField::system("HangupTime", "HangupTime", "On-hoo&k hang up time:", "17027").range(2, 10))
        .field(PageField::system(
            "LocalPhonePoliceAlarm", "PhonePolicePanicEnabled", "Enable local phone &police alarm", "17080"))
        .field(PageField::system(
            "LocalPhoneAuxAlarm", "PhoneAuxPanicEnabled", "Enable local phone au&x alarm", "17081"))
        .field(PageField::system(
            "LocalPhoneFireAlarm", "PhoneFirePanicEnabled", "Enable local phone &fire alarm", "17082"));
    // currentSection gives the frame opened last, so this must be read before column() or another
    // section() moves the builder on.
    m_local = page.currentSection();

    page.column()
        .field(PageField::system(
            "RemotePhone", "RemotePhoneAccessEnabled", "Enable &remote phone access", "17086"))
        .section(s("Remote phone options"))
        .field(PageField::system("RemotePhoneRingCount", "RemotePhoneRingCountEnabled",
            "Enable remote phone r&ing count", "17087"));
    // Taken as soon as the section holds its first field, because the group box made further down
    // needs this frame as its parent. The fields and widgets added after this, up to the next
    // column(), still belong to the remote section.
    m_remote = page.currentSection();
    const PageField answer
        = PageField::system("RemotePhoneRingCountAnswer", "RingCountPickUp", "&Answer phone after", "17052")
              .range(1, 12);
    // Makes the control without placing it in the section; countRow on the next line finds it by
    // name and puts it between its captions. The two steps cannot be swapped.
    addFields({ answer });
    page.widget(countRow(this, answer, s("rings")))
        .field(PageField::system("RemotePhoneTollSaver", "TollSaverEnabled", "Enable &toll saver", "17090"))
        .field(PageField::system("RingHangRing", "RemotePhoneRingPauseRingEnabled",
            "Enable remote phone rin&g-pause-ring", "17088"));
    // A frame within the remote frame: as its child it is disabled with it, without any code in
    // followRemote.
    m_ringPauseRing = new QGroupBox(s("Time between ring-pause-ring"), m_remote);
    auto *times = new QFormLayout(m_ringPauseRing);
    const PageField cancel = PageField::system(
        "RingHangRingCancelCount", "RingPauseRingRingCount", "&Cancel ring-pause-ring after", "17053")
                                 .range(2, 10);
    // Three fields are made together but placed in two places: the two times go into the form
    // below, while the cancel count gets its own row through countRow, outside this inner frame.
    addFields({ PageField::system("RingHangRingTimeMin", "MinRingPauseRingSilentTime", "Min:", "17025")
                    .range(6, 20),
        PageField::system("RingHangRingTimeMax", "MaxRingPauseRingSilentTime", "Max:", "17026").range(7, 60),
        cancel });
    // Only the two times are named here. The cancel count was made in the same call but must stay
    // out of the form, since countRow places it.
    addToForm(times, { s("RingHangRingTimeMin"), s("RingHangRingTimeMax") });
    page.widget(m_ringPauseRing)
        .widget(countRow(this, cancel, s("rings")))
        .field(PageField::system(
            "RemotePhoneOverride", "RemotePhoneOverRideEnabled", "Enable remote phone &override", "17089"))
        .field(PageField::system(
            "RemotePhoneSensorTest", "AllowRemotePhoneSensorTest", "Allow remote phone &zone test", "17098"))
        .column()
        .widget(new QLabel(s("* All options transferred with SYSTEM information"), this));

    // The boxes read so until the binding loads the row.
    setFieldValue(s("LocalPhoneConnectSequence"), s("#*"));
    // This and the line above run before the binding order is set, and so give only starting texts
    // that a loaded row replaces.
    setFieldValue(s("LocalPhoneOverrideSequence"), s("**##"));

    // The cast needs this field to have been built as a TFCheckbox; with a null sender the
    // connection would not be made and the frame would no longer follow its box. The same holds
    // for the two connections below.
    connect(qobject_cast<TFCheckbox *>(fieldControl(s("LocalPhone"))), &TFCheckbox::valueChanged, this,
        &KorvelPhoneAccess::followLocal);
    connect(qobject_cast<TFCheckbox *>(fieldControl(s("RemotePhone"))), &TFCheckbox::valueChanged, this,
        &KorvelPhoneAccess::followRemote);
    // The ring count box governs no frame: its handler only decides whether to show a note, and
    // the answer count stays editable.
    connect(qobject_cast<TFCheckbox *>(fieldControl(s("RemotePhoneRingCount"))), &TFCheckbox::valueChanged,
        this, &KorvelPhoneAccess::followRingCount);

    // The two access boxes are bound first, ahead of the fields in their frames. The rest does not
    // follow the order on screen.
    setBindingOrder(
        { s("LocalPhone"), s("RemotePhone"), s("LocalPhoneConnectTime"), s("LocalPhoneConnectSequence"),
            s("LocalPhoneOverrideSequence"), s("LocalPhonePoliceAlarm"), s("LocalPhoneAuxAlarm"),
            s("MaxLocalPhonePanicDelay"), s("LocalPhoneFireAlarm"), s("RemotePhoneOverride"),
            s("RemotePhoneRingCount"), s("RemotePhoneTollSaver"), s("RemotePhoneRingCountAnswer"),
            s("RemotePhoneSensorTest"), s("RingHangRingCancelCount"), s("RingHangRing"),
            s("RingHangRingTimeMin"), s("RingHangRingTimeMax"), s("LocalPhoneAnswerTime"), s("HangupTime") });
}

QString KorvelPhoneAccess::remoteAccessNote()
{
    return s("Disabling Remote Phone Access will prevent the panel from recieving future downloader calls.");
}

QString KorvelPhoneAccess::ringCountNote()
{
    return s(
        "Disabling Remote Phone Ring Count will prevent the panel from recieving future downloader calls.");
}

void KorvelPhoneAccess::followLocal()
{
    // A disabled frame keeps its values in the row.
    m_local->setEnabled(fieldValue(s("LocalPhone")).toBool());
}

void KorvelPhoneAccess::followRemote()
{
    // The value is read from the page, as the slot takes no argument from the signal.
    const bool on = fieldValue(s("RemotePhone")).toBool();
    m_remote->setEnabled(on);
    // Only a change from on to off counts. The flag starts as false, so a box that is clear from
    // the beginning gives no note, while true followed by false gives one.
    const bool takenAway = m_remoteOn && !on;
    // The new state is kept before the note opens, so that a change arriving while it is open is
    // compared with the present state and not with the old one.
    m_remoteOn = on;
    if (takenAway)
        MessageBoxService::instance()->messageBox(remoteAccessNote(), MessageBoxService::OkOnly, s("Note"));
}

void KorvelPhoneAccess::followRingCount()
{
    const bool on = fieldValue(s("RemotePhoneRingCount")).toBool();
    // Works as in followRemote, but with a flag of its own, so that the two notes are decided
    // independently of each other.
    const bool takenAway = m_ringCountOn && !on;
    m_ringCountOn = on;
    if (takenAway)
        MessageBoxService::instance()->messageBox(ringCountNote(), MessageBoxService::OkOnly, s("Note"));
}
