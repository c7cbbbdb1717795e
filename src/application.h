#pragma once

#include "document/types.h"
#include "vordesktopapp/vorapplication.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

class Document;
class MediaLibraryModel;

// The program's application object: the current project and the built-in libraries.
class Application : public VorApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    // The running application object; null when the process has another one.
    static Application *instance();

    // The library that serves a clip type: the current project's own library for media and
    // colours, the built-in models for texts, transitions and effects; null otherwise.
    MediaLibraryModel *libraryModel(Enums::ClipType type) const;
    QVariant libraryItemData(Enums::ClipType type, const QString &itemUuid, int role) const;

    Document *currentDocument() const;
    void setCurrentDocument(Document *document);

signals:
    void currentDocumentChanged(Document *document);

private:
    QPointer<Document> m_currentDocument;
    MediaLibraryModel *m_textPresetsModel = nullptr;
    MediaLibraryModel *m_transitionsModel = nullptr;
    MediaLibraryModel *m_effectsModel = nullptr;
};

QStringList exportExtensions();
QStringList supportedAudioExtensions();
QStringList supportedImageExtensions();
QStringList supportedVideoExtensions();
