/*
 * Keeps the process-wide StorageUi: instance() returns the object last passed to setInstance, else
 * a static default that shows nothing, never cancels and logs message texts, answering button 0.
 */
#include "project/storageui.h"

#include "shared/logger.h"

#include <QAtomicPointer>

namespace {
StorageUi g_storageUiDefault;
QAtomicPointer<StorageUi> g_storageUiCurrent;
} // namespace

StorageUi::~StorageUi() = default;

StorageUi *StorageUi::instance()
{
    // Acquire pairs with the release store in setInstance, so another thread sees the installed
    // object fully built.
    StorageUi *ui = g_storageUiCurrent.loadAcquire();
    return ui ? ui : &g_storageUiDefault;
}

void StorageUi::setInstance(StorageUi *ui)
{
    g_storageUiCurrent.storeRelease(ui);
}

bool StorageUi::isProgressCanceled()
{
    return false;
}

void StorageUi::startProgress(const QString &) {}

void StorageUi::setProgressValue(int) {}

void StorageUi::finishProgress() {}

int StorageUi::messageBox(const QString &text, const QString &, Icon, const QStringList &)
{
    qCInfo(lcDocumentsStorage) << "Message:" << text;
    return 0;
}

void StorageUi::openLinkInExplorer(const QString &) {}

void StorageUi::setAutosaveSuspended(bool) {}
