#pragma once

#include "controls/pages/ProgrammingPage.h"

class PageRowModel;

// The programmable zone groups: per group its general options and two sets
// of alarm behaviour, A and B, in one grid of three parts. The editor keeps
// its tab hidden.
class KorvelProgGroup : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelProgGroup(QWidget *parent = nullptr);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    // The first column of each part: "General", "Behavior A", "Behavior B".
    static QList<int> partStarts();
    static QStringList partHeadings();

protected:
    void dataSourceChanged() override;

private:
    void keepPart();
    void showFromColumn(int column);

    PageRowModel *m_model;
    RecordSetGridView *m_grid;
};
