#pragma once

#include "BuiltReport.h"
#include "ReportColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class KorvelDataSource;

// An account report declared as data: its captions, its columns, the data
// groups its rows come from and its design. build() makes the report's
// table, one row per accepted source row, and the layout.
struct ReportDeclaration {
    // One data group the rows are read from, in turn.
    struct Rows {
        using Group = std::function<RecordSet *(KorvelDataSource &)>;
        using Before = std::function<void(RecordSet *group, ReportContext &context)>;
        using Accepts = std::function<bool(const RecordSet &row, ReportContext &context)>;

        Rows(Group g, Before b = {}, Accepts a = {})
            : group(std::move(g))
            , before(std::move(b))
            , accepts(std::move(a))
        {
        }

        Group group;
        // Runs before the group is read (the group may be null): a sort,
        // the vocabulary the texts are decoded with.
        Before before;
        // A row this refuses makes no report row.
        Accepts accepts;
    };

    // How the columns print: side by side, a heading over each field, or
    // each field at its own place under headings of the design's own.
    enum class Design { SideBySide, Placed };
    struct SideBySide {
        int gap = 60; // twips between columns
        int headingTop = 0;
        int headingHeight = 285;
        // The headings' alignment; none aligns each as its column.
        std::optional<Qt::Alignment> headingAlignment;
        int ruleTop = 300; // the rule under the headings, across the columns
    };

    QString caption; // the design's caption, before the account
    QString title;
    int titleLeft = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<ReportColumn> columns;
    // The order the report's table declares its fields in, where it is not
    // the order the columns print in; empty declares them as they print.
    // Names every column once.
    QStringList fieldOrder;
    QList<Rows> rows;
    Design design = Design::SideBySide;
    SideBySide sideBySide;
    // The placed design's headings; for side by side, headings of several
    // columns, after the columns' own.
    QList<ReportCell> pageHeader;
    QList<ReportCell> detailAfter; // cells after the columns' fields
    QList<ReportCell> reportFooter;
    bool detailRuleBelow = false;
    bool detailRuleAbove = false;
    bool detailVerticalRules = false;
    // Rows the report has when its groups gave none.
    std::function<void(ReportTable &table)> whenEmpty;

    BuiltReport build(ReportContext &context) const;
};
