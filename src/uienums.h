#pragma once

#include <QMetaType>
#include <QObject>

// Enumerations of the program's settings and pages, known to the meta-object system by name.
class UiEnums
{
    Q_GADGET
public:
    enum class AutosaveInterval {
        Every_1_mins = 1,
        Every_2_mins = 2,
        Every_3_mins = 3,
        Every_5_mins = 5,
        Every_10_mins = 10,
        Every_15_mins = 15,
        Every_20_mins = 20
    };
    Q_ENUM(AutosaveInterval)

    enum class LibraryIconSize { Large = 0, Small = 1 };
    Q_ENUM(LibraryIconSize)

    enum class PreviewQuality { Lowest = 0, Low = 1, Normal = 2 };
    Q_ENUM(PreviewQuality)

    enum class DecoderEngine { Dx9 = 0, Dx11 = 1 };
    Q_ENUM(DecoderEngine)
};
