/*
 * Tests VorDialog, a frameless, window-modal dialog with numbered footer buttons, and the
 * VorDelimiter lines it uses. Where exec() must block, each test schedules the action that ends it
 * with a zero-delay QTimer, so the action runs inside exec()'s own event loop. exec() returns the
 * clicked button's index, the default button's index on Enter, 0 on Escape or close, or whatever
 * done() was given. Further tests cover showing a dialog whose parent is still hidden, calling
 * exec() again while it runs, and deleting the dialog during or after exec().
 */
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vordialog.h"
#include "widgetmouse.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QtTest>

namespace {

// Clicks at (2, 2) inside the button on the next event-loop turn, so the click lands after exec()
// has started its loop. The timer is bound to the button, so Qt drops the call if the button is
// destroyed first.
void clickLater(VorButton *button)
{
    QTimer::singleShot(0, button, [button]() { WidgetMouse::click(button, QPoint(2, 2)); });
}

// Same deferral for a key press, used for Enter and Escape while exec() runs.
void keyLater(QWidget *target, Qt::Key key)
{
    QTimer::singleShot(0, target, [target, key]() { QTest::keyClick(target, key); });
}

} // namespace

class TstVorDialog : public QObject
{
    Q_OBJECT

private slots:
    void structure();
    void buttonsAndDefault();
    void execResults_data();
    void execResults();
    void execIsNotReentrant();
    void deleteOnCloseAfterResult();
    void deferredUntilParentShown();
    void destroyedWhileExecuting();
    void delimiter();
};

void TstVorDialog::structure()
{
    VorDialog dialog;
    QCOMPARE(dialog.frameFlags() & (VorWindow::HasTitleBar | VorWindow::Movable),
             VorWindow::HasTitleBar | VorWindow::Movable);
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QCOMPARE(dialog.contentWidget()->objectName(), QString("DialogContent"));
    QCOMPARE(dialog.titleDelimiter()->objectName(), QString("TitleDelimiter"));
    QCOMPARE(dialog.footerDelimiter()->objectName(), QString("FooterDelimiter"));
    QVERIFY(dialog.footerLayout());
    QCOMPARE(dialog.footerLayout()->count(), 1); // the stretch
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
}

void TstVorDialog::buttonsAndDefault()
{
    VorDialog dialog;
    // Index 0 is refused as default even when asked.
    auto *zero = dialog.addButton(0, new VorButton, true);
    QVERIFY(!dialog.defaultButton()); // index 0 never becomes the Enter target
    // Of the buttons asking to be default, the first one with a nonzero index keeps the role;
    // index 2 below does not take it from index 1.
    auto *first = dialog.addButton(1, new VorButton, true);
    auto *second = dialog.addButton(2, new VorButton, true);
    QCOMPARE(dialog.defaultButton(), first);
    // A button added at an index already in use becomes the one that button() returns, and both
    // the old and the new button carry the index in their property.
    auto *replacing = dialog.addButton(2, new VorButton);
    QCOMPARE(dialog.button(2), replacing);
    QCOMPARE(second->property("VORPROP_ButtonIndex").toInt(), 2);
    QCOMPARE(replacing->property("VORPROP_ButtonIndex").toInt(), 2);
    // The fourth argument puts the button before the stretch, so it becomes item 0. Right-side
    // buttons follow the stretch in the order they were added, so with left at 0 and the stretch
    // at 1, the index-0 button sits at 2.
    auto *left = dialog.addButton(3, new VorButton, false, true);
    QCOMPARE(dialog.footerLayout()->itemAt(0)->widget(), left);
    QCOMPARE(dialog.footerLayout()->indexOf(zero), 2);
    // Footer buttons take their minimum size from the style's size(1).
    QCOMPARE(first->minimumSize(), VorStyle::instance()->size(1));
}

void TstVorDialog::execResults_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<int>("expected");
    // Each row names how exec() is ended, whether button 1 asks to be default, and the result
    // exec() must return.
    QTest::newRow("button 2") << "click2" << true << 2;
    QTest::newRow("enter, default 1") << "enter" << true << 1;
    QTest::newRow("escape") << "escape" << true << 0;
    QTest::newRow("close") << "close" << true << 0;
    // No default button here, and done(7) returns an index that has no button.
    QTest::newRow("done 7 then hide") << "done7" << false << 7;
}

void TstVorDialog::execResults()
{
    QFETCH(QString, how);
    QFETCH(bool, withDefault);
    QFETCH(int, expected);
    VorDialog dialog;
    dialog.addButton(1, new VorButton, withDefault);
    VorButton *two = dialog.addButton(2, new VorButton);
    if (how == "click2")
        clickLater(two);
    else if (how == "enter")
        keyLater(&dialog, Qt::Key_Return);
    else if (how == "escape")
        keyLater(&dialog, Qt::Key_Escape);
    else if (how == "close")
        QTimer::singleShot(0, &dialog, [&dialog]() { dialog.close(); });
    else
        QTimer::singleShot(0, &dialog, [&dialog]() { dialog.done(7); });
    // exec() blocks until the scheduled action ends it, and in every row the dialog is hidden
    // afterwards.
    QCOMPARE(dialog.exec(), expected);
    QVERIFY(!dialog.isVisible());
}

void TstVorDialog::execIsNotReentrant()
{
    VorDialog dialog;
    int inner = -1;
    // The nested exec() runs while the outer one is active and returns 0 without blocking the
    // test. done(5) then ends the outer call.
    QTimer::singleShot(0, &dialog, [&]() {
        inner = dialog.exec();
        dialog.done(5);
    });
    QCOMPARE(dialog.exec(), 5);
    QCOMPARE(inner, 0);
}

void TstVorDialog::deleteOnCloseAfterResult()
{
    // The QPointer turns null when the dialog is deleted. raw is used only while the dialog still
    // exists.
    QPointer<VorDialog> dialog = new VorDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    VorDialog *raw = dialog;
    QTimer::singleShot(0, raw, [raw]() { raw->done(3); });
    // With WA_DeleteOnClose set, exec() still returns done()'s value, and the dialog is gone by
    // the time the call returns.
    QCOMPARE(raw->exec(), 3);
    QVERIFY(dialog.isNull());
}

void TstVorDialog::deferredUntilParentShown()
{
    VorWindow parent;
    parent.resize(300, 200);
    VorDialog dialog(0, &parent);
    // With the parent not yet shown, showForExec() only marks the dialog as waiting. Showing the
    // parent then shows the dialog at once, before any event processing.
    dialog.showForExec();
    QVERIFY(dialog.isWaitingForParent());
    QVERIFY(!dialog.isVisible());
    parent.show();
    QVERIFY(!dialog.isWaitingForParent());
    QVERIFY(dialog.isVisible());
    dialog.hide();

    // Closing the dialog meanwhile cancels the deferred show.
    parent.hide();
    dialog.showForExec();
    QVERIFY(dialog.isWaitingForParent());
    dialog.close();
    QVERIFY(!dialog.isWaitingForParent());
    parent.show();
    QVERIFY(!dialog.isVisible());
}

void TstVorDialog::destroyedWhileExecuting()
{
    auto *dialog = new VorDialog;
    // The timer has no context object, so it fires and deletes the very dialog whose exec() is
    // running. exec() must then return 0.
    QTimer::singleShot(0, [dialog]() { delete dialog; });
    QCOMPARE(dialog->exec(), 0);
}

void TstVorDialog::delimiter()
{
    // A null color falls back to the style's color(1). The second argument sets the thickness
    // across the line, giving (0, 1) for this horizontal line and (3, 0) for the vertical one
    // below. The side along the line is 0 in the hint and expands in the policy.
    VorDelimiter horizontal(QColor(), 1, 1, 0, Qt::Horizontal);
    QCOMPARE(horizontal.color(), VorStyle::instance()->color(1));
    QCOMPARE(horizontal.sizeHint(), QSize(0, 1));
    QCOMPARE(horizontal.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(horizontal.objectName(), QString("Delimiter"));
    VorDelimiter vertical(Qt::red, 3, 1, 1, Qt::Vertical);
    QCOMPARE(vertical.sizeHint(), QSize(3, 0));
    QCOMPARE(vertical.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

QTEST_MAIN(TstVorDialog)
#include "tst_vordialog.moc"
