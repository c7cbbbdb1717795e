/*
 * Holds the process-wide LibraryUi: the shell's object when one is installed, otherwise a static
 * default whose progress calls do nothing and whose information box only logs the text.
 */
#include "repositories/libraryui.h"

#include "repositories/repositorieslog.h"

#include <QAtomicPointer>

namespace {
LibraryUi g_libraryUiDefault;
QAtomicPointer<LibraryUi> g_libraryUiCurrent;
} // namespace

LibraryUi::~LibraryUi() = default;

LibraryUi *LibraryUi::instance()
{
    // Acquire pairs with the release in setInstance, so an object installed on one thread is seen
    // fully built on another.
    LibraryUi *ui = g_libraryUiCurrent.loadAcquire();
    return ui ? ui : &g_libraryUiDefault;
}

void LibraryUi::setInstance(LibraryUi *ui)
{
    g_libraryUiCurrent.storeRelease(ui);
}

bool LibraryUi::isProgressVisible()
{
    return false;
}

bool LibraryUi::isProgressCanceled()
{
    return false;
}

void LibraryUi::startProgress(int, const QString &) {}

void LibraryUi::setProgressTitle(const QString &) {}

void LibraryUi::setProgressValue(int) {}

void LibraryUi::finishProgress(int) {}

void LibraryUi::information(const QString &text)
{
    qCInfo(lcRepositories) << "Message:" << text;
}
