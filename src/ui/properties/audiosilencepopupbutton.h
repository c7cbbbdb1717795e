#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

class DocClip;
class Document;

// The button that opens the popup for the silence in front of an audio clip.
class AudioSilencePopupButton : public VorButton
{
    Q_OBJECT

public:
    AudioSilencePopupButton(int styleButtonType, const char *iconName, QWidget *parent = nullptr);
    ~AudioSilencePopupButton() override;

    // A null clip is allowed: the popup then shows no silence and names no clip.
    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &value);

private:
    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
};
