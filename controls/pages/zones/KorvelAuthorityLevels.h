#pragma once

#include "controls/pages/ProgrammingPage.h"

class RecordSetGridView;
class PageRowModel;

// The programmable authority levels: per partition and level, which
// functions a code of that level may use. One grid over the account's
// authority-level rows; the two key columns are locked, rows are neither
// added nor deleted. The host sets dataSource; nothing is bound.
class KorvelAuthorityLevels : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelAuthorityLevels(QWidget *parent = nullptr);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }

protected:
    void dataSourceChanged() override;

private:
    RecordSetGridView *m_grid;
    PageRowModel *m_model;
};
