#pragma once

#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class BaseMediaRepository;
class MotionPopupButton;
class VorDelimiter;

// The shared popup that chooses a photo clip's motion effect: no motion, a random one, or one
// of the built-in motion effects, and the clip's motion for every clip.
class MotionPopup : public VorPopupMenu
{
    Q_OBJECT

public:
    using RepositoryFactory = std::function<std::unique_ptr<BaseMediaRepository>()>;

    // Made on first use with the main window as parent; it loads the effects.
    static MotionPopup *instance();

    // The built-in effect that stands for no motion, and the one that picks a motion at random.
    static QString noMotionUuid();
    static QString randomMotionUuid();
    // The icon of that motion effect; empty when the popup does not offer it.
    static QString motionIconPath(const QString &motionUuid);
    // Where the effects come from; the effects repository unless replaced. Applies from the next
    // reload.
    static void setRepositoryFactory(RepositoryFactory factory);

    void reloadMotionEffects();
    void showFor(MotionPopupButton *button);
    MotionPopupButton *button() const;
    // The effect uuids in the order of the column.
    QStringList itemUuids() const;
    VorButton *item(const QString &uuid) const;
    VorButton *applyToAllItem() const;

    void translateUi() override;

private:
    MotionPopup();
    ~MotionPopup() override;

    void onItemToggled(const QString &uuid);
    void onApplyToAll();
    void onHided();
    QString currentMotion() const;

    QPointer<MotionPopupButton> m_button;
    int m_gap = 0;
    QMap<QString, QString> m_iconPaths;
    VorButton *m_noMotionItem = nullptr;
    VorButton *m_randomItem = nullptr;
    VorDelimiter *m_firstDelimiter = nullptr;
    QMap<QString, VorButton *> m_items;
    VorDelimiter *m_secondDelimiter = nullptr;
    VorButton *m_applyToAll = nullptr;
};
