/*
 * Only constructs the base frame; the flag conversions are inline in the class.
 */
#include "FlagOptionFrame.h"

FlagOptionFrame::FlagOptionFrame(QWidget *parent)
    : OptionFrame(parent)
{
}
