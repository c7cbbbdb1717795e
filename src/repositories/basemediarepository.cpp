#include "repositories/basemediarepository.h"

#include <QCoreApplication>

BaseMediaRepository::BaseMediaRepository(QObject *parent) : QObject(parent) {}

BaseMediaRepository::~BaseMediaRepository() = default;

void BaseMediaRepository::load(QVector<MediaLibraryItem> &) {}

void BaseMediaRepository::categories(QVector<MediaFolder> &) {}

QList<QPair<QString, QString>> BaseMediaRepository::audioEffects()
{
    static const char *const ctx = "Repositories_AudioEffects";
    return {
        {NoAudioEffectUuid, QCoreApplication::translate(ctx, "No effect")},
        {QStringLiteral("{bc4a0f5e-0266-4335-af7d-731b9c8c0206}"),
         QCoreApplication::translate(ctx, "Chipmunk")},
        {QStringLiteral("{a87ff3ee-8620-41ef-8760-3c289cd524de}"),
         QCoreApplication::translate(ctx, "Echo")},
        {QStringLiteral("{f8a70558-e098-4a28-9d0f-f27f1534d141}"),
         QCoreApplication::translate(ctx, "Chorus")},
        {QStringLiteral("{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}"),
         QCoreApplication::translate(ctx, "Robot voice")},
    };
}
