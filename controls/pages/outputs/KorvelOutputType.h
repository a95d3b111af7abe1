#pragma once

#include "OutputMappingEditor.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

class NumberTranslator;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class RecordSet;
class TFCheckbox;

// The physical output mapping of one output: a frame "Physical output
// mapping" with five kind boxes and a group of inputs for each kind. The
// rules live in OutputMapping; this control only shows its state and hands
// it the operator's choices.
//
// How a page embeds it
// --------------------
//   auto *mapping = new KorvelOutputType(this);   // or create "KorvelActiveX.KorvelOutputType"
//   mapping->setProgramableOutput(true);           // programmable outputs only: a display, never writes
//   mapping->setDataSource(source);                // after ProgramableOutput; clones the mapped record set
//   mapping->setBookmark(rows->bookmark());        // at every change of the host grid's current row
//   mapping->SaveFixedOutput();                    // fixed mode: before the host re-sorts its grid
//
// Fixed mode (ProgramableOutput never written) maps the rows of the data
// source's FixedOutputs and edits them: the control writes the five bytes
// into the row of the last bookmark when the focus leaves it and when the
// host calls SaveFixedOutput; it refuses analog devices. Programmable mode
// maps OutputStatement rows and is disabled: it only shows.
//
// A Null mapping column reads as 0. A bookmark written before the data
// source is kept and shown when the data source comes; SaveFixedOutput
// writes nothing before a row has been shown.
class KorvelOutputType : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool programableOutput READ isProgramableOutput WRITE setProgramableOutput)
    Q_PROPERTY(QObject *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QVariant bookmark READ bookmark WRITE setBookmark)
    Q_PROPERTY(bool valid READ isValid WRITE setValid)

public:
    explicit KorvelOutputType(QWidget *parent = nullptr);
    ~KorvelOutputType() override;

    bool isProgramableOutput() const { return m_programable; }
    // Stores the mode and disables the whole control, whatever the value.
    void setProgramableOutput(bool programable);
    QObject *dataSource() const { return m_dataSource; }
    void setDataSource(QObject *dataSource);
    QVariant bookmark() const { return m_bookmark; }
    // Moves to that row of the mapped record set and shows its five bytes.
    void setBookmark(const QVariant &bookmark);
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }

    // Encodes the inputs and writes the five bytes into the shown row.
    Q_INVOKABLE void SaveFixedOutput();

    // The state shown, and the bytes last read or written.
    const OutputMapping &mapping() const { return m_editor->mapping(); }
    OutputMapping::Bytes shownBytes() const { return m_bytes; }
    // The bytes the inputs encode now, without a message.
    OutputMapping::Bytes encodedBytes() const { return mapping().encode().bytes; }
    OutputMappingEditor *editor() const { return m_editor; }

    TFCheckbox *kindBox(OutputMapping::Kind kind) const { return m_editor->kindBox(kind); }
    QGroupBox *kindGroup(OutputMapping::Kind kind) const { return m_editor->kindGroup(kind); }
    QCheckBox *outputBox(OutputMapping::Kind kind, int k) const { return m_editor->outputBox(kind, k); }
    QComboBox *deviceList() const { return m_editor->deviceList(); }
    QLabel *pageLabel() const { return m_editor->pageLabel(); }
    NumberTranslator *pageEntry() const { return m_editor->pageEntry(); }
    QGroupBox *analogTypeFrame() const { return m_editor->analogTypeFrame(); }
    QRadioButton *analogType(int index) const { return m_editor->analogType(index); }
    NumberTranslator *x10Partition() const { return m_editor->x10Partition(); }
    NumberTranslator *x10Device() const { return m_editor->x10Device(); }

private:
    void showRow();
    void focusMoved(QWidget *old, QWidget *now);

    bool m_programable = false;
    QPointer<QObject> m_dataSource;
    std::unique_ptr<RecordSet> m_rows; // the mapped record set's clone
    std::unique_ptr<RecordSet> m_busModules;
    int m_partitionCount = 1;
    QVariant m_bookmark;
    bool m_rowShown = false;
    bool m_valid = false;
    OutputMapping::Bytes m_bytes = OutputMapping::NoOutput;
    OutputMappingEditor *m_editor;
};
