#include "RecordSetGridHeader.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionHeader>

namespace
{
constexpr int CaptionFlags = int(Qt::AlignCenter) | int(Qt::TextWordWrap);
// Taller than any header: the bounds of a wrapped caption are measured in it.
constexpr int Unbounded = 1 << 16;
// The most lines a caption takes at the width the header chooses.
constexpr int FirstWidthLines = 2;
} // namespace

RecordSetGridHeader::RecordSetGridHeader(Widths widths, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_widths(widths)
{
    // Captions wrap instead of being cut off at either side or elided.
    setDefaultAlignment(Qt::Alignment::fromInt(CaptionFlags));
    setTextElideMode(Qt::ElideNone);
    // As a table view's own header: clickable, its selected columns' captions highlighted.
    setSectionsClickable(true);
    setHighlightSections(true);
    if (m_widths == Widths::FitCaptions) {
        connect(this, &QHeaderView::sectionResized, this, &RecordSetGridHeader::noteResize);
        connect(this, &QHeaderView::sectionCountChanged, this, &RecordSetGridHeader::fitCaptions);
    }
}

void RecordSetGridHeader::setModel(QAbstractItemModel *newModel)
{
    if (model())
        disconnect(model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
    m_choosers.clear();
    QHeaderView::setModel(newModel);
    if (newModel && m_widths == Widths::FitCaptions) {
        connect(newModel, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int, int) {
                if (orientation == Qt::Horizontal)
                    fitCaptions();
            });
    }
    fitCaptions();
}

void RecordSetGridHeader::reset()
{
    QHeaderView::reset();
    // The columns may have new captions.
    fitCaptions();
}

QFont RecordSetGridHeader::captionFont() const
{
    QFont captionFont = font();
    if (highlightSections())
        captionFont.setBold(true);
    return captionFont;
}

QString RecordSetGridHeader::caption(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

QSize RecordSetGridHeader::labelPadding() const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, Unbounded, Unbounded);
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    return QSize(Unbounded - label.width(), Unbounded - label.height());
}

QSize RecordSetGridHeader::wrappedSize(const QString &text, int textWidth) const
{
    if (text.isEmpty())
        return QSize(0, 0);
    return QFontMetrics(captionFont())
        .boundingRect(QRect(0, 0, qMax(1, textWidth), Unbounded), CaptionFlags, text)
        .size();
}

int RecordSetGridHeader::textWidthFor(const QString &text, int maxLines) const
{
    if (text.isEmpty())
        return 0;
    // The grid reads its rows again often (every sort); the captions rarely change.
    const QString key = QString::number(maxLines) + u'/' + text;
    if (const auto known = m_textWidths.constFind(key); known != m_textWidths.cend())
        return *known;
    const int lineLimit = maxLines > 0
        ? wrappedSize(QStringList(maxLines, QStringLiteral("X")).join(u'\n'), Unbounded).height()
        : Unbounded;
    const auto fits = [&](int width) {
        const QSize size = wrappedSize(text, width);
        return size.width() <= width && size.height() <= lineLimit;
    };
    // On one line the caption always fits; wrapping never needs more.
    int high = wrappedSize(text, Unbounded).width();
    int low = 0; // never fits
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle;
    }
    m_textWidths.insert(key, high);
    return high;
}

int RecordSetGridHeader::firstWidth(int logicalIndex) const
{
    const int text = textWidthFor(caption(logicalIndex), FirstWidthLines);
    return qMax(defaultSectionSize(), text > 0 ? text + labelPadding().width() : 0);
}

int RecordSetGridHeader::readableWidth(int logicalIndex) const
{
    const int text = textWidthFor(caption(logicalIndex), 0);
    return text > 0 ? text + labelPadding().width() : 0;
}

QSize RecordSetGridHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    const QSize padding = labelPadding();
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section))
            continue;
        const QSize text = wrappedSize(caption(section), sectionSize(section) - padding.width());
        hint.setHeight(qMax(hint.height(), text.height() + padding.height()));
    }
    return hint;
}

QSize RecordSetGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Fitting a column to its contents fits the caption on one line.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString text = caption(logicalIndex);
    if (!text.isEmpty())
        size.setWidth(qMax(size.width(), wrappedSize(text, Unbounded).width() + labelPadding().width()));
    return size;
}

bool RecordSetGridHeader::widthIsTheHeaders(int section) const
{
    // A stretched or fitted section is sized by the header's own mode.
    const ResizeMode mode = sectionResizeMode(section);
    if (mode == Stretch || mode == ResizeToContents)
        return true;
    if (!stretchLastSection())
        return false;
    for (int visual = count() - 1; visual >= 0; --visual) {
        const int logical = logicalIndex(visual);
        if (!isSectionHidden(logical))
            return logical == section;
    }
    return false;
}

void RecordSetGridHeader::resizeQuietly(int logicalIndex, int size)
{
    const bool fitting = m_fitting;
    m_fitting = true;
    resizeSection(logicalIndex, size);
    m_fitting = fitting;
}

void RecordSetGridHeader::fitCaptions()
{
    if (m_widths != Widths::FitCaptions || m_fitting)
        return;
    m_choosers.resize(count(), Chooser::Header);
    for (int section = 0; section < count(); ++section) {
        switch (m_choosers.at(section)) {
        case Chooser::Header: {
            // A hidden section keeps the width for when it is shown; a
            // stretched one keeps its stretch while that is wide enough.
            const int width = firstWidth(section);
            bool resize = true;
            if (!isSectionHidden(section)) {
                resize = widthIsTheHeaders(section) ? sectionSize(section) < width
                                                    : sectionSize(section) != width;
            }
            if (resize)
                resizeQuietly(section, width);
            break;
        }
        case Chooser::Program: {
            const int width = readableWidth(section);
            if (!isSectionHidden(section) && sectionSize(section) < width)
                resizeQuietly(section, width);
            break;
        }
        case Chooser::Operator:
            break;
        }
    }
}

void RecordSetGridHeader::noteResize(int logicalIndex, int oldSize, int newSize)
{
    // Hiding or showing a section is no choice of width.
    if (m_fitting || oldSize == 0 || newSize == 0 || isSectionHidden(logicalIndex))
        return;
    if (logicalIndex >= m_choosers.size())
        m_choosers.resize(count(), Chooser::Header);
    if (logicalIndex >= m_choosers.size())
        return;
    if (widthIsTheHeaders(logicalIndex))
        return;
    if (m_operatorResizing) {
        m_choosers[logicalIndex] = Chooser::Operator;
        return;
    }
    m_choosers[logicalIndex] = Chooser::Program;
    const int width = readableWidth(logicalIndex);
    if (newSize < width)
        resizeQuietly(logicalIndex, width);
}

void RecordSetGridHeader::mousePressEvent(QMouseEvent *event)
{
    m_operatorResizing = true;
    QHeaderView::mousePressEvent(event);
}

void RecordSetGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    m_operatorResizing = false;
}

void RecordSetGridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a section's edge fits it: the operator's width too.
    const bool resizing = m_operatorResizing;
    m_operatorResizing = true;
    QHeaderView::mouseDoubleClickEvent(event);
    m_operatorResizing = resizing;
}

void RecordSetGridHeader::changeEvent(QEvent *event)
{
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_textWidths.clear();
        fitCaptions();
        updateGeometry();
    }
}
