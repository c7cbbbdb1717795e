/*
 * Tests the VorMessageBox object names and word wrap, how it turns message text into label text,
 * how a line edit in its content enables the default button, and the VorIconLabel size hint. The
 * text tests render the label's contents through QTextDocument, as plain text or HTML to match the
 * label format, and compare what a reader would see, so escaping is judged by the shown result
 * rather than by the markup.
 */
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

class TstVorMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void structure();
    void userTextStaysText_data();
    void userTextStaysText();
    void lineEditDrivesDefaultButton_data();
    void lineEditDrivesDefaultButton();
    void contentWidgetsInCallOrder();
    void iconLabelSizes();
};

void TstVorMessageBox::structure()
{
    VorMessageBox box;
    QCOMPARE(box.objectName(), QString("MsgBox"));
    QCOMPARE(box.iconLabel()->objectName(), QString("IconLabel"));
    QVERIFY(box.textLabel()->wordWrap());
    box.setText("Hello");
    QCOMPARE(box.textLabel()->text(), QString("Hello"));
}

void TstVorMessageBox::userTextStaysText_data()
{
    // plainFormat picks a plain-text label, and shownAs is the text expected after rendering.
    QTest::addColumn<bool>("plainFormat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownAs");
    // A plain message with a line break is escaped before it becomes rich text.
    QTest::newRow("ampersand and angle, two lines") << false << "A & B\nC > D"
                                                    << "A & B\nC > D";
    // A raw path shown in a plain-text label stays as typed.
    QTest::newRow("plain-text label with markup in a name")
        << true << "Cannot open <img src=a.png>\nTry again"
        << "Cannot open <img src=a.png>\nTry again";
    // Markup written by the caller stays markup, while the path sent through plainToHtml shows
    // literally, tags and all.
    QTest::newRow("composed with escaped path")
        << false << "<b>Missing</b>\n" + VorLabel::plainToHtml("/tmp/<img src=x>.mp4")
        << "Missing\n/tmp/<img src=x>.mp4";
}

void TstVorMessageBox::userTextStaysText()
{
    QFETCH(bool, plainFormat);
    QFETCH(QString, text);
    QFETCH(QString, shownAs);
    VorMessageBox box;
    if (plainFormat)
        box.textLabel()->setTextFormat(Qt::PlainText);
    box.setText(text);
    QTextDocument document;
    if (plainFormat)
        document.setPlainText(box.textLabel()->text());
    else
        document.setHtml(box.textLabel()->text());
    // HTML line breaks come back from QTextDocument as U+2028, so they become \n before the
    // compare.
    QCOMPARE(document.toPlainText().replace(QChar(0x2028), '\n'), shownAs);
}

void TstVorMessageBox::lineEditDrivesDefaultButton_data()
{
    QTest::addColumn<bool>("noAutoEnable");
    QTest::newRow("auto") << false;
    QTest::newRow("no auto enable") << true;
}

void TstVorMessageBox::lineEditDrivesDefaultButton()
{
    QFETCH(bool, noAutoEnable);
    VorMessageBox box;
    VorButton *ok = box.addButton(1, new VorButton, true);
    auto *edit = new QLineEdit;
    box.addContentWidget(edit, noAutoEnable);
    QVERIFY(ok->isEnabled()); // untouched before the first edit
    // Clearing the edit disables the button only when noAutoEnable is false; with it true the
    // button stays enabled, and typing again enables it in both rows.
    edit->setText("a");
    edit->setText("");
    QCOMPARE(ok->isEnabled(), noAutoEnable);
    edit->setText("b");
    QVERIFY(ok->isEnabled());
}

void TstVorMessageBox::contentWidgetsInCallOrder()
{
    VorMessageBox box;
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    box.addContentWidget(first);
    box.addContentWidget(second);
    auto *layout = qobject_cast<QVBoxLayout *>(box.contentWidget()->layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(first), 1); // under the icon-and-text row
    QCOMPARE(layout->indexOf(second), 2);
}

void TstVorMessageBox::iconLabelSizes()
{
    VorIconLabel label;
    // An icon label with no icon size has an empty hint.
    QCOMPARE(label.sizeHint(), QSize(0, 0));
    label.setIconSize(QSize(16, 12));
    label.setContentsMargins(1, 2, 3, 4);
    // The hint is the icon size plus the margins: 16 + 1 + 3 = 20 wide and 12 + 2 + 4 = 18 high.
    QCOMPARE(label.sizeHint(), QSize(20, 18));
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    label.setIcon(":/vorui/subcontrols/checkbox.svg");
    // Setting an icon leaves it centered.
    QCOMPARE(label.alignment(), int(Qt::AlignCenter));
}

QTEST_MAIN(TstVorMessageBox)
#include "tst_vormessagebox.moc"
