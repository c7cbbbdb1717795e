#pragma once

#include "core/time.h"
#include "shared/idocumentdependent.h"
#include "ui/widgets/pagewithtoolbar.h"
#include "uienums.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class ClipSelectorToolbar;
class CropEditor;
class DocClip;
class PropertyEditor;
class PropertyPage;

// The main window's page for the properties of the clip selected on the storyboard: a stack
// of property pages. It shows the clip's values in its editors, writes what the user changes
// back as undoable document changes, offers a reset on the pages that allow it and feeds the
// crop editor the frame under the player's position.
class ClipPropertiesWidget : public PageWithToolbar, public IDocumentDependent
{
    Q_OBJECT

public:
    ClipPropertiesWidget(ClipSelectorToolbar *clipSelector, QWidget *parent = nullptr);
    ~ClipPropertiesWidget() override;

    // Values without a page of their own change nothing.
    void setPage(UiEnums::Page page);
    UiEnums::Page page() const;
    void setDocClip(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> docClip() const;
    ClipSelectorToolbar *clipSelector() const;

    // True when the picture-in-picture page is shown and takes the dropped files itself.
    bool acceptDroppedFiles(const QStringList &files);
    void onPlayerPosChanged(const Time &position);

    PropertyPage *pageWidget(UiEnums::Page page) const;
    // The editor of a key of the general, audio or crop page; null for other keys.
    PropertyEditor *editor(const QString &property) const;
    CropEditor *cropEditor() const;

    // What the crop page reads of the player: its state (a Player::State) and the time it
    // stands at. The main window's player unless replaced (tests).
    void setPlayerSource(std::function<int()> state, std::function<Time()> currentTime);
    // Monotonic milliseconds that time the crop frame's refresh; replaceable for tests.
    void setClock(std::function<qint64()> clock);

    void retranslate() override;
    void applyStyle() override;

    // IDocumentDependent
    void onDocumentChanged(Document *document) override;
    void onDocAspectRatioChanged(double aspectRatio) override;
    void onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                  const QVariant &value) override;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &newValue);

private:
    void onEditorPropertyChanged(const QString &property, bool insideChanging);

    class Private;
    Private *d;
};
