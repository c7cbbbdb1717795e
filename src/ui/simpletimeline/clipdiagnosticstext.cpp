/*
 * Builds the multi-line maintenance report of one clip through a QDebug stream that writes into a
 * QString. It prints the clip's identity and media, then its position and end. Clips with their
 * own media length get trim-based timing; other clips get the plain duration. Visual clips add
 * their transitions. Each uuid list of owned clips follows, resolved through the document with
 * each clip's effect properties, and last every remaining property. A null clip gives an empty
 * string.
 */
#include "ui/simpletimeline/clipdiagnosticstext.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

#include <QDebug>

using namespace ClipProperties;

QString clipDiagnosticsText(Document *document, QSharedPointer<const DocClip> clip)
{
    QString text;
    if (!clip)
        return text;
    QDebug out(&text);
    // nospace and noquote keep the tab-aligned layout free of QDebug's separating spaces and
    // quotes.
    out.nospace().noquote();
    out << "Type:\t\t" << clip->type() << "\nUuid:\t\t" << clip->uuid() << "\nMedia:\t\t"
        << clip->libraryUuid() << "\nSrcFilePath:\t" << clip->filePath() << "\nSrcDuration:\t"
        << clip->mediaDuration();
    out << "\n---"
        << "\nPos:\t\t" << clip->position() << "\nEndPos:\t\t" << clip->end()
        << "\t(pos + duration)";
    // A property that is missing or does not hold a Time prints as a default Time instead of a raw
    // QVariant.
    const auto timeOf = [&](QLatin1String key) {
        const QVariant v = clip->property(key);
        return v.userType() == qMetaTypeId<Time>() ? v.value<Time>() : Time();
    };
    if (clip->hasOwnMediaLength()) {
        out << "\nDuration:\t" << timeOf(ClipDuration)
            << "\t(sourceDuration - leftTrim - rightTrim) / Speed"
            << "\nLeftTrim:\t" << timeOf(LeftTrimSize) << "\nRightTrim:\t" << timeOf(RightTrimSize)
            << "\nSpeed:\t\t" << clip->property(Speed);
    } else {
        out << "\nDuration:\t" << clip->duration();
    }
    if (clip->isVisualType()) {
        out << "\n---"
            << "\nLeftTransition:\t" << clip->property(LeftTransition).value<TransitionInfo>()
            << "\nRightTransition:\t" << clip->property(RightTransition).value<TransitionInfo>();
    }
    const QHash<QString, QVariant> props = clip->properties();
    out << "\n---";
    // These properties hold uuid lists of other clips; each one present is printed with its clips
    // looked up.
    const QStringList listKeys{VideoEffects, TextEffects, MotionEffects, LinkedClips, AudioEffects};
    bool anyList = false;
    for (const QString &key : listKeys) {
        if (!props.contains(key))
            continue;
        anyList = true;
        const QStringList list = props.value(key).toStringList();
        out << "\n" << key << ":\tQStringList(";
        if (list.isEmpty())
            out << "empty)";
        else
            out << QStringLiteral("count: %1)").arg(list.size());
        for (int i = 0; i < list.size(); ++i) {
            // Without a document the lookup gives null, so every entry of the list is reported as
            // not found.
            const QSharedPointer<DocClip> owned = document ? document->clip(list.at(i)) : nullptr;
            if (!owned) {
                out << "\n\t" << i << ". INVALID STATE! Effect clip not found in document!"
                    << list.at(i);
                continue;
            }
            // Only the first twelve characters of the uuid are printed, followed by an ellipsis.
            out << "\n\t" << i << ". ClipUuid: " << list.at(i).left(12) << "..."
                << ", pos: " << owned->position() << ", dur: " << owned->duration()
                << ", type: " << owned->type();
            const QVariantHash effect = owned->property(EffectProperties).toHash();
            for (auto it = effect.constBegin(); it != effect.constEnd(); ++it)
                out << "\n\t\tProp: " << it.key() << ", value: " << it.value();
        }
    }
    if (anyList)
        out << "\n---";
    // These keys are left out of the final dump even for clips whose branch above printed only the
    // plain duration.
    const QStringList timing{ClipPos, ClipDuration,   LeftTrimSize,   RightTrimSize,
                             Speed,   LeftTransition, RightTransition};
    // QHash iteration order, so the remaining properties come out in no fixed order.
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        if (timing.contains(it.key()) || listKeys.contains(it.key()))
            continue;
        out << "\nProp: " << it.key() << ", value: " << it.value();
    }
    return text;
}
