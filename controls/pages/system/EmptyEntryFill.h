#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Fills an empty text box with its padding ("00000000") when the operator
// leaves it, before the page's check runs, so that leaving an account number
// or pager id empty stores the panel's zero id rather than nothing. The
// page's own field padding handles entries that are short but not empty.
class EmptyEntryFill : public QObject
{
    Q_OBJECT

public:
    static void install(QLineEdit *box, const QString &filled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EmptyEntryFill(QLineEdit *box, const QString &filled);
    QString m_filled;
};
