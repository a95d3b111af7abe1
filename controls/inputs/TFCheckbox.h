#pragma once

#include "InnerWidgetControl.h"

#include <QColor>

class PropertyBag;
class QCheckBox;

// A check box whose value is a Boolean: true when the box is ticked or
// grayed. Writing value sets the tick (or clears it) and notifies; when the
// tick really changes the box also reports a click, so the order seen from
// outside is valueChanged, clicked, valueChanged. The key and mouse events
// of the inner box are passed on; a keyPress handler that sets the key to 0
// cancels it.
class TFCheckbox : public InnerWidgetControl
{
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(bool causesValidation READ causesValidation WRITE setCausesValidation)

public:
    enum Alignment { LeftJustify = 0, RightJustify = 1, Center = 2 };
    Q_ENUM(Alignment)

    explicit TFCheckbox(QWidget *parent = nullptr);

    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor foreColor() const;
    void setForeColor(const QColor &color);
    bool value() const;
    void setValue(bool value);
    // The inner state: 0 clear, 1 ticked, 2 grayed.
    int state() const;
    QString caption() const;
    void setCaption(const QString &caption);
    int alignment() const { return m_alignment; }
    // 0 box left of the caption, 1 right of it; 2 is refused with a message.
    void setAlignment(int alignment);
    bool causesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool on) { m_causesValidation = on; }

    QCheckBox *checkBox() const { return m_box; }

    // Saved settings: "BackColor", "ForeColor", "Enabled", "Font", "Value"
    // (the inner state, 0 to 2), "Caption", "Alignment", "CausesValidation", "ToolTips".
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void backColorChanged();
    void foreColorChanged();
    void valueChanged();
    void captionChanged();
    void alignmentChanged();
    void clicked();
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setState(int state);

    QCheckBox *m_box;
    int m_alignment = LeftJustify;
    bool m_causesValidation = true;
};
