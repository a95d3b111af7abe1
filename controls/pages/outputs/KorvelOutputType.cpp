/*
 * Shows the five mapping bytes of one row in an editor and, for fixed outputs, writes the edited
 * bytes back. The mode picks which record set of the data source is cloned, so it must be set
 * before the source; the bookmark may come before or after the source. showRow decodes the stored
 * bytes into the editor, and SaveFixedOutput encodes the editor's state into the row the bookmark
 * names. Both reach the row through moveTo and leave it alone when that fails.
 */
#include "KorvelOutputType.h"

#include "OutputBusModules.h"

#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelOutputType);

namespace
{
QString column(int i)
{
    return QStringLiteral("OutputMappingByte%1").arg(i + 1);
}

// Moves to a row; false when the bookmark names no row the clone shows
// (a row being deleted is still the host's current row for a moment).
bool moveTo(RecordSet &rows, RecordSet::Bookmark bookmark)
{
    try {
        rows.setBookmark(bookmark);
    } catch (const DbError &) {
        return false;
    }
    return !rows.isEOF() && !rows.isBOF() && rows.status() != RecordSet::RowStatus::Deleted;
}
} // namespace

KorvelOutputType::KorvelOutputType(QWidget *parent)
    : QWidget(parent)
    , m_editor(new OutputMappingEditor(OutputMapping::Editor::FixedControl, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    // The signal reports every focus change in the application, so focusMoved has to pick out the
    // moves that leave this control.
    connect(qApp, &QApplication::focusChanged, this, &KorvelOutputType::focusMoved);
}

KorvelOutputType::~KorvelOutputType() = default;

void KorvelOutputType::setProgramableOutput(bool programable)
{
    m_programable = programable;
    m_editor->setVariant(
        programable ? OutputMapping::Editor::ProgrammableControl : OutputMapping::Editor::FixedControl);
    setEnabled(false);
}

void KorvelOutputType::setDataSource(QObject *dataSource)
{
    m_dataSource = dataSource;
    m_rows.reset();
    m_busModules.reset();
    m_rowShown = false;
    auto *source = qobject_cast<KorvelDataSource *>(dataSource);
    if (!source)
        return;
    // The mode is read only here, so changing it later does not swap the cloned record set.
    RecordSet *mapped = m_programable ? source->OutputStatement() : source->FixedOutputs();
    if (mapped)
        m_rows = mapped->clone();
    if (RecordSet *modules = source->BusModules())
        m_busModules = modules->clone();
    m_partitionCount = 1;
    if (RecordSet *system = source->System(); system && system->recordCount() > 0) {
        const std::unique_ptr<RecordSet> row = system->clone();
        row->moveFirst();
        // A Null or zero count becomes 1, so the editor is given at least one partition.
        m_partitionCount = std::max(1, row->value(QStringLiteral("PartitionCount")).toInt());
    }
    // Shows a bookmark that was set before the source came.
    if (m_bookmark.isValid())
        showRow();
}

void KorvelOutputType::setBookmark(const QVariant &bookmark)
{
    m_bookmark = bookmark;
    if (m_rows)
        showRow();
}

void KorvelOutputType::showRow()
{
    bool ok = false;
    const RecordSet::Bookmark mark = m_bookmark.toLongLong(&ok);
    if (!ok || !m_rows || m_rows->recordCount() == 0)
        return;
    if (!moveTo(*m_rows, mark))
        return;
    std::array<QVariant, 5> stored;
    for (int i = 0; i < 5; ++i)
        stored[std::size_t(i)] = m_rows->value(column(i));
    m_bytes = OutputMapping::bytesFromStored(stored);
    m_rowShown = true;
    // The device list is rebuilt from the modules as they are now.
    m_editor->show(OutputBusModules::read(m_busModules.get()), m_partitionCount, m_bytes);
}

void KorvelOutputType::focusMoved(QWidget *old, QWidget *now)
{
    // Goes on only when focus was inside and is now outside. A null now, as when the whole
    // application loses focus, counts as leaving too; a move between two children of the control
    // does not.
    if (m_programable || !old || !isAncestorOf(old) || (now && isAncestorOf(now)))
        return;
    // A typed number is taken before the mapping is written.
    m_editor->takeTypedNumbers();
    SaveFixedOutput();
}

void KorvelOutputType::SaveFixedOutput()
{
    const OutputMapping &state = mapping();
    // This refusal comes before the encoding, so neither the row nor m_bytes changes. It is the
    // one path that clears m_valid; the other early returns leave the flag as it was.
    if (state.isKindChecked(OutputMapping::Kind::Trannel) && state.isHead()) {
        m_valid = false;
        return;
    }
    if (!m_rows || m_rows->recordCount() == 0 || !m_rowShown)
        return;
    bool ok = false;
    // The bookmark is copied before the message box below can run, so the write goes to the row
    // that was current when saving began.
    const RecordSet::Bookmark mark = m_bookmark.toLongLong(&ok);
    if (!ok)
        return;
    const OutputMapping::Encoded encoded = state.encode();
    if (encoded.noOutputsSelected)
        MessageBoxService::instance()->messageBox(QStringLiteral("No outputs were selected."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Information), QStringLiteral("NOTE"));
    if (!moveTo(*m_rows, mark))
        return;
    // Only the bytes that differ are written, so that leaving the control
    // without an edit leaves the row unchanged.
    for (int i = 0; i < 5; ++i) {
        const QVariant stored = m_rows->value(column(i));
        const int byte = encoded.bytes[std::size_t(i)];
        // A Null would convert to 0 and look equal to an encoded 0, so it is tested apart: a Null
        // column with byte 0 gets an explicit 0.
        if (stored.isNull() || stored.toInt() != byte)
            m_rows->setValue(column(i), byte);
    }
    m_bytes = encoded.bytes;
    m_valid = true;
}
