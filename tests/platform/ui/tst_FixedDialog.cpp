#include "platform/ui/FixedDialog.h"

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

Q_DECLARE_METATYPE(FixedDialog::Placement)

// A dialog fixed in place: the window manager is offered no minimise,
// maximise or close, and the dialog holds its ground when one is used anyway.
class tst_FixedDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void titleOnlyAndFixedSize_data() { placement_data(); }
    void titleOnlyAndFixedSize();
    void titleBarCloseIsRefused_data() { placement_data(); }
    void titleBarCloseIsRefused();
    void aMinimisedModalDialogComesBack_data();
    void aMinimisedModalDialogComesBack();

private:
    // A dialog with one button that closes it, over an owner window.
    struct Fixture {
        explicit Fixture(FixedDialog::Placement placement)
            : dialog(&owner)
        {
            auto *layout = new QVBoxLayout(&dialog);
            done = new QPushButton(QStringLiteral("Completed"), &dialog);
            layout->addWidget(done);
            QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
            FixedDialog::apply(&dialog, placement);
            owner.resize(400, 300);
            owner.show();
        }
        QMainWindow owner;
        QDialog dialog;
        QPushButton *done = nullptr;
    };
};

void tst_FixedDialog::placement_data()
{
    QTest::addColumn<FixedDialog::Placement>("placement");
    QTest::newRow("movable") << FixedDialog::Placement::Movable;
    QTest::newRow("fixed in place") << FixedDialog::Placement::Fixed;
}

void tst_FixedDialog::titleOnlyAndFixedSize()
{
    QFETCH(FixedDialog::Placement, placement);
    Fixture f(placement);
    f.dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    const Qt::WindowFlags flags = f.dialog.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    for (Qt::WindowType offered : { Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
             Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint })
        QVERIFY2(!(flags & offered), qPrintable(QString::number(int(offered), 16)));
    QCOMPARE(f.dialog.windowType(), Qt::Dialog);
    // No window manager offers to maximise or resize a window of fixed size.
    QCOMPARE(f.dialog.minimumSize(), f.dialog.maximumSize());
    QCOMPARE(f.dialog.windowHandle()->minimumSize(), f.dialog.windowHandle()->maximumSize());
}

void tst_FixedDialog::titleBarCloseIsRefused()
{
    QFETCH(FixedDialog::Placement, placement);
    Fixture f(placement);
    f.dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    // A close the window system asks for, as the title bar's close does.
    QCloseEvent fromTitleBar;
    QSpontaneKeyEvent::setSpontaneous(&fromTitleBar);
    qApp->notify(&f.dialog, &fromTitleBar);
    QVERIFY(!fromTitleBar.isAccepted());
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &f.dialog);
    // The dialog's own button closes it, and the program still may.
    f.done->click();
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    f.dialog.show();
    QVERIFY(f.dialog.close());
    QVERIFY(!f.dialog.isVisible());
}

void tst_FixedDialog::aMinimisedModalDialogComesBack_data()
{
    QTest::addColumn<FixedDialog::Placement>("placement");
    QTest::addColumn<bool>("ownerToo"); // the window manager minimised the owner with it
    QTest::newRow("dialog") << FixedDialog::Placement::Movable << false;
    QTest::newRow("dialog and owner") << FixedDialog::Placement::Movable << true;
    QTest::newRow("fixed in place, with owner") << FixedDialog::Placement::Fixed << true;
}

void tst_FixedDialog::aMinimisedModalDialogComesBack()
{
    QFETCH(FixedDialog::Placement, placement);
    QFETCH(bool, ownerToo);
    Fixture f(placement);
    f.dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    if (ownerToo)
        f.owner.showMinimized();
    f.dialog.showMinimized();
    QTRY_VERIFY(!(f.dialog.windowState() & Qt::WindowMinimized));
    QVERIFY(f.dialog.isVisible());
    QVERIFY(!(f.owner.windowState() & Qt::WindowMinimized));
    QCOMPARE(QApplication::activeModalWidget(), &f.dialog);
    // Again, later: it never stays down.
    f.dialog.showMinimized();
    QTRY_VERIFY(!(f.dialog.windowState() & Qt::WindowMinimized));
    QVERIFY(f.dialog.isVisible());
}

QTEST_MAIN(tst_FixedDialog)
#include "tst_FixedDialog.moc"
