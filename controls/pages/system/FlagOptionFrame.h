#pragma once

#include "controls/inputs/OptionFrame.h"

#include <QList>

struct GridValueItem;

// Two option buttons over a Yes/No column: option 0 for No, option 1 for
// Yes. A loaded True (-1) selects option 1, and the column is written back
// as -1, not as the option's index, so that showing the page changes no row.
class FlagOptionFrame : public OptionFrame
{
    Q_OBJECT
    Q_PROPERTY(int flagValue READ flagValue WRITE setFlagValue NOTIFY valueChanged)

public:
    FlagOptionFrame(const QString &caption, const QList<GridValueItem> &options, const QString &toolTip,
        QWidget *parent = nullptr);

    int flagValue() const { return value() != 0 ? -1 : 0; }
    void setFlagValue(int stored) { setValue(stored != 0 ? 1 : 0); }
};
