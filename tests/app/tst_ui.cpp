#include "../common/programuitestapp.h"
#include "style.h"
#include "ui.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

Ui *ui()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

int spacers(QLayout *layout)
{
    int count = 0;
    for (int i = 0; i < layout->count(); ++i)
        count += layout->itemAt(i)->spacerItem() != nullptr;
    return count;
}

} // namespace

// The common polish of the program's dialogs and message boxes.
class tst_Ui : public QObject
{
    Q_OBJECT

private slots:
    void rootAnswers();
    void footer_data();
    void footer();
    void minimumSizeFollowsTheFlag();
    void contentGetsATrailingStretch();
};

void tst_Ui::rootAnswers()
{
    QVERIFY(ui());
    QCOMPARE(ui()->shadowRendererType(), VorWindow::ShadowRendererType::DWM_API);
    QCOMPARE(ui()->infoIconPath(), nullptr);
    QCOMPARE(ui()->questionIconPath(), nullptr);
    QCOMPARE(ui()->alertIconPath(), nullptr);
    QVERIFY(ui()->progressDialog());
    QCOMPARE(ui()->progressDialog(), ui()->progressDialog());
}

void tst_Ui::footer_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("leadingStretch");
    QTest::addColumn<bool>("expanding");
    QTest::newRow("one button sits right") << 1 << 0 << true << false;
    QTest::newRow("two share the width") << 2 << 0 << false << true;
    QTest::newRow("three share the width") << 3 << 0 << false << true;
    QTest::newRow("a hidden one does not count") << 2 << 1 << true << false;
    QTest::newRow("hidden beside two still expands") << 3 << 1 << false << true;
}

void tst_Ui::footer()
{
    QFETCH(int, buttons);
    QFETCH(int, hidden);
    QFETCH(bool, leadingStretch);
    QFETCH(bool, expanding);
    VorMessageBox box;
    box.setText(QStringLiteral("Text"));
    // The footer starts without the dialog's own leading stretch, so the polish must add it.
    while (box.footerLayout()->count() && box.footerLayout()->itemAt(0)->spacerItem())
        delete box.footerLayout()->takeAt(0);
    QList<VorButton *> made;
    for (int i = 1; i <= buttons; ++i) {
        made.append(box.addButton(i, VorStyle::instance()->createButton(1)));
        // Spacers between the buttons, which equal widths leave no room for.
        box.footerLayout()->addSpacing(7);
    }
    QVERIFY(!box.footerLayout()->itemAt(0)->spacerItem());
    for (int i = 0; i < hidden; ++i)
        made[i]->setVisible(false);
    ui()->polishDialog(&box);

    QHBoxLayout *footer = box.footerLayout();
    if (leadingStretch) {
        QVERIFY(footer->itemAt(0)->spacerItem());
    } else {
        QCOMPARE(spacers(footer), 0);
    }
    for (VorButton *button : made) {
        QCOMPARE(button->sizePolicy().horizontalPolicy() == QSizePolicy::MinimumExpanding,
                 expanding);
    }
    QCOMPARE(box.textLabel()->font().pixelSize(), VorStyle::pixelSizeForPoints(11.5));
    QLabel *title = box.titleBar()->titleLabel();
    QCOMPARE(title->font().pixelSize(), VorStyle::pixelSizeForPoints(15));
    QVERIFY(title->wordWrap());
    QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignBottom);
}

void tst_Ui::minimumSizeFollowsTheFlag()
{
    VorMessageBox box;
    ui()->polishDialog(&box);
    QCOMPARE(box.minimumSize(), QSize(364, 184));

    VorMessageBox natural;
    ui()->setDialogPolishEnabled(false);
    ui()->polishDialog(&natural);
    ui()->setDialogPolishEnabled(true);
    QCOMPARE(natural.minimumSize(), QSize(0, 0));
    QCOMPARE(natural.textLabel()->font().pixelSize(), VorStyle::pixelSizeForPoints(11.5));
}

void tst_Ui::contentGetsATrailingStretch()
{
    VorDialog dialog;
    auto *layout = new QVBoxLayout(dialog.contentWidget());
    layout->addWidget(new QLabel(QStringLiteral("one")));
    ui()->polishDialog(&dialog);
    QCOMPARE(layout->count(), 2);
    QVERIFY(layout->itemAt(1)->spacerItem());
    // Polishing again adds nothing.
    ui()->polishDialog(&dialog);
    QCOMPARE(layout->count(), 2);
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_Ui>(argc, argv, QStringLiteral("tst_ui"));
}

#include "tst_ui.moc"
