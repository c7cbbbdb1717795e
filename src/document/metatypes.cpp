/*
 * Registers the document's value types and enumerations with Qt's meta-type system so they can
 * travel in QVariant, queued signals and QDataStream. Named types go through registerNamed, which
 * returns the id already bound to a name instead of registering it again. Time and TransitionInfo
 * also get comparators and debug output, and Time gets stream operators. Each listed enumeration
 * gets stream operators that write it as a qint32.
 */
#include "document/metatypes.h"

#include "core/time.h"
#include "document/croplogic.h"
#include "document/document.h"
#include "document/types.h"
#include "uienums.h"

#include <QDataStream>
#include <QDebug>
#include <QMetaType>

namespace {

template <typename E> void saveEnumValue(QDataStream &stream, const void *value)
{
    stream << qint32(*static_cast<const E *>(value));
}

template <typename E> void loadEnumValue(QDataStream &stream, void *value)
{
    // v starts at 0, so a failed read yields the enum value 0.
    qint32 v = 0;
    stream >> v;
    *static_cast<E *>(value) = E(v);
}

// Enumerations travel through streams as a qint32 of their value.
template <typename E> void registerEnumStreams()
{
    QMetaType::registerStreamOperators(qMetaTypeId<E>(), &saveEnumValue<E>, &loadEnumValue<E>);
}

template <typename T> int registerNamed(const char *name)
{
    // A name already known keeps its id, so a second call returns that id instead of registering
    // the name again.
    const int existing = QMetaType::type(name);
    if (existing != QMetaType::UnknownType)
        return existing;
    return qRegisterMetaType<T>(name);
}

} // namespace

void registerMetaTypes()
{
    registerNamed<Time>("Time");
    qRegisterMetaTypeStreamOperators<Time>("Time");
    QMetaType::registerComparators<Time>();
    QMetaType::registerDebugStreamOperator<Time>();

    registerNamed<TimePair>("TimePair");

    registerNamed<TransitionInfo>("TransitionInfo");
    QMetaType::registerComparators<TransitionInfo>();
    QMetaType::registerDebugStreamOperator<TransitionInfo>();

    // RotateFlipStruct is registered directly, without the existing-name check.
    qRegisterMetaType<ClipProperties::RotateFlipStruct>("RotateFlipStruct");
    QMetaType::registerComparators<ClipProperties::RotateFlipStruct>();
    QMetaType::registerDebugStreamOperator<ClipProperties::RotateFlipStruct>();

    registerEnumStreams<Enums::FrameScaleStrategy>();
    registerEnumStreams<Enums::ClipType>();
    registerEnumStreams<CropLogic::CropPreset>();
    registerEnumStreams<UiEnums::AutosaveInterval>();
    registerEnumStreams<UiEnums::LibraryIconSize>();
    registerEnumStreams<UiEnums::PreviewQuality>();
    registerEnumStreams<UiEnums::DecoderEngine>();

    // Types the document's signals carry across threads.
    qRegisterMetaType<ThumbnailParams>("ThumbnailParams");
    qRegisterMetaType<ClipShift>("ClipShift");
    qRegisterMetaType<Enums::CommandType>("Enums::CommandType");
    qRegisterMetaType<Enums::CommandState>("Enums::CommandState");
}
