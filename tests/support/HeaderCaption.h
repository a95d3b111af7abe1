#pragma once

#include <QAbstractItemModel>
#include <QString>

// The column whose header reads caption, as the operator finds it; -1 when
// none does.
inline int columnOfCaption(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}
