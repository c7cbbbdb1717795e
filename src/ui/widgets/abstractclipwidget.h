#pragma once

#include "ui/thumbs/clippainter.h"

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <memory>

// The base of every clip tile: a checked state that makes the tile focusable, click and
// double-click signals, hover tracking and a close button in the top right corner that fades in
// while the pointer is over the tile. Subclasses paint the tile; the kind must be set before the
// style is applied, because it chooses the close button's look.
class AbstractClipWidget : public QWidget, public ClipPainter
{
    Q_OBJECT

public:
    explicit AbstractClipWidget(QWidget *parent = nullptr);
    ~AbstractClipWidget() override;

    virtual QRect closeButtonRect() const;

    void applyStyle() override;
    void retranslate() override;

    // 0 plain card, 1 graphic storyboard tile, 2 audio storyboard tile.
    int tileKind() const;
    void setTileKind(int kind);
    bool isGraphicTile() const;
    bool isAudioTile() const;

    bool isChecked() const;
    void setChecked(bool checked);
    void setCheckedSilently(bool checked);

    QMargins closeButtonMargins() const;
    bool hasCloseButton() const;
    bool isCloseButtonShown() const;
    void setCloseButtonToolTip(const QString &toolTip);
    void updateCloseButtonGeometry();
    void ensureCloseButton(bool wanted);
    // The wanted button is made when the pointer first comes over the tile, not at once.
    void setCloseButtonOnDemand(bool onDemand);

signals:
    void focused();
    void focusLost();
    void hovered();
    void leaved();
    void checkedChanged(bool checked);
    void clicked();
    void doubleClicked();
    void closeClicked();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovered(bool hovered);
    void fadeCloseButton();
    void makeCloseButton();

    class Private;
    std::unique_ptr<Private> d;
};
