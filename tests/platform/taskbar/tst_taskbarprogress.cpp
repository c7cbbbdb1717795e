#include "platform/taskbar/taskbarprogress.h"
#include "recordingtaskbarprogress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

class TstTaskbarProgress : public QObject
{
    Q_OBJECT

private slots:
    void defaultFormBelongsToItsWindow();
    void installedFactoryMakesTheProgress();
};

void TstTaskbarProgress::defaultFormBelongsToItsWindow()
{
    auto *window = new QObject;
    QPointer<plat::taskbar::Progress> progress = plat::taskbar::createProgress(window);
    QVERIFY(progress);
    QCOMPARE(progress->parent(), window);
    QVERIFY(!dynamic_cast<RecordingTaskbarProgress *>(progress.data()));
    // Every value is taken and nothing is shown.
    progress->setMinimum(0);
    progress->setMaximum(0);
    progress->setValue(37);
    progress->setPaused(true);
    progress->setVisible(true);
    delete window;
    QVERIFY(!progress);
}

void TstTaskbarProgress::installedFactoryMakesTheProgress()
{
    QObject window;
    {
        RecordingTaskbarProgress::Installer installer;
        plat::taskbar::Progress *made = plat::taskbar::createProgress(&window);
        QCOMPARE(made, installer.last.data());
        QCOMPARE(installer.count, 1);
        made->setMaximum(100);
        made->setValue(37);
        QCOMPARE(installer.last->calls, QStringList({"maximum 100", "value 37"}));
    }
    // Gone with its installer: the default comes back.
    plat::taskbar::Progress *again = plat::taskbar::createProgress(&window);
    QVERIFY(!dynamic_cast<RecordingTaskbarProgress *>(again));
}

QTEST_GUILESS_MAIN(TstTaskbarProgress)

#include "tst_taskbarprogress.moc"
