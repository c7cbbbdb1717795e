#pragma once

// Makes the document model's value types known to Qt's meta-type system: QVariant, queued
// signals and settings streams. Called once by the application object.
void registerMetaTypes();
