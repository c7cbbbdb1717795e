#pragma once

#include "ui/properties/propertypage.h"

#include <QSharedPointer>

class DocClip;
class Document;
class PropertyEditor;
class QHideEvent;
class QShowEvent;

// The caption page of the properties panel. The caption of the selected clip (the owner) lives
// in a text clip of its own on the text track above the owner, spanning the owner, and the
// owner's "TextEffects" names it. The page creates that clip with the first letter typed,
// writes the editors' values to it, drops it when the text is emptied and makes it anew when
// another preset is chosen. It keeps the colour the user last chose per preset, also across
// runs, moves the preview to where the caption is best seen after each change and plays the
// chosen preset's animation on a second click.
class PrivateTextPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit PrivateTextPage(QWidget *parent = nullptr);
    ~PrivateTextPage() override;

    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;
    // The caption clip the page writes to; null while there is no caption.
    QSharedPointer<const DocClip> textClip() const;
    // The editor of a caption property ("Html", "TextColor", "TextPosition", "TextPreset",
    // "TextSize" or "TextAnimationSpeed"); null for other keys.
    PropertyEditor *editor(const QString &property) const;

    void retranslate() override;
    void applyStyle() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Private;
    Private *d;
};
