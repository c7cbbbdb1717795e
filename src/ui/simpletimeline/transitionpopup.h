#pragma once

#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QPointer>
#include <QString>
#include <memory>

class SimpleTimelineTransitionButton;
class TransitionPopupSubmenuButton;

// The one menu of transitions that every transition button of the storyboard opens: None,
// Random, the general transitions with the folders of the rest as submenus, and an entry that
// applies the current transition to all clips. It serves one button at a time and reports a
// choice through that button's signals.
class TransitionPopup : public VorPopupMenu
{
    Q_OBJECT

public:
    // Gives one entry its text in the current language.
    struct Translator
    {
        QPointer<VorButton> button;
        QString context;
        QString text;
    };

    // Made on first use with the main window as parent, and filled once.
    static TransitionPopup *instance();
    // Null until instance() made it.
    static TransitionPopup *existingInstance();

    // Opens the popup beside the button, with its transition checked.
    void showFor(SimpleTimelineTransitionButton *button);
    SimpleTimelineTransitionButton *target() const;
    // The transition's or the folder's icon; empty for a uuid the popup does not list.
    QString iconPath(const QString &uuid) const;
    // Shrinks the entries so that the popup fits the available height.
    void fitToHeight(int availableHeight);
    void loadTransitions();
    void applyStyle();
    void translateUi() override;

    VorButton *entryButton(const QString &transitionUuid) const;
    TransitionPopupSubmenuButton *submenuButton(const QString &folderUuid) const;
    VorButton *applyToAllButton() const;

private:
    explicit TransitionPopup(QWidget *parent);
    ~TransitionPopup() override;

    void onEntryToggled(const QString &transitionUuid);
    void onApplyToAll();
    void releaseTarget();
    void updateApplyToAllText();

    class Private;
    std::unique_ptr<Private> d;
};
