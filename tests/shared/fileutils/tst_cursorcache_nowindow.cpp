/*
 * Runs as its own process so that CursorCache is first asked before any main window exists. It
 * checks that ids 0 to 7 are arrow cursors then, and still are after a main window is created.
 */
#include "shared/cursorcache.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QTest>

namespace {

class NoWindowTestUi : public VorUi
{
public:
    using VorUi::VorUi;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::Custom_D2D_Compatible;
    }
    void showNewVersionAvailable(const QString &, const QString &, const QString &) override {}

protected:
    VorWindow *createMainWindow() override { return new VorWindow; }
};

} // namespace

// The cursors are built on the first call only; without a main window then they stay arrows.
class TstCursorCacheNoWindow : public QObject
{
    Q_OBJECT

private slots:
    void arrowsWithoutMainWindow();
};

void TstCursorCacheNoWindow::arrowsWithoutMainWindow()
{
    // This first call happens before any VorUi or main window exists.
    for (int id = 0; id < 8; ++id)
        QCOMPARE(CursorCache::cursor(id).shape(), Qt::ArrowCursor);
    NoWindowTestUi ui;
    ui.createMainWindowIfNotExists();
    QVERIFY(ui.mainWindow());
    // A main window now exists, but the cursors from the first call are kept.
    for (int id = 0; id < 8; ++id)
        QCOMPARE(CursorCache::cursor(id).shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TstCursorCacheNoWindow)
#include "tst_cursorcache_nowindow.moc"
