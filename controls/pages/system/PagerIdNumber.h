#pragma once

#include "controls/inputs/NumberTranslator.h"

#include <QVariant>
#include <optional>

// The system pager id of panels up to revision 1.5: a number 0 to 255 in a
// text column. The column keeps its text ("007") until the operator
// changes the number, so that showing the page rewrites nothing.
class PagerIdNumber : public NumberTranslator
{
    Q_OBJECT
    Q_PROPERTY(QVariant pagerId READ pagerId WRITE setPagerId NOTIFY valueChanged)

public:
    explicit PagerIdNumber(QWidget *parent = nullptr);

    QVariant pagerId() const;
    void setPagerId(const QVariant &stored);

private:
    QVariant m_loaded;
    std::optional<int> m_loadedNumber;
};
