#pragma once

#include <QHash>
#include <QHeaderView>
#include <QList>

// The column header of a record-set grid: every caption is read whole. A
// caption too long for its column wraps onto further lines and the header
// grows as tall as its longest wrapped caption needs.
//
// With Widths::FitCaptions the header also chooses each column's first
// width: the default width, widened until the caption takes no more than
// two lines (two lines beside a narrower column read better at 1024 x 768
// than one line beside a column twice as wide). A width the program sets is
// kept, but never narrower than the caption's longest word, since a word
// cannot wrap. A width the operator drags is kept as dragged.
//
// With Widths::Given the widths come from elsewhere (the grid's fixed
// columns copy the scrolling header's); the header only shows the captions.
class RecordSetGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    enum class Widths {
        FitCaptions,
        Given,
    };

    explicit RecordSetGridHeader(Widths widths, QWidget *parent = nullptr);

    Widths widths() const { return m_widths; }

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    void reset() override;

    // The font the captions are drawn in at their widest (a highlighted
    // section's caption is drawn bold).
    QFont captionFont() const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Who chose a section's width.
    enum class Chooser {
        Header,
        Program,
        Operator,
    };

    QString caption(int logicalIndex) const;
    // Space the style keeps around the caption inside a section.
    QSize labelPadding() const;
    // The caption's text bounds when wrapped at textWidth.
    QSize wrappedSize(const QString &text, int textWidth) const;
    // The least text width at which the caption wraps onto at most
    // maxLines lines (0: any number) with no word cut.
    int textWidthFor(const QString &text, int maxLines) const;
    int firstWidth(int logicalIndex) const;
    int readableWidth(int logicalIndex) const;
    bool widthIsTheHeaders(int section) const;
    void fitCaptions();
    void noteResize(int logicalIndex, int oldSize, int newSize);
    void resizeQuietly(int logicalIndex, int size);

    Widths m_widths;
    QList<Chooser> m_choosers;
    // Text widths by lines and caption, in the current font.
    mutable QHash<QString, int> m_textWidths;
    bool m_fitting = false;
    bool m_operatorResizing = false;
};
