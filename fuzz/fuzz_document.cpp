// Applies the edits a fuzz input describes to a fresh project, then checks that each undo and
// each redo gives back, clip by clip, the state that edit had left.
#include "application.h"
#include "core/time.h"
#include "document/croplogic.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/medialibrarymodel.h"

#include <QBuffer>
#include <QDebug>
#include <QStandardPaths>
#include <QUndoStack>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads the fuzz bytes in order. Past the end, byte() gives 0 instead of failing, so a short input
// still drives every step, with zeros.
struct FuzzInput
{
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    bool empty() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // A choice in [0, n) from the next byte, or 0 when n is not positive.
    int pick(int n) { return n > 0 ? byte() % n : 0; }
};

// Flattens each clip into one comparable string: its track as both the document and the clip
// report it, its position, its duration, and its properties in sorted key order so that container
// order cannot cause a mismatch. Adds a "~tracks" entry with the track order and the aspect ratio.
QMap<QString, QString> fuzzState(Document *doc)
{
    QMap<QString, QString> state;
    for (const QString &uuid : doc->clipUuids()) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        QString text;
        QDebug dbg(&text);
        dbg << doc->trackOfClip(uuid) << clip->trackUuid() << clip->position() << clip->duration();
        const auto props = clip->properties();
        QStringList keys = props.keys();
        keys.sort();
        for (const QString &key : keys)
            dbg << key << props.value(key);
        state.insert(uuid, text);
    }
    QString tracks;
    QDebug(&tracks) << doc->trackUuidsByIndex() << doc->aspectRatio();
    state.insert(QStringLiteral("~tracks"), tracks);
    return state;
}

// Creates the application once for all inputs and never deletes it. argc and argv are static
// because Qt needs them to stay valid while the application object lives.
Application *fuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char *argv[] = {name, nullptr};
    static Application *app = [] {
        // Test mode keeps standard paths away from the user's real locations.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
        return new Application(argc, argv);
    }();
    return app;
}

// Duration is set only for a positive length and image size only for a valid size, so the photo
// item has no duration and the audio item has no image size.
MediaLibraryItem fuzzItem(Enums::ClipType type, const char *uuid, qint64 seconds, QSize size)
{
    MediaLibraryItem item;
    item.type = type;
    item.uuid = QString::fromLatin1(uuid);
    if (seconds > 0)
        item.properties.insert(QStringLiteral("Duration"),
                               QVariant::fromValue(Time(seconds * Time::TicksPerSecond)));
    if (size.isValid())
        item.properties.insert(QStringLiteral("ImageSize"), size);
    return item;
}

// With FUZZ_DOCUMENT_VERBOSE set, a mismatch prints both states before aborting.
void fuzzCheck(const QMap<QString, QString> &now, const QMap<QString, QString> &expected,
               const char *phase, int index)
{
    if (now == expected)
        return;
    if (qEnvironmentVariableIsSet("FUZZ_DOCUMENT_VERBOSE")) {
        fprintf(stderr, "%s mismatch at index %d\n", phase, index);
        // Only keys of the expected state are walked, so a clip present only in the current state
        // is not printed.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (now.value(it.key()) != it.value())
                fprintf(stderr, "expected %s\n     got %s\n", qPrintable(it.value()),
                        qPrintable(now.value(it.key())));
        }
    }
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzApp();
    FuzzInput in{data, size};
    // The first byte picks the mode; an empty input reads 0 and gives Pro.
    Document doc(in.byte() % 2 ? Enums::Simple : Enums::Pro, 16.0 / 9.0);
    Application::instance()->setCurrentDocument(&doc);
    doc.mediaLibraryModel()->mergeItems({fuzzItem(Enums::VideoClip, "{v}", 10, QSize(1920, 1080)),
                                         fuzzItem(Enums::AudioClip, "{a}", 7, QSize()),
                                         fuzzItem(Enums::PhotoClip, "{p}", 0, QSize(600, 800))});
    // Tracks 0 and 1 are video tracks; track 2 is the audio track.
    QStringList tracks{doc.mainVideoTrack(), doc.addTrack(Enums::VideoTrack),
                       doc.addTrack(Enums::AudioTrack)};
    QUndoStack *stack = doc.undoStack();
    // The state after each edit, by the undo stack index it left; a merge or a macro keeps
    // the index, and the latest state at an index is the one undo and redo must give back.
    QMap<int, QMap<QString, QString>> states;
    states.insert(stack->index(), fuzzState(&doc));
    QStringList clips;
    static const char *const keys[] = {
        "ClipPos", "ClipDuration", "Speed",           "LeftTrimSize",      "RightTrimSize",
        "Volume",  "Reverse",      "PosDurationPair", "LeftRightTrimSize", "Hue"};
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        // Empty until a clip is added. Deleted clips stay in the list, so later steps may still
        // name them.
        const QString clip = clips.isEmpty() ? QString() : clips.at(in.pick(clips.size()));
        // A signed byte times 1234567 ticks, so 0xFF gives -1234567 and 0x7F gives 156790009.
        const auto ticks = [&in] { return Time(qint64(int8_t(in.byte())) * 1234567); };
        const int op = in.pick(8);
        if (qEnvironmentVariableIsSet("FUZZ_DOCUMENT_VERBOSE"))
            fprintf(stderr, "step %d op %d clip %s\n", step, op, qPrintable(clip));
        // Cases 2 and 3 share one branch, so a property edit is twice as likely as any other
        // operation.
        switch (op) {
        case 0: {
            const int kind = in.pick(3);
            const Enums::ClipType type = kind == 0   ? Enums::VideoClip
                                         : kind == 1 ? Enums::AudioClip
                                                     : Enums::PhotoClip;
            const char *lib = kind == 0 ? "{v}" : kind == 1 ? "{a}" : "{p}";
            // Audio clips always go on the audio track; the others go on either video track.
            const QString uuid = doc.addClip(type, tracks.at(kind == 1 ? 2 : in.pick(2)),
                                             QString::fromLatin1(lib), ticks(), ticks());
            if (!uuid.isEmpty())
                clips << uuid;
            break;
        }
        case 1:
            doc.deleteClip(clip);
            break;
        case 2:
        case 3: {
            const QString key = QString::fromLatin1(keys[in.pick(10)]);
            QVariant value;
            // Speed is a signed byte divided by 16, so it ranges from -8.0 to 7.9375. Because &&
            // binds tighter than ||, the pair branch takes only PosDurationPair and
            // LeftRightTrimSize; the other four time keys get a single Time.
            if (key == QLatin1String("Speed"))
                value = double(int8_t(in.byte())) / 16.0;
            else if (key == QLatin1String("Volume") || key == QLatin1String("Hue"))
                value = int(in.byte());
            else if (key == QLatin1String("Reverse"))
                value = bool(in.byte() & 1);
            else if (key.endsWith(QLatin1String("Pair")) ||
                     key.endsWith(QLatin1String("TrimSize")) &&
                         key.startsWith(QLatin1String("LeftRight")))
                value = QVariant::fromValue(TimePair{ticks(), ticks()});
            else
                value = QVariant::fromValue(ticks());
            // The final flag is the low bit of the next byte.
            doc.setClipPropertyUndoable(clip, key, value, in.byte() & 1);
            break;
        }
        case 4:
            doc.moveClipToTrack(clip, tracks.at(in.pick(2)));
            break;
        case 5:
            // The target index runs from 0 to 4, so it can go past the last of the three tracks.
            doc.setTrackIndexUndoable(tracks.at(in.pick(3)), in.pick(5));
            break;
        case 6:
            doc.changeAspectRatio(in.byte() % 2 ? 1.0 : 9.0 / 16.0);
            break;
        case 7:
            CropLogic::writePreset(&doc, clip, CropLogic::CropPreset(in.pick(5)));
            break;
        }
        // An edit that leaves the index unchanged overwrites the state recorded for that index.
        states.insert(stack->index(), fuzzState(&doc));
    }
    // Undoes down to the bottom of the stack. fuzzState always has a "~tracks" entry, so an index
    // with no recorded state yields an empty map that never matches, and the run aborts.
    while (stack->canUndo()) {
        stack->undo();
        fuzzCheck(fuzzState(&doc), states.value(stack->index()), "undo", stack->index());
    }
    // Then redoes every edit, checking each index against the same recorded states.
    while (stack->canRedo()) {
        stack->redo();
        fuzzCheck(fuzzState(&doc), states.value(stack->index()), "redo", stack->index());
    }
    // Cleared before doc goes out of scope.
    Application::instance()->setCurrentDocument(nullptr);
    return 0;
}
