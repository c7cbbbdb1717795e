#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

class DocClip;
class Document;

// The motion badge of a photo clip: it opens the shared motion popup.
class MotionPopupButton : public VorButton
{
    Q_OBJECT

public:
    MotionPopupButton(int styleButtonType, const char *iconName, QWidget *parent = nullptr);
    ~MotionPopupButton() override;

    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;
    // Empty without a clip.
    QString clipUuid() const;

    // The library uuid of the clip's motion effect; the no-motion uuid when it has none or its
    // effect clip is gone, empty without a document or clip or without any motion entry.
    QString motionUuid() const;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &value);

private:
    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
};
