#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <Qt>

// One element of a report section: a fixed label, a text box bound to a
// report field by name, or a rule. Positions and sizes are in twips (1/1440
// inch) from the section's top-left corner.
struct ReportCell {
    enum class Kind { Label, Field, Rule };

    Kind kind = Kind::Label;
    QString text; // the label's text, or the bound field's name
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 285;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool grows = false; // wraps and grows downwards to show its whole text
    bool bold = false;
    bool framed = false;
    bool compact = false; // a yes/no field in a narrow column prints "Y" or "N"

    static ReportCell label(const QString &text, int left, int top, int width, int height = 285)
    {
        return { Kind::Label, text, left, top, width, height };
    }
    static ReportCell field(const QString &name, int left, int top, int width, int height = 285)
    {
        return { Kind::Field, name, left, top, width, height };
    }
    // A horizontal rule of the given width.
    static ReportCell rule(int left, int top, int width) { return { Kind::Rule, {}, left, top, width, 0 }; }

    ReportCell &growing()
    {
        grows = true;
        return *this;
    }
    ReportCell &centred()
    {
        alignment = Qt::AlignHCenter;
        return *this;
    }
    ReportCell &rightAligned()
    {
        alignment = Qt::AlignRight;
        return *this;
    }
    ReportCell &inBold()
    {
        bold = true;
        return *this;
    }
    ReportCell &inFrame()
    {
        framed = true;
        return *this;
    }
    ReportCell &compactYesNo()
    {
        compact = true;
        return *this;
    }
};

// A report's fixed design: the window caption, the title of the report
// header, the page header repeated on every page, the detail section
// repeated once per row, and the report footer after the last row.
struct ReportLayout {
    QString caption;
    QString title;
    int titleLeft = 0; // twips; -1 centres the title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<ReportCell> pageHeader;
    QList<ReportCell> detail;
    QList<ReportCell> reportFooter;
    bool detailRuleBelow = false; // a rule under each detail row, across the page
    bool detailRuleAbove = false;
    bool detailVerticalRules = false; // between the detail's field columns

    // One table column: a heading over a bound field of the same place.
    struct Column {
        QString heading;
        QString field;
        int width = 1000;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool grows = false;
    };
    // A table report: headings in one line over one detail line, columns
    // side by side from the left edge; a rule under the headings.
    static ReportLayout table(const QString &caption, const QString &title, const QList<Column> &columns);
};
