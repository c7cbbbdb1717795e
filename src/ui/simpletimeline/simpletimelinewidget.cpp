#include "ui/simpletimeline/simpletimelinewidget.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "vordesktopapp/vorstyle.h"

#include <QPointer>

namespace {
constexpr int kGraphicTileSizeId = 1008;
constexpr int kTileSpacingId = 1044;
} // namespace

class SimpleTimelineWidget::Private
{
public:
    QPointer<Document> document;
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
};

SimpleTimelineWidget::SimpleTimelineWidget(QWidget *parent)
    : AbstractTimelineWidget(IDocumentDependent::AllGroups, 0, parent),
      d(std::make_unique<Private>())
{
    d->commands.setNavigator(&d->navigator);
}

SimpleTimelineWidget::~SimpleTimelineWidget()
{
    // A silence drag still open is closed, so that no undo group outlives the page.
    d->commands.closeAudioSilenceChange();
}

void SimpleTimelineWidget::retranslate() {}

void SimpleTimelineWidget::placeOnTimeline(const QObject *, int) {}

void SimpleTimelineWidget::onDocumentChanged(Document *document)
{
    d->commands.closeAudioSilenceChange();
    d->document = document;
    d->navigator.setDocument(document);
    d->commands.setDocument(document);
}

void SimpleTimelineWidget::changeClipProperty(const QString &clipUuid, const QString &key,
                                              const QVariant &value)
{
    // Until the storyboard dispatches every request itself, the main window's split goes
    // straight to the edit commands.
    if (key == ClipProperties::SplitHelper) {
        d->commands.splitClip(clipUuid, value.value<Time>());
        return;
    }
    if (key != ClipProperties::AudioSilenceDurationHelper) {
        AbstractTimelineWidget::changeClipProperty(clipUuid, key, value);
        return;
    }
    if (!value.isValid()) {
        d->commands.closeAudioSilenceChange();
        return;
    }
    if (!d->document)
        return;
    // The silence in front of the clip reaches from the end of the clip before it (or from
    // the start of the silence that is there already) to the place asked for.
    const QSharedPointer<DocClip> prev = d->navigator.prevClip(clipUuid);
    Time base;
    if (prev && SimpleTimelineNavigator::isSilenceClip(prev))
        base = prev->position();
    else if (prev)
        base = prev->end();
    const Time target = timeAtGraphicX(value.toInt());
    d->commands.changeAudioSilence(clipUuid, target < base ? Time() : target - base);
}

Time SimpleTimelineWidget::timeAtGraphicX(int x) const
{
    if (!d->document || x <= 0)
        return Time();
    const int step = VorStyle::instance()->size(kGraphicTileSizeId).width() +
                     VorStyle::instance()->metric(kTileSpacingId);
    const QString row = d->document->mainVideoTrack(false);
    if (step <= 0 || row.isEmpty())
        return Time();
    const QSharedPointer<DocClip> clip = d->navigator.clipAt(row, x / step);
    if (!clip)
        return d->navigator.trackEnd(row);
    const double fraction = double(x % step) / step;
    return clip->position() + Time(qint64(double(clip->duration().ticks()) * fraction));
}

void SimpleTimelineWidget::selectClip(const QString &clipUuid)
{
    // Until the tiles keep a selection, the clip asked for is reported as the selected one;
    // an empty uuid clears the selection and an unknown one leaves it.
    DocClipPtr clip;
    if (!clipUuid.isEmpty()) {
        clip = d->document ? DocClipPtr(d->document->clip(clipUuid)) : DocClipPtr();
        if (!clip)
            return;
    }
    emit selectionChanged(clip);
}
