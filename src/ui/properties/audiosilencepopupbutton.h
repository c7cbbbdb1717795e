#pragma once

#include "core/time.h"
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
    // Empty without a clip.
    QString clipUuid() const;
    // The length of the silence item right before the audio clip on its track; 0 when the clip
    // is first on its track or follows anything else.
    Time silenceLength() const;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &value);

private:
    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
};
