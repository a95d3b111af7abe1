#pragma once

#include <QString>

// One job category: the name the job forms show and the tblJob (or
// tblJobDefaults) column that holds its transfer mode.
struct FieldNameSet {
    QString DisplayName;
    QString FieldName;
};
