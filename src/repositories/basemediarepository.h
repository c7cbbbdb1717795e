#pragma once

#include "repositories/medialibraryitem.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

// Built-in items that the document model and the project file name by uuid.
inline const QString NoAudioEffectUuid = QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}");
inline const QString NoTextPresetUuid = QStringLiteral("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}");
// Written without braces: project files store it that way.
inline const QString SilenceItemUuid = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");

// Source of the built-in items and folders of a library.
class BaseMediaRepository : public QObject
{
    Q_OBJECT
public:
    explicit BaseMediaRepository(QObject *parent = nullptr);
    ~BaseMediaRepository() override;

    // Append the repository's items / folders; never clear the vector.
    virtual void load(QVector<MediaLibraryItem> &items);
    virtual void categories(QVector<MediaFolder> &folders);

    // The voice effects a clip can carry: (uuid, translated name).
    static QList<QPair<QString, QString>> audioEffects();
};
