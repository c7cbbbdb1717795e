#pragma once

#include <QObject>
#include <QPalette>
#include <QSize>

class QFileDialog;
class QRect;

// While it lives, gives every file dialog of Qt's own kind that opens the program's palette and
// a size that shows the folder's contents. Qt falls back to that dialog where the desktop offers
// no chooser of its own; a desktop chooser (portal, GTK, KDE) is left as the desktop draws it.
class VorFileDialogLook : public QObject
{
    Q_OBJECT

public:
    explicit VorFileDialogLook(QObject *parent = nullptr);
    ~VorFileDialogLook() override;

    // The palette of the toolkit style's dialogs: its dialog background, text and accent colours.
    static QPalette palette();
    // The size a dialog gets on a screen with this available area: generous, never off screen.
    static QSize sizeFor(const QRect &availableArea);
    static void apply(QFileDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
