#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QSharedPointer>
#include <QVariant>

class DocClip;

// The button that opens the clip-duration popup; the popup's choice leaves as a request.
class DurationPopupButton : public VorButton
{
    Q_OBJECT

public:
    DurationPopupButton(int styleButtonType, const char *iconName, QWidget *parent = nullptr);
    ~DurationPopupButton() override;

    // Stored only when it differs.
    void setDocClip(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> docClip() const;
    // Empty without a clip.
    QString clipUuid() const;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &value);

private:
    QSharedPointer<const DocClip> m_clip;
};
