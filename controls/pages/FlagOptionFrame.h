#pragma once

#include "controls/inputs/OptionFrame.h"

// The option group of a Yes/No column: option 0 for No, option 1 for Yes.
// Any stored value but 0 selects Yes, and Yes is written back as the
// column's true (-1), not as the option's index, so that showing a page
// changes no row. A page declares it as options() over a Yes/No column;
// flagValue is what the page binds.
class FlagOptionFrame : public OptionFrame
{
    Q_OBJECT
    Q_PROPERTY(int flagValue READ flagValue WRITE setFlagValue NOTIFY valueChanged USER true)

public:
    explicit FlagOptionFrame(QWidget *parent = nullptr);

    int flagValue() const { return value() != 0 ? -1 : 0; }
    void setFlagValue(int stored) { setValue(stored != 0 ? 1 : 0); }
};
