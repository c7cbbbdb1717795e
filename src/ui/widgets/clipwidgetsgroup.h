#pragma once

#include "ui/widgets/abstractclipwidget.h"

#include <QObject>
#include <QPointer>
#include <vector>

using AbstractClipWidgetPtr = QPointer<AbstractClipWidget>;

// Single selection over the clip tiles registered with it: exactly the selected tile is checked.
// Tiles are held weakly, so an owner may delete a tile at any time; the group then forgets it
// and, when it was the selection, announces the empty selection once.
class ClipWidgetsGroup : public QObject
{
    Q_OBJECT

public:
    explicit ClipWidgetsGroup(QObject *parent = nullptr);
    ~ClipWidgetsGroup() override;

    void registerClipWidget(AbstractClipWidgetPtr widget);

    AbstractClipWidgetPtr selection() const;
    // Null clears the selection.
    void setSelection(AbstractClipWidgetPtr widget);

    // Registered tiles that still live, in registration order.
    QList<AbstractClipWidget *> clipWidgets() const;

signals:
    void selectionChanged(AbstractClipWidgetPtr selection);
    void clicked(AbstractClipWidgetPtr widget);

private:
    void onClipClicked();
    void onClipCheckedChanged();
    void onClipDestroyed(QObject *object);

    AbstractClipWidgetPtr m_selection;
    std::vector<AbstractClipWidgetPtr> m_widgets;
};
