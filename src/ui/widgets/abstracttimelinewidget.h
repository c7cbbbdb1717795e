#pragma once

#include "core/time.h"
#include "document/docclip.h"
#include "shared/idocumentdependent.h"
#include "uienums.h"
#include "ui/widgets/pagewithtoolbar.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>

class VorWindow;

using DocClipPtr = QSharedPointer<const DocClip>;
Q_DECLARE_METATYPE(DocClipPtr)

// The base of the two timeline pages (the storyboard of a Simple project, the multi-track
// timeline of a Pro one): it follows the current project and is the one interface through which
// the main window drives whichever timeline it shows.
class AbstractTimelineWidget : public PageWithToolbar, public IDocumentDependent
{
    Q_OBJECT

public:
    AbstractTimelineWidget(int signalGroups, int docType, QWidget *parent = nullptr);
    ~AbstractTimelineWidget() override;

    // 0 gives the storyboard, 1 the multi-track timeline, anything else null.
    static AbstractTimelineWidget *create(int docType, VorWindow *parent);

    void retranslate() override = 0;
    virtual void placeOnTimeline(const QObject *mimeData, int index) = 0;
    virtual void changeClipProperty(const QString &clipUuid, const QString &key,
                                    const QVariant &value);
    virtual void selectClip(const QString &clipUuid);
    virtual void onCurrentPageChanged(UiEnums::Page page);
    virtual void setLibraryEmpty(bool empty);
    virtual UiEnums::Pages allowedPages() const;

    int docType() const { return m_docType; }

signals:
    void beginScrubbing(Time frame);
    void endScrubbing(Time frame);
    void selectionChanged(DocClipPtr clip);
    void showPropertyPageRequest(QString clipUuid, UiEnums::Page propPage);
    void closePropertyEditorRequest();

private:
    const int m_docType;
};
