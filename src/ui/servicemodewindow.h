#pragma once

#include "shared/idocumentdependent.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QPointF>
#include <QString>

class Document;

// The maintenance mode's diagnostics window: live focus and mouse information, a test bench of
// the program's boxes, notifications and progress displays, the translations, the current
// project's undo history and the multi-track timeline. Deletes itself when closed.
class ServiceModeWindow : public VorWindow, public IDocumentDependent
{
    Q_OBJECT

public:
    explicit ServiceModeWindow(QWidget *parent = nullptr);
    ~ServiceModeWindow() override;

    void readState() override;
    void writeState() override;
    void onDocumentChanged(Document *document) override;

    // "Name(Class, 0x0000abcd, x:.., y:.., w:.., h: ..)"; the geometry part for widgets only.
    static QString objectInfo(const QObject *object);
    static QString pointInfo(const QPointF &point);

    // Kept between the openings of the "Remember choice" box for the whole run.
    static bool rememberChoiceState;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Private;
    Private *d;
};
