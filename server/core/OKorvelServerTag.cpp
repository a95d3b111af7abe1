/*
 * Gives each kind of tag its type, first value, default and reaction to a client's write. A tag
 * comes from create() or is filled by load(); while its quality is uncertain, applyDefaultLocked()
 * can still give it a default. A client's write ends in onClientWrite(), which for two kinds goes
 * on to the document. That method takes TagValueLock in short stretches and calls the document
 * between them, with the lock released.
 */
#include "OKorvelServerTag.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CDoc.h"
#include "TagValueLock.h"
#include "platform/opc/OpcVariant.h"

using namespace Opc;

OKorvelServerTag::OKorvelServerTag(Kind kind, const QString &name, quint16 canonicalType)
    : OTag(name, canonicalType)
    , m_kind(kind)
{
}

// Kinds without a case of their own, such as PortSettings and Status, are strings.
quint16 OKorvelServerTag::canonicalTypeOf(Kind kind)
{
    switch (kind) {
    case LoadProgress:
    case ServerId:
    case HangUpRedial:
        return VT_I2;
    case AbortJob:
        return VT_BOOL;
    default:
        return VT_BSTR;
    }
}

const QList<OKorvelServerTag::Kind> &OKorvelServerTag::portItemKinds()
{
    static const QList<Kind> kinds { AccountNumber, CallDirection, LoadProgress, Status, Redial, AbortJob,
        HangUpRedial };
    return kinds;
}

QString OKorvelServerTag::portItemName(Kind kind)
{
    switch (kind) {
    case AccountNumber:
        return QStringLiteral("Account_Number");
    case CallDirection:
        return QStringLiteral("Call_Direction");
    case LoadProgress:
        return QStringLiteral("Load_Progress");
    case Status:
        return QStringLiteral("Status");
    case Redial:
        return QStringLiteral("Redial");
    case AbortJob:
        return QStringLiteral("Abort_Job");
    case HangUpRedial:
        return QStringLiteral("HangUp_Redial");
    default:
        return {};
    }
}

std::shared_ptr<OKorvelServerTag> OKorvelServerTag::create(Kind kind, const QString &name)
{
    auto tag = std::make_shared<OKorvelServerTag>(kind, name, canonicalTypeOf(kind));
    QVariant first = OpcVariant::emptyValue(tag->canonicalType());
    if (kind == Status)
        first = QStringLiteral("Off Line");
    else if (kind == HangUpRedial)
        first = QVariant::fromValue<qint16>(2);
    // No lock is needed here, as no other thread can know the new tag yet.
    tag->m_value = first;
    // Uncertain quality leaves the device's two tags open for applyDefaultLocked(); the port items
    // start good, so it passes them over and HangUpRedial keeps its 2.
    tag->m_quality = (kind == PortSettings || kind == ServerId) ? QualityUncertain : QualityGood;
    return tag;
}

bool OKorvelServerTag::isWritable() const
{
    return m_kind == PortSettings || m_kind == ServerId || m_kind == AbortJob || m_kind == HangUpRedial;
}

quint32 OKorvelServerTag::accessRights() const
{
    return isWritable() ? (Readable | Writeable) : Readable;
}

void OKorvelServerTag::applyDefaultLocked()
{
    // Good quality marks a value that must stay, so a second call changes nothing. Tags read from
    // an archive are uncertain again, which is how port items come to this switch as well.
    if (m_quality != QualityUncertain)
        return;
    m_quality = QualityGood;
    // The result matters for HangUpRedial, which can keep its converted value; the other named
    // kinds replace it below.
    m_value = OpcVariant::changeType(m_value, m_canonicalType);
    switch (m_kind) {
    case LoadProgress:
        m_value = QVariant::fromValue<qint16>(0);
        break;
    case AbortJob:
        m_value = false;
        break;
    case Status:
        m_value = QStringLiteral("Off Line");
        break;
    case ServerId:
        // CDoc holds the number, so the default is whatever it is at this moment.
        m_value = QVariant::fromValue<qint16>(CDoc::serverId());
        break;
    case PortSettings:
    case AccountNumber:
    case CallDirection:
    case Redial:
        m_value = QString(QLatin1String(""));
        break;
    case HangUpRedial:
        // A valid value stays, for instance the 0 or 2 already there; only an invalid one becomes
        // the empty value of the type.
        if (!m_value.isValid())
            m_value = OpcVariant::emptyValue(m_canonicalType);
        break;
    }
    m_timeStamp = QDateTime::currentDateTimeUtc();
}

void OKorvelServerTag::applyDefaults(const QList<std::shared_ptr<OKorvelServerTag>> &tags)
{
    // One lock spans the whole list, so a reader that holds TagValueLock sees either no default of
    // this call or all of them.
    TagValueLock lock;
    for (const auto &tag : tags)
        tag->applyDefaultLocked();
}

bool OKorvelServerTag::onClientWrite()
{
    QVariant written;
    {
        TagValueLock lock;
        m_value = OpcVariant::changeType(m_value, m_canonicalType);
        if (OpcVariant::varType(m_value) == VT_R8)
            m_value = OpcVariant::changeType(m_value, VT_R4);
        m_quality = QualityGood;
        // Copied under the lock, so that ServerId below uses the value converted here even when
        // another write follows at once.
        written = m_value;
    }
    CDoc *doc = CDoc::instance();
    switch (m_kind) {
    case PortSettings: {
        // Without a document the write is refused. The time stamp is set either way.
        const bool ok = doc && doc->onPortSettingsWrite(this);
        TagValueLock lock;
        m_timeStamp = QDateTime::currentDateTimeUtc();
        return ok;
    }
    case ServerId: {
        CDoc::setServerId(qint16(written.toInt()));
        {
            TagValueLock lock;
            m_timeStamp = QDateTime::currentDateTimeUtc();
        }
        // The new number is already set; without a document only the saving is left out, and the
        // write still counts as accepted.
        if (doc)
            doc->saveConfiguration();
        return true;
    }
    case AbortJob:
    // Storing the value is all this method does for these two kinds; the document is not called.
    case HangUpRedial: {
        TagValueLock lock;
        m_timeStamp = QDateTime::currentDateTimeUtc();
        return true;
    }
    default:
        return false;
    }
}

void OKorvelServerTag::serialize(ArchiveWriter &archive) const
{
    archive.writeWord(quint16(m_kind));
    // These three words are carried along without being interpreted: a new tag writes 0, 0 and 1,
    // a loaded one writes back what it read.
    for (quint16 v : m_values)
        archive.writeWord(v);
    serializeTag(archive);
}

void OKorvelServerTag::load(ArchiveReader &archive)
{
    // A number without an enumerator, such as 6, is kept. Such a tag is not writable, and
    // onClientWrite() returns false for it.
    m_kind = Kind(archive.readWord());
    for (quint16 &v : m_values)
        v = archive.readWord();
    loadTag(archive);
    if (m_kind == LoadProgress) {
        // Progress is a 16-bit integer whatever an older file says.
        m_canonicalType = VT_I2;
        // loadTag() built the empty value for the type in the file, so it is built again for the
        // new type. The quality stays uncertain.
        m_value = OpcVariant::emptyValue(VT_I2);
    }
}
