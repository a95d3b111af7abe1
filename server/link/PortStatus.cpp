/*
 * Writes and reads the port's status items by kind, converting a written value to the type of each
 * matching item. SetTag and ReadTag take the item group first and hold the item lock while they
 * touch values. Client requests arrive through the same items: an abort request is cleared once
 * seen, while a redial request is only read.
 */
#include "PortStatus.h"

#include "LinkLogging.h"
#include "PortContext.h"
#include "platform/opc/OpcTypes.h"
#include "server/core/OTagGroup.h"
#include "server/core/TagValueLock.h"

#include <QDateTime>
#include <chrono>

PortStatus::PortStatus(const PortContext &context)
    : m_context(context)
{
}

void PortStatus::SetTag(OKorvelServerTag::Kind kind, const QVariant &value)
{
    const std::shared_ptr<OTagGroup> group = m_context.tagGroup();
    if (!group)
        return;
    const QList<TagPtr> tags = group->tags();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A value that does not convert to a 16-bit integer changes no item.
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // For example, 40000 converts to an integer but exceeds 32,767, so a 16-bit item keeps its old
    // value, while a text item still takes "40000".
    const bool fitsShort = isNumber && number >= -32768 && number <= 32767;
    const bool recordStatus = lcStatus().isInfoEnabled() && kind == OKorvelServerTag::Status;
    bool statusChanged = false;
    qint64 statusStamp = 0;
    {
        TagValueLock lock;
        for (const TagPtr &tag : tags) {
            if (tag->kind() != kind)
                continue;
            if (recordStatus && tag->canonicalType() == Opc::VT_BSTR
                && tag->value().toString() != value.toString()) {
                // Stamped under the item lock, so that the stamps keep the
                // order of the writes.
                statusChanged = true;
                statusStamp = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
            }
            switch (tag->canonicalType()) {
            case Opc::VT_I2:
                if (!fitsShort) {
                    qCWarning(lcLink).noquote() << m_context.name() << tag->name() << "cannot hold" << value;
                    // This continues the loop over the items, not just the switch, so the refused
                    // item also keeps its time stamp.
                    continue;
                }
                tag->setValue(QVariant::fromValue<qint16>(qint16(number)));
                tag->setQuality(Opc::QualityGood);
                break;
            case Opc::VT_BSTR:
                tag->setValue(value.toString());
                tag->setQuality(Opc::QualityGood);
                break;
            case Opc::VT_BOOL:
                tag->setValue(value.toInt() != 0 || value.toBool());
                tag->setQuality(Opc::QualityGood);
                break;
            default:
                break;
            }
            tag->setTimeStamp(now);
        }
    }
    // Logged after the lock is released, so that slow log output does not hold up other users of
    // the items.
    if (statusChanged)
        qCInfo(lcStatus).noquote() << m_context.logName() + QLatin1Char('\t') + QString::number(statusStamp)
                + QLatin1Char('\t') + value.toString();
}

QVariant PortStatus::ReadTag(OKorvelServerTag::Kind kind) const
{
    const std::shared_ptr<OTagGroup> group = m_context.tagGroup();
    if (!group)
        return {};
    const QList<TagPtr> tags = group->tags();
    QVariant value;
    TagValueLock lock;
    // When several items share the kind, the last one in the group wins; without a match the
    // result is a null value.
    for (const TagPtr &tag : tags)
        if (tag->kind() == kind)
            value = tag->value();
    return value;
}

bool PortStatus::CheckAbortJob()
{
    if (!m_context.tagGroup())
        return false;
    const QVariant value = ReadTag(OKorvelServerTag::AbortJob);
    // Only a real boolean counts, so an item that is still empty or holds a text does not abort a
    // job.
    if (value.typeId() == QMetaType::Bool && value.toBool()) {
        SetTag(OKorvelServerTag::AbortJob, false);
        return true;
    }
    return false;
}

bool PortStatus::CheckHangUpRedial() const
{
    if (!m_context.tagGroup())
        return false;
    const QVariant value = ReadTag(OKorvelServerTag::HangUpRedial);
    // The type matches the qint16 that SetTag stores in a 16-bit item. The value 2 written by
    // ResetTags therefore reads as no request.
    return value.typeId() == QMetaType::Short && value.toInt() == 1;
}

void PortStatus::ResetTags()
{
    SetTag(OKorvelServerTag::AccountNumber, QString());
    SetTag(OKorvelServerTag::CallDirection, QString());
    SetTag(OKorvelServerTag::LoadProgress, 0);
    SetTag(OKorvelServerTag::Status, QStringLiteral("Off Line"));
    SetTag(OKorvelServerTag::Redial, QString());
    SetTag(OKorvelServerTag::HangUpRedial, 2);
}
