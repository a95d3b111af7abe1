#pragma once

#include "controls/pages/ProgrammingPage.h"

class QVBoxLayout;

// What the five partition pages share: the partition selector at the top
// ("Partition:"), whose choice the page raises as partitionChange, and the
// host's binding order: PartitionNumber first, then the page's fields in
// their declaration order, then the page's own System properties.
class PartitionPage : public ProgrammingPage
{
    Q_OBJECT

protected:
    PartitionPage(const QString &validationTitle, QWidget *parent);

    // The page's layout, the selector's row already in it; declare() into it.
    QVBoxLayout *pageLayout() const { return m_layout; }
    // Sets the binding order once every field is declared; later: the page
    // properties bound after the fields (NonUL864).
    void finishDeclaration(const QStringList &later = {});

private:
    QVBoxLayout *m_layout;
};
