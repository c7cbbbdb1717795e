#pragma once

#include "ui/properties/propertypage.h"

#include <QSharedPointer>

class DocClip;
class Document;
class MediaLibraryView;

// The filters page of the properties panel. Each filter put on the clip is an effect clip of
// its own on the effect track above the clip, spanning it; the clip's "VideoEffects" lists
// those effect clips in the order they were applied. The page shows the built-in filters with
// the applied ones selected and numbered by that order; a click puts a filter on or takes it
// off, as one undo step.
class PrivateEffectsPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit PrivateEffectsPage(QWidget *parent = nullptr);
    ~PrivateEffectsPage() override;

    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;

    // Removes every filter of the clip as one undo step; nothing without filters.
    void resetFilters();

    MediaLibraryView *view() const;

    void retranslate() override;
    void applyStyle() override;

private:
    class Private;
    Private *d;
};
