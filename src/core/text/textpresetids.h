/*
 * Holds the uuid strings that name the built-in caption presets, as compile-time Latin-1 constants
 * that can be compared against a clip's TextPreset string. renderTextClip compares them with ==,
 * and the same clip string keys its cache of preset effects, so a uuid written in another letter
 * case counts as a different preset.
 */
#pragma once

#include <QLatin1String>

// Uuids of the built-in caption presets, as the preset definitions write them (letter case
// matters: lookups are exact).
namespace TextPresetIds {
// NoPreset and Classic are the only presets for which renderTextClip applies the clip's own
// TextColor to the fill of the rendered text.
inline constexpr QLatin1String NoPreset("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}");
inline constexpr QLatin1String Glass("{4D9F5B9F-75E3-4619-881E-9A9D98B869F4}");
inline constexpr QLatin1String Classic("{443A2A1F-F836-4EE8-BF3D-85B0A264E1D8}");
inline constexpr QLatin1String Vertigo("{CDA101D1-84A7-4A31-AEAD-3F7629B81C16}");
inline constexpr QLatin1String Blockbuster("{6FFC3C30-5AA9-40B4-A417-A72E3D8937C4}");
inline constexpr QLatin1String Cowboy("{900D3340-8C04-4530-BEEC-38A25FA69AD4}");
inline constexpr QLatin1String Book("{7393614A-546D-4BD0-BC67-AEA7831ACDB4}");
inline constexpr QLatin1String Massacre("{2F29BCB5-8C0F-4742-A75F-80B688DE2791}");
inline constexpr QLatin1String Stone("{5468E1B7-5184-4E2B-A098-E395AA2B5FF5}");
inline constexpr QLatin1String WildWest("{875AE20A-7C59-48A0-A7E4-BE2D4B8E0671}");
inline constexpr QLatin1String Archive("{E039B817-954F-4CFA-8849-C75E3960653C}");
inline constexpr QLatin1String Mist("{9E213EFB-CBCC-48F0-9174-314F994B2A78}");
inline constexpr QLatin1String Berry("{428a0221-7f71-40f3-9228-57c93c0a4ac9}");
inline constexpr QLatin1String Verda("{d32579dc-3337-4bb5-ac87-c46251dac10c}");
inline constexpr QLatin1String Magic("{EB02A8B6-3DA9-4CCB-A9AD-0371231565FB}");
inline constexpr QLatin1String Bloom("{847A088B-2654-4630-AF79-1E2F18170117}");
inline constexpr QLatin1String NightKing("{0a61f448-d94b-4e33-ae31-f23f2ebe694c}");
inline constexpr QLatin1String Wild("{C580327F-F819-4C26-A6E5-92A183DAD5AD}");
inline constexpr QLatin1String
    ThinSpaced("{3D944359-642B-432A-BD1D-A63F355EF6DB}"); // no definition

// The animated presets, drawn per glyph.
inline constexpr QLatin1String Barcode("{7D57D456-A34F-47B4-AB89-E6D18FFFDF75}");
inline constexpr QLatin1String Adventure("{20011B43-75A9-4C15-9A50-D7061F26D4FD}");
inline constexpr QLatin1String Strobe("{17B6848D-1220-4A0F-A67C-A8CF7F08D17A}");
inline constexpr QLatin1String Earthquake("{C928710E-4874-4791-9127-A9DD4648CBB0}");
inline constexpr QLatin1String Blur("{931E575B-2E2E-44B1-B64B-450C7E1CFD7E}");
inline constexpr QLatin1String Summer("{36F1F477-2353-48A4-9DA1-B77C7CF85686}");
inline constexpr QLatin1String Vacation("{051C16CA-892B-4015-88C3-BB7FF245C4BA}");
} // namespace TextPresetIds
