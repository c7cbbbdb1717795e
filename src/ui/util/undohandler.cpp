#include "ui/util/undohandler.h"

int registerUiSnapshotType()
{
    return qRegisterMetaType<UiSnapshot>("UiSnapshot");
}
