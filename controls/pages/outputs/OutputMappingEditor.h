#pragma once

#include "OutputMapping.h"

#include <QWidget>
#include <array>
#include <memory>

class NumberTranslator;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TFCheckbox;

// The face of an output mapping editor: a frame "Physical output mapping"
// with five kind boxes and a group of inputs for each kind. It shows an
// OutputMapping state and hands it the operator's choices; the rules live
// there. The mapping control (KorvelOutputType) and the output details
// dialog each hold one, with their own editor variant.
class OutputMappingEditor : public QWidget
{
    Q_OBJECT

public:
    explicit OutputMappingEditor(OutputMapping::Editor editor, QWidget *parent = nullptr);
    ~OutputMappingEditor() override;

    OutputMapping::Editor editor() const { return m_editor; }
    // The two controls share one face: the variant's rules apply from the next show.
    void setVariant(OutputMapping::Editor editor) { m_editor = editor; }
    // A new state over the account's modules, showing five bytes. Tells the
    // operator when a fixed output's stored device is analog.
    void show(const QList<OutputBusModule> &modules, int partitionCount, const OutputMapping::Bytes &bytes);
    const OutputMapping &mapping() const { return *m_mapping; }
    // Typed numbers are taken into the state (the entries take them on focus loss).
    void takeTypedNumbers();

    TFCheckbox *kindBox(OutputMapping::Kind kind) const { return m_kindBoxes[std::size_t(kind)]; }
    QGroupBox *kindGroup(OutputMapping::Kind kind) const { return m_kindGroups[std::size_t(kind)]; }
    // Box k of a kind with output boxes.
    QCheckBox *outputBox(OutputMapping::Kind kind, int k) const;
    QComboBox *deviceList() const { return m_devices; }
    QLabel *pageLabel() const { return m_pageLabel; }
    NumberTranslator *pageEntry() const { return m_page; }
    QGroupBox *analogTypeFrame() const { return m_analogFrame; }
    QRadioButton *analogType(int index) const { return m_analogTypes[std::size_t(index)]; }
    NumberTranslator *x10Partition() const { return m_x10Partition; }
    NumberTranslator *x10Device() const { return m_x10Device; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFace();
    void showState();
    void kindClicked(int kind);
    void deviceChosen(int index);
    void boxToggled(OutputMapping::Kind kind);
    void pageChanged();
    void tellAnalogRefused();

    OutputMapping::Editor m_editor;
    std::unique_ptr<OutputMapping> m_mapping;
    bool m_syncing = false;
    int m_mouseKind = -1; // the kind box the mouse was released on

    std::array<TFCheckbox *, 5> m_kindBoxes {};
    std::array<QGroupBox *, 5> m_kindGroups {};
    std::array<std::array<QCheckBox *, 8>, 4> m_outputBoxes {}; // by kind 0 to 3
    QComboBox *m_devices = nullptr;
    QLabel *m_pageLabel = nullptr;
    NumberTranslator *m_page = nullptr;
    QGroupBox *m_analogFrame = nullptr;
    std::array<QRadioButton *, 2> m_analogTypes {};
    NumberTranslator *m_x10Partition = nullptr;
    NumberTranslator *m_x10Device = nullptr;
};
