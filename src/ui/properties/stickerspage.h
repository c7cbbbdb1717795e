#pragma once

#include "ui/properties/linkedclipspage.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

class ClipSelectorToolbar;
class EditableLabel;
class MediaLibraryView;
class VorComboBox;

// The stickers page of the properties panel: built-in pictures laid over the selected clip as
// linked overlay clips. The page names, exchanges and removes them; the row of sticker buttons
// is the panel's shared clip selector toolbar, which the page drives only while it is shown.
// The sticker being edited is placed on the preview by the player.
class StickersPage : public LinkedClipsPage
{
    Q_OBJECT

public:
    StickersPage(ClipSelectorToolbar *clipSelector, QWidget *parent = nullptr);
    ~StickersPage() override;

    ClipSelectorToolbar *clipSelector() const;
    QSharedPointer<DocClip> currentStickerClip() const;
    QList<QSharedPointer<DocClip>> stickerClips() const;
    EditableLabel *titleEdit() const;
    VorComboBox *folderFilter() const;
    MediaLibraryView *libraryView() const;

    void retranslate() override;
    void applyStyle() override;

    void onDocumentChanged(Document *document) override;
    void onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                  const QVariant &value) override;

    void onAddClicked();
    void onViewClicked(const QModelIndex &index);
    void onFilterClicked(const QString &folderUuid);
    void onLinkedClipClicked(const QString &clipUuid);
    void onRemoveClicked(const QString &clipUuid);
    void onTitleEdited(const QString &text);
    void onTitleEditingFinished();

protected:
    void reloadLinkedClips() override;
    void onShowed() override;
    void onHided() override;

private:
    void onVisibilityChanged(bool visible);
    void setLinkedClipSilently(QSharedPointer<DocClip> clip);
    QString clipTitle(const QSharedPointer<DocClip> &clip) const;
    Time playerTime() const;
    void retranslateToolbar();
    void updateFilterTitles();

    QStringList m_filterFolders;
    QList<QSharedPointer<DocClip>> m_stickerClips;
    QSharedPointer<DocClip> m_currentStickerClip;
    QPointer<ClipSelectorToolbar> m_clipSelector;
    EditableLabel *m_titleEdit = nullptr;
    VorComboBox *m_filter = nullptr;
    MediaLibraryView *m_view = nullptr;
    QList<QMetaObject::Connection> m_toolbarConnections;
};
