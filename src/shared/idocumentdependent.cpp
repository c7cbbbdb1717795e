/*
 * Lets a QObject follow the application's current document. IDocumentDependent listens to
 * Application::currentDocumentChanged, and on each switch it drops its old connections and wires
 * the document signals selected by the group flags to virtual onDoc hooks that do nothing by
 * default. It then calls onDocumentChanged and replays the current durations and aspect ratio.
 * Every connection it makes is kept in m_connections, so one disconnectAll undoes them all.
 * IDocClipDependent builds on the clip-property group to watch a single DocClip, caching its
 * position so that clip shifts can be detected and reported as position changes.
 */
#include "shared/idocumentdependent.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "shared/logger.h"
#include "vordesktopapp/tracelogger.h"

#include <QObject>
#include <QTimer>

namespace {

QString observerName(QObject *owner)
{
    const QString name = owner->objectName();
    // Falls back to the class name when the owner has no object name.
    return name.isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : name;
}

void logInvoke(const QString &name, const char *hook)
{
    // Checks the category first, so the message is built only when info logging is on.
    if (lcApp().isInfoEnabled())
        qCInfo(lcApp).noquote()
            << QStringLiteral("Invoke %1->%2()").arg(name, QLatin1String(hook)).toUtf8();
}

} // namespace

IDocumentDependent::IDocumentDependent(int groups, QObject *owner)
    : m_groups(groups), m_owner(owner)
{
    Application *app = Application::instance();
    // Without an application or an owner, nothing is followed and no hook ever runs.
    if (!app || !owner)
        return;
    // The owner is the connection's context, so the connection ends with the owner.
    QObject::connect(app, &Application::currentDocumentChanged, owner,
                     [this](Document *document) { onAppDocumentChanged(document); });
    if (app->currentDocument()) {
        // Deferred to the event loop because, if run from this constructor, the virtual hooks
        // would not reach the overrides of the class still being built.
        QTimer::singleShot(0, owner, [this] {
            if (Application *a = Application::instance())
                onAppDocumentChanged(a->currentDocument());
        });
    }
}

IDocumentDependent::~IDocumentDependent()
{
    disconnectAll();
}

// The default hooks do nothing; subclasses override only those for the groups they follow.
void IDocumentDependent::onDocGraphicalDurationChanged(const Time &) {}
void IDocumentDependent::onDocTotalDurationChanged(const Time &) {}
void IDocumentDependent::onDocAspectRatioChanged(double) {}
void IDocumentDependent::onDocTrackAdded(const QString &) {}
void IDocumentDependent::onDocTrackDeleted(const QString &) {}
void IDocumentDependent::onDocTrackIndexChanged(const QString &, int, int) {}
void IDocumentDependent::onDocTrackPropertyChanged(const QString &, const QString &,
                                                   const QVariant &)
{}

void IDocumentDependent::onDocClipsShifted(const ClipShift &) {}
void IDocumentDependent::onDocClipAdded(const QString &, const QString &) {}
void IDocumentDependent::onDocClipDeleted(const QString &, const QString &) {}
void IDocumentDependent::onDocClipMovedToAnotherTrack(const QString &, const QString &,
                                                      const QString &)
{}
void IDocumentDependent::onDocClipPropertyChanged(const QString &, const QString &,
                                                  const QVariant &)
{}

Document *IDocumentDependent::document() const
{
    return m_document.data();
}

bool IDocumentDependent::hasDocument() const
{
    return !m_document.isNull();
}

void IDocumentDependent::addConnection(const QMetaObject::Connection &connection)
{
    // Failed connects are not stored.
    if (connection)
        m_connections.append(connection);
}

void IDocumentDependent::disconnectAll()
{
    // takeFirst empties the list as it goes, so a second call does nothing.
    while (!m_connections.isEmpty())
        QObject::disconnect(m_connections.takeFirst());
}

void IDocumentDependent::onFollowedDocumentDestroyed()
{
    // The destroyed document can no longer signal, so its connections are dropped before the
    // observer hears of the null document.
    disconnectAll();
    onDocumentChanged(nullptr);
}

void IDocumentDependent::onAppDocumentChanged(Document *document)
{
    // The first change always goes through, even for a null document, so onDocumentChanged runs at
    // least once; later repeats of the same document are ignored.
    if (document == m_document.data() && !m_firstChange)
        return;
    const QString name = observerName(m_owner);
    TraceLogger trace(QStringLiteral("Change document for ") + name,
                      "IDocumentDependent::onAppDocumentChanged", lcApp(), QtInfoMsg);
    m_firstChange = false;
    // Old connections go first, so the previous document can no longer reach the hooks.
    disconnectAll();
    m_document = document;
    Document *doc = m_document.data();
    if (doc) {
        // A direct connection with the document as context, so the notice runs at once in the
        // destroying thread.
        addConnection(QObject::connect(
            doc, &QObject::destroyed, doc, [this] { onFollowedDocumentDestroyed(); },
            Qt::DirectConnection));
        // The other hooks use the owner as context: they are dropped when the owner dies and run
        // in the owner's thread.
        QObject *o = m_owner;
        if (m_groups & Durations) {
            addConnection(
                QObject::connect(doc, &Document::graphicalDurationChanged, o,
                                 [this](const Time &d) { onDocGraphicalDurationChanged(d); }));
            addConnection(
                QObject::connect(doc, &Document::totalDurationChanged, o,
                                 [this](const Time &d) { onDocTotalDurationChanged(d); }));
        }
        if (m_groups & AspectRatio)
            addConnection(QObject::connect(doc, &Document::aspectRatioChanged, o,
                                           [this](double a) { onDocAspectRatioChanged(a); }));
        if (m_groups & TrackStructure) {
            addConnection(QObject::connect(doc, &Document::trackAdded, o,
                                           [this](const QString &t) { onDocTrackAdded(t); }));
            addConnection(QObject::connect(doc, &Document::trackDeleted, o,
                                           [this](const QString &t) { onDocTrackDeleted(t); }));
            addConnection(QObject::connect(doc, &Document::trackIndexChanged, o,
                                           [this](const QString &t, int oldIndex, int newIndex) {
                                               onDocTrackIndexChanged(t, oldIndex, newIndex);
                                           }));
        }
        if (m_groups & TrackProperties)
            addConnection(
                QObject::connect(doc, &Document::trackPropertyChanged, o,
                                 [this](const QString &t, const QString &p, const QVariant &v) {
                                     onDocTrackPropertyChanged(t, p, v);
                                 }));
        if (m_groups & ClipStructure) {
            addConnection(QObject::connect(
                doc, &Document::clipAdded, o,
                [this](const QString &c, const QString &t) { onDocClipAdded(c, t); }));
            addConnection(QObject::connect(
                doc, &Document::clipDeleted, o,
                [this](const QString &c, const QString &t) { onDocClipDeleted(c, t); }));
            addConnection(
                QObject::connect(doc, &Document::clipMovedToAnotherTrack, o,
                                 [this](const QString &c, const QString &from, const QString &to) {
                                     onDocClipMovedToAnotherTrack(c, from, to);
                                 }));
        }
        if (m_groups & ClipProperties) {
            addConnection(
                QObject::connect(doc, &Document::clipEdited, o,
                                 [this](const QString &c, const QString &p, const QVariant &v) {
                                     onDocClipPropertyChanged(c, p, v);
                                 }));
            addConnection(QObject::connect(doc, &Document::clipsShifted, o,
                                           [this](const ClipShift &s) { onDocClipsShifted(s); }));
        }
    }
    logInvoke(name, "onDocumentChanged");
    // Called after the wiring, so signals emitted from inside the hook already reach the other
    // hooks.
    onDocumentChanged(doc);
    // Re-read after the hook: if the document went away meanwhile, nothing is replayed.
    doc = m_document.data();
    if (!doc)
        return;
    // Replays the current values so the observer starts in step with the new document without
    // waiting for a change signal.
    if (m_groups & Durations) {
        logInvoke(name, "onDocGraphicalDurationChanged");
        onDocGraphicalDurationChanged(doc->graphicalDuration());
        logInvoke(name, "onDocTotalDurationChanged");
        onDocTotalDurationChanged(doc->totalDuration());
    }
    if (m_groups & AspectRatio) {
        logInvoke(name, "onDocAspectRatioChanged");
        onDocAspectRatioChanged(doc->aspectRatio());
    }
}

// Follows only the clip-property group, which covers clip edits and shifts.
IDocClipDependent::IDocClipDependent(QObject *owner) : IDocumentDependent(ClipProperties, owner) {}

IDocClipDependent::~IDocClipDependent()
{
    m_clip.reset();
}

void IDocClipDependent::onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                                 const QVariant &value)
{
    // The cached position is updated even while watching is off, so shift detection stays correct.
    if (m_clip && m_clip->uuid() == clipUuid && property == ::ClipProperties::ClipPos)
        m_watchedPosition = m_clip->position();
    // The hook fires only for the watched clip and only while watching is enabled.
    if (m_watchEnabled && m_clip && m_clip->uuid() == clipUuid)
        onWatchedClipPropertyChanged(property, value);
}

void IDocClipDependent::onDocClipsShifted(const ClipShift &shift)
{
    if (!m_clip || !hasDocument())
        return;
    const QString uuid = m_clip->uuid();
    // The cached position serves as the position before the shift, while the clip's own position
    // is read below as the new one.
    const Time before = m_watchedPosition;
    // A shift that does not move this clip is ignored.
    if (shift.timesMoved(uuid, document()->trackOfClip(uuid), before) == 0)
        return;
    m_watchedPosition = m_clip->position();
    // The move is reported as a ClipPos change carrying the new position.
    if (m_watchEnabled)
        onWatchedClipPropertyChanged(::ClipProperties::ClipPos,
                                     QVariant::fromValue(m_watchedPosition));
}

void IDocClipDependent::setClip(QSharedPointer<DocClip> clip)
{
    // Setting the same clip again changes nothing and calls no hook.
    if (clip.data() == m_clip.data())
        return;
    m_clip = clip;
    // A null clip resets the cached position to a default Time.
    m_watchedPosition = clip ? clip->position() : Time();
    onWatchedClipChanged(clip);
}
