#include "PageField.h"

namespace {
PageField make(PageField::Kind kind, const QString &property, const QString &member, const QString &column,
               const QString &label)
{
    PageField f;
    f.kind = kind;
    f.property = property;
    f.member = member;
    f.column = column;
    f.label = label;
    return f;
}
} // namespace

PageField PageField::checkBox(const QString &property, const QString &member, const QString &column,
                              const QString &label)
{
    return make(Kind::CheckBox, property, member, column, label);
}

PageField PageField::number(const QString &property, const QString &member, const QString &column,
                            const QString &label, int min, int max, float factor, const QString &format)
{
    PageField f = make(Kind::Number, property, member, column, label);
    f.min = min;
    f.max = max;
    f.factor = factor;
    f.format = format;
    return f;
}

PageField PageField::list(const QString &property, const QString &member, const QString &column,
                          const QString &label, const QList<GridValueItem> &items)
{
    PageField f = make(Kind::List, property, member, column, label);
    f.items = items;
    return f;
}

PageField PageField::options(const QString &property, const QString &member, const QString &column,
                             const QString &label, const QList<GridValueItem> &items)
{
    PageField f = make(Kind::Options, property, member, column, label);
    f.items = items;
    return f;
}

PageField PageField::text(const QString &property, const QString &member, const QString &column,
                          const QString &label, int maxLength)
{
    PageField f = make(Kind::Text, property, member, column, label);
    f.maxLength = maxLength;
    return f;
}

PageField PageField::date(const QString &property, const QString &member, const QString &column,
                          const QString &label)
{
    return make(Kind::Date, property, member, column, label);
}

QByteArray PageField::valueProperty() const
{
    switch (kind) {
    case Kind::Text:
        return QByteArrayLiteral("text");
    case Kind::Date:
        return QByteArrayLiteral("date");
    default:
        return QByteArrayLiteral("value");
    }
}
