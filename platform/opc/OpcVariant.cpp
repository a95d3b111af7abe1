/*
 * Sorts QVariants into a small set of VARTYPEs and converts and compares them by that type.
 * changeType takes its source type from varType; for a numeric or Boolean target it passes the
 * value through toNumber as a double, then checks that it fits. emptyValue is changeType applied
 * to an invalid QVariant, so the two share their rules. No state is kept between calls.
 */
#include "OpcVariant.h"

#include <QMetaType>
#include <cmath>
#include <limits>

namespace OpcVariant
{

using namespace Opc;

// The match is on the exact metatype: a qint64 is not narrowed to VT_I4 but gives VT_EMPTY, just
// as an invalid QVariant does. Callers that must tell these two apart also ask isValid().
quint16 varType(const QVariant &value)
{
    if (!value.isValid())
        return VT_EMPTY;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return VT_BSTR;
    case QMetaType::Short:
        return VT_I2;
    case QMetaType::Int:
        return VT_I4;
    case QMetaType::Float:
        return VT_R4;
    case QMetaType::Double:
        return VT_R8;
    case QMetaType::Bool:
        return VT_BOOL;
    case QMetaType::UShort:
        return VT_UI2;
    case QMetaType::QDateTime:
        return VT_DATE;
    default:
        return VT_EMPTY;
    }
}

namespace
{

// A number out of a value of any supported type; texts must be numbers.
bool toNumber(const QVariant &value, double *out)
{
    // A double holds every 16-bit and 32-bit integer exactly, so one intermediate type serves all
    // the numeric targets.
    switch (varType(value)) {
    case VT_BOOL:
        *out = value.toBool() ? -1 : 0;
        return true;
    case VT_BSTR: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *out = -1;
            return true;
        }
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *out = 0;
            return true;
        }
        bool ok = false;
        *out = text.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_UI2:
        *out = value.toDouble();
        return std::isfinite(*out);
    case VT_EMPTY:
        // An invalid value counts as 0, which is where emptyValue gets its zeros and false. A
        // valid value of an unsupported type is refused.
        if (!value.isValid()) {
            *out = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

template<typename T> bool toInteger(double number, T *out)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. The range is tested after rounding, so for qint16 32767.4 fits as 32767 while 32767.5
    // becomes 32768 and is refused. The test must precede the cast, which is undefined out of
    // range, and NaN would pass it, so the number must be finite.
    const double rounded = std::nearbyint(number);
    if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
        return false;
    *out = T(rounded);
    return true;
}

} // namespace

QVariant changeType(const QVariant &value, quint16 type, bool *ok)
{
    bool done = true;
    QVariant result;
    double number = 0;
    switch (type) {
    case VT_EMPTY:
        break;
    case VT_BSTR:
        switch (varType(value)) {
        case VT_BOOL:
            result = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case VT_EMPTY:
            result = value.isValid() ? value.toString() : QString(QLatin1String(""));
            break;
        case VT_R4:
            // Six significant digits: 0.1f gives "0.1", not the longer digits of the float widened
            // to double.
            result = QString::number(value.toFloat());
            break;
        default:
            result = value.toString();
        }
        break;
    case VT_I2: {
        qint16 v = 0;
        done = toNumber(value, &number) && toInteger(number, &v);
        if (done)
            result = QVariant::fromValue<qint16>(v);
        break;
    }
    case VT_UI2: {
        quint16 v = 0;
        done = toNumber(value, &number) && toInteger(number, &v);
        if (done)
            result = QVariant::fromValue<quint16>(v);
        break;
    }
    case VT_I4: {
        qint32 v = 0;
        done = toNumber(value, &number) && toInteger(number, &v);
        if (done)
            result = QVariant::fromValue<qint32>(v);
        break;
    }
    case VT_R4:
        done = toNumber(value, &number) && std::fabs(number) <= double(std::numeric_limits<float>::max());
        if (done)
            result = QVariant::fromValue<float>(float(number));
        break;
    case VT_R8:
        done = toNumber(value, &number);
        if (done)
            result = QVariant::fromValue<double>(number);
        break;
    case VT_BOOL:
        done = toNumber(value, &number);
        // There is no rounding here, so 0.4 is true.
        if (done)
            result = QVariant::fromValue<bool>(number != 0);
        break;
    case VT_DATE:
        // Dates are only passed through; neither text nor numbers convert to one.
        done = varType(value) == VT_DATE;
        if (done)
            result = value;
        break;
    default:
        done = false;
    }
    if (ok)
        *ok = done;
    // A failure looks the same as a successful VT_EMPTY conversion; only ok tells them apart.
    return done ? result : QVariant();
}

QVariant emptyValue(quint16 type)
{
    if (type == VT_EMPTY)
        return {};
    return changeType(QVariant(), type);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // QVariant's own comparison converts between numeric types, so an int 1 would equal a double
    // 1.0 without this test.
    const quint16 type = varType(a);
    if (type != varType(b))
        return false;
    if (type == VT_EMPTY)
        return a.isValid() == b.isValid();
    return a == b;
}

QString typeName(quint16 type)
{
    switch (type) {
    case VT_EMPTY:
        return QStringLiteral("VT_EMPTY");
    case VT_I2:
        return QStringLiteral("VT_I2");
    case VT_I4:
        return QStringLiteral("VT_I4");
    case VT_R4:
        return QStringLiteral("VT_R4");
    case VT_R8:
        return QStringLiteral("VT_R8");
    case VT_DATE:
        return QStringLiteral("VT_DATE");
    case VT_BSTR:
        return QStringLiteral("VT_BSTR");
    case VT_BOOL:
        return QStringLiteral("VT_BOOL");
    case VT_UI2:
        return QStringLiteral("VT_UI2");
    default:
        return QStringLiteral("VT_%1").arg(type);
    }
}

} // namespace OpcVariant
