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

    // The main window's pages; a value v is a property page when (v & Prop_Mask) == v and v != 0.
    enum class Page {
        None = 0x1,
        MyVideos = 0x2,
        MediaLibrary = 0x4,
        AddColor = 0x8,
        Prop_General = 0x100,
        Prop_Audio = 0x200,
        Prop_Trim = 0x400,
        Prop_Crop = 0x800,
        Prop_Text = 0x1000,
        Prop_Filters = 0x2000,
        Prop_Duration = 0x4000,
        Prop_AudioSilence = 0x8000,
        Prop_Motion = 0x10000,
        Prop_Pip = 0x20000,
        Prop_Stickers = 0x40000,
        Prop_Mask = 0xFFF00
    };
    Q_ENUM(Page)
    Q_DECLARE_FLAGS(Pages, Page)

    // The property pages that the clip properties panel shows; the trim page is the player's
    // and duration, silence and motion are popups.
    static bool isPanelPage(Page page)
    {
        switch (page) {
        case Page::Prop_General:
        case Page::Prop_Audio:
        case Page::Prop_Crop:
        case Page::Prop_Text:
        case Page::Prop_Filters:
        case Page::Prop_Pip:
        case Page::Prop_Stickers:
            return true;
        default:
            return false;
        }
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(UiEnums::Pages)
