#include "application.h"

#include "document/document.h"
#include "document/metatypes.h"
#include "repositories/medialibrarymodel.h"

#include <QImageReader>

Application::Application(int &argc, char **argv) : VorApplication(argc, argv)
{
    registerMetaTypes();
    m_textPresetsModel = new MediaLibraryModel(this);
    m_transitionsModel = new MediaLibraryModel(this);
    m_effectsModel = new MediaLibraryModel(this);
}

Application::~Application() = default;

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

MediaLibraryModel *Application::libraryModel(Enums::ClipType type) const
{
    switch (type) {
    case Enums::VideoClip:
    case Enums::AudioClip:
    case Enums::PhotoClip:
    case Enums::ColorClip: {
        Document *doc = m_currentDocument.data();
        return doc ? doc->mediaLibraryModel() : nullptr;
    }
    case Enums::TextClip:
        return m_textPresetsModel;
    case Enums::TransitionClip:
        return m_transitionsModel;
    case Enums::EffectClip:
        return m_effectsModel;
    default:
        return nullptr;
    }
}

QVariant Application::libraryItemData(Enums::ClipType type, const QString &itemUuid, int role) const
{
    MediaLibraryModel *model = libraryModel(type);
    if (!model)
        return QVariant();
    return model->dataForUuid(itemUuid, role);
}

Document *Application::currentDocument() const
{
    return m_currentDocument.data();
}

void Application::setCurrentDocument(Document *document)
{
    if (m_currentDocument.data() == document)
        return;
    m_currentDocument = document;
    emit currentDocumentChanged(document);
}

QStringList exportExtensions()
{
    return {QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mp3")};
}

QStringList supportedAudioExtensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("wav"),  QStringLiteral("ac3"),
            QStringLiteral("dts"), QStringLiteral("flac"), QStringLiteral("alac"),
            QStringLiteral("m4a")};
}

QStringList supportedImageExtensions()
{
    QStringList result;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        result.append(QString::fromLatin1(format));
    return result;
}

QStringList supportedVideoExtensions()
{
    return {QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("avi"),
            QStringLiteral("webm"), QStringLiteral("vob"), QStringLiteral("mts"),
            QStringLiteral("mkv"),  QStringLiteral("m4v"), QStringLiteral("mpg"),
            QStringLiteral("mpeg"), QStringLiteral("wmv"), QStringLiteral("m2ts")};
}
