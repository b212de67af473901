/*
 * The factory preset table, and the conversion of one row into parameter index and value pairs.
 * Rows point to shared colour ladders and full-preset extras, so several rows reuse the same
 * objects. FactoryPresetPairs writes a row in a fixed order: the measurement settings, the fixed
 * filter and peak settings, the loudness and peak meter blocks, and then, only for full presets,
 * the alerts and readout colours. An Init row yields an empty list.
 */
#include "presets/FactoryPresetTable.h"

namespace {

// Colour ladders.
constexpr ColorLadder kL1 = {0xFF382D, 0xFF382D, 0xB6C0C5, 0x5F85A7, 0x386B95, 0x205079};
// Each ladder holds six colours that addMeter writes, in ladder order, to the last six parameters
// of a meter block. The rows reference ladders by pointer, so several rows share one ladder.
constexpr ColorLadder kL2 = {0xFF382D, 0xFF382D, 0xD87836, 0xBEA74D, 0x538632, 0x538632};
constexpr ColorLadder kL3 = {0xFF382D, 0xFF382D, 0xD87836, 0xBEA74D, 0x538632, 0x2A4717};
constexpr ColorLadder kL4 = {0xFF382D, 0xFF382D, 0xE6C44A, 0x159B45, 0x159B45, 0x159B45};
constexpr ColorLadder kL5 = {0xFF382D, 0xFF382D, 0xDDE1B6, 0xEB8739, 0xE6C44A, 0x095623};
constexpr ColorLadder kL6 = {0xFF382D, 0xFF382D, 0xE6C44A, 0x095623, 0x095623, 0x095623};
constexpr ColorLadder kL7 = {0x80FFFF, 0x80FFFF, 0x00FF00, 0x00FF00, 0x006FBF, 0x006FBF};
constexpr ColorLadder kL8 = {0xA0DCFF, 0xA0DCFF, 0x006FBF, 0x006FBF, 0x006FBF, 0x006FBF};
constexpr ColorLadder kP1 = {0xFF382D, 0xFF382D, 0x919898, 0x808689, 0x505358, 0x2B2C30};
// kP2 holds the same six values as kL5 but is a separate object, used only as the peak ladder of
// "K-Meter Mastering".
constexpr ColorLadder kP2 = {0xFF382D, 0xFF382D, 0xDDE1B6, 0xEB8739, 0xE6C44A, 0x095623};

// These are the alert mode values the extras use. Only these two appear in the three alert tables.
constexpr int kOff = 0;
constexpr int kAuto = 2;

// Alerts and readout colours of the full presets.
constexpr FullPresetExtras kEbuFull = {
    {{{kAuto, -24}, {kAuto, -19}, {kAuto, -26}, {kAuto, -24}, {kAuto, -22}, {kAuto, -17}, {kAuto, -20},
      {kAuto, -12}, {kAuto, -1}, {kAuto, -1}, {kAuto, 10}, {kOff, 15}, {kOff, 15}, {kOff, 15}, {kOff, 15}}},
    0x232323, 0x434343, 0xA7A8AC, 0x1E1E1E, 0xD7D7D7};
// Each extras object holds fifteen alerts as mode and level, in the order FactoryPresetPairs
// writes them from kFirstAlert onward, followed by five readout colours.
constexpr FullPresetExtras kNetflixFull = {
    {{{kOff, -29}, {kAuto, -29}, {kOff, -30}, {kOff, -33}, {kOff, -25}, {kAuto, -25}, {kOff, -24},
      {kOff, -21}, {kAuto, -2}, {kAuto, -2}, {kOff, 15}, {kOff, 15}, {kOff, 15}, {kOff, 15}, {kAuto, 15}}},
    0x30353A, 0x070809, 0xEFE8A7, 0x070809, 0x07DAF8};
// kDialogFull has the same five readout colours as kNetflixFull and differs only in its alerts.
constexpr FullPresetExtras kDialogFull = {
    {{{kOff, -25}, {kOff, -25}, {kOff, -26}, {kOff, -24}, {kOff, -23}, {kAuto, -23}, {kAuto, -20},
      {kOff, -12}, {kAuto, -2}, {kAuto, -2}, {kOff, 15}, {kAuto, 5}, {kOff, 15}, {kOff, 15}, {kAuto, 25}}},
    0x30353A, 0x070809, 0xEFE8A7, 0x070809, 0x07DAF8};

// Parameter indices the pairs name.
enum : int {
  // These are host parameter indices. kFirstAlert starts 15 groups of three, so the alerts span 52
  // to 96. Each meter block spans 13 indices from its max: 97 to 109 and 110 to 122.
  kTarget = 34, kPeakLimit = 35, kGateMode = 37, kSLWindow = 38, kMLWindow = 39,
  kUnitModeIdx = 42, kRefOffsetIdx = 43, kWFilterModeIdx = 44, kLCFreq = 45, kLCSlope = 46,
  kHCFreq = 47, kHCSlope = 48, kRangeMode = 49, kPeakMode = 50, kFirstAlert = 52,
  kILMinLevel = 53, kSLMinLevel = 59, kILMaxLevel = 65, kSLMaxLevel = 71,
  kLMMax = 97, kPkMax = 110, kReadoutArea = 124, kFirstReadoutColor = 126,
};

}  // namespace

// Name, kind, unit, ref. offset, target, peak limit, gating, SL ms, ML ms, WFilter, range,
// IL min, IL max, SL min, SL max, LM max, LM splits 1-4, LM min, LM scale, LM colours,
// peak max, peak split 1, peak split 3, peak colours, full-preset extras.
const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets = {{
    {"Init", FactoryPresetKind::kInit, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, {0.0, 0.0, 0.0, 0.0}, 0.0, 0, nullptr, 0.0, 0.0, 0.0, nullptr, nullptr},
    {"EBU R128 LUFS +27", FactoryPresetKind::kFull, 1, 0.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, 4.0, {-23.0, -27.0, -36.0, -54.0}, -77.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 1
    {"EBU R128 LU +27", FactoryPresetKind::kFull, 1, -23.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, 4.0, {-23.0, -27.0, -36.0, -54.0}, -77.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 2
    {"EBU R128 LUFS +18", FactoryPresetKind::kFull, 1, 0.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, -5.0, {-23.0, -27.0, -36.0, -54.0}, -59.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 3
    {"EBU R128 LU +18", FactoryPresetKind::kFull, 1, -23.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, -5.0, {-23.0, -27.0, -36.0, -54.0}, -59.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 4
    {"EBU R128 LUFS +9", FactoryPresetKind::kFull, 1, 0.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, -14.0, {-23.0, -27.0, -33.0, -39.0}, -41.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 5
    {"EBU R128 LU +9", FactoryPresetKind::kFull, 1, -23.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, -14.0, {-23.0, -27.0, -33.0, -39.0}, -41.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, &kEbuFull},  // 6
    {"ATSC A 85 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 7
    {"ATSC A 85 LK", FactoryPresetKind::kShort, 2, -24.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 8
    {"AGCOM 219 9 CSP LUFS", FactoryPresetKind::kShort, 1, 0.0, -24.0, -2.0, 1, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 9
    {"AGCOM 219 9 CSP LU", FactoryPresetKind::kShort, 1, -24.0, -24.0, -2.0, 1, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 10
    {"TASA Leq(M) 85dB", FactoryPresetKind::kShort, 1, -108.0, -23.0, -2.0, 0, 3000.0, 200.0, 5, 0, -24.0, -22.0, -25.0, -21.0, -13.0, {-23.0, -29.0, -35.0, -41.0}, -48.0, 0, &kL2, 3.0, -2.0, -18.0, &kP1, nullptr},  // 11
    {"TASA Leq(M) 82dB", FactoryPresetKind::kShort, 1, -108.0, -26.0, -2.0, 0, 3000.0, 200.0, 5, 0, -27.0, -25.0, -28.0, -24.0, -13.0, {-26.0, -32.0, -38.0, -44.0}, -48.0, 0, &kL2, 3.0, -2.0, -18.0, &kP1, nullptr},  // 12
    {"ITU-R BS1864 LK", FactoryPresetKind::kShort, 2, -24.0, -24.0, -2.0, 0, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 13
    {"ITU-R BS1770 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 0, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 14
    {"ITU-R BS1770-2 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 15
    {"ITU-R BS1770-3 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 16
    {"ITU-R BS1770-4 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 17
    {"ARIB TR-B32 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -1.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL3, 3.0, -1.0, -18.0, &kP1, nullptr},  // 18
    {"ARIB TR-B32 LK", FactoryPresetKind::kShort, 2, -24.0, -24.0, -1.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL3, 3.0, -1.0, -18.0, &kP1, nullptr},  // 19
    {"OP-59 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 20
    {"OP-59 LK", FactoryPresetKind::kShort, 2, -24.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 0, -25.0, -23.0, -27.0, -21.0, -14.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 21
    {"NBC 30s (SL)", FactoryPresetKind::kShort, 1, 0.0, -23.0, -1.0, 2, 30000.0, 400.0, 1, 0, -24.0, -22.0, -26.0, -20.0, -5.0, {-23.0, -26.0, -29.0, -45.0}, -59.0, 2, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 22
    {"K-12 (dBFS)", FactoryPresetKind::kShort, 0, 0.0, -12.0, -0.0, 0, 3000.0, 600.0, 0, 2, -16.0, -8.0, -16.0, -8.0, 0.0, {-8.0, -12.0, -35.8, -35.9}, -36.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 23
    {"K-12 (dB)", FactoryPresetKind::kShort, 0, -12.0, -12.0, -0.0, 0, 3000.0, 600.0, 0, 2, -16.0, -8.0, -16.0, -8.0, 0.0, {-8.0, -12.0, -35.8, -35.9}, -36.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 24
    {"K-14 (dBFS)", FactoryPresetKind::kShort, 0, 0.0, -14.0, -0.0, 0, 3000.0, 600.0, 0, 2, -18.0, -10.0, -18.0, -10.0, 0.0, {-10.0, -14.0, -37.8, -37.9}, -38.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 25
    {"K-14 (dB)", FactoryPresetKind::kShort, 0, -14.0, -14.0, -0.0, 0, 3000.0, 600.0, 0, 2, -18.0, -10.0, -18.0, -10.0, 0.0, {-10.0, -14.0, -37.8, -37.9}, -38.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 26
    {"K-20 (dBFS)", FactoryPresetKind::kShort, 0, 0.0, -20.0, -0.0, 0, 3000.0, 600.0, 0, 2, -24.0, -16.0, -24.0, -16.0, 0.0, {-16.0, -20.0, -43.8, -43.9}, -44.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 27
    {"K-20 (dB)", FactoryPresetKind::kShort, 0, -20.0, -20.0, -0.0, 0, 3000.0, 600.0, 0, 2, -24.0, -16.0, -24.0, -16.0, 0.0, {-16.0, -20.0, -43.8, -43.9}, -44.0, 3, &kL4, 6.0, 0.0, -18.0, &kP1, nullptr},  // 28
    {"K-Meter Mastering", FactoryPresetKind::kShort, 0, 0.0, -12.0, -0.2, 0, 3000.0, 600.0, 0, 2, -15.0, -9.0, -15.0, -9.0, 0.0, {-8.0, -12.0, -16.0, -20.0}, -36.0, 3, &kL5, 3.0, -0.2, -12.0, &kP2, nullptr},  // 29
    {"Console Game", FactoryPresetKind::kShort, 1, 0.0, -23.0, -1.0, 0, 3000.0, 400.0, 0, 2, -24.0, -22.0, -26.0, -20.0, -14.0, {-23.0, -26.0, -29.0, -45.0}, -59.0, 0, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 30
    {"Handheld Game", FactoryPresetKind::kShort, 1, 0.0, -18.0, -1.0, 0, 3000.0, 400.0, 0, 2, -19.0, -17.0, -21.0, -15.0, -14.0, {-18.0, -21.0, -24.0, -45.0}, -59.0, 0, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 31
    {"Podcast", FactoryPresetKind::kShort, 1, 0.0, -18.0, -1.0, 2, 3000.0, 400.0, 1, 2, -19.0, -17.0, -21.0, -15.0, -14.0, {-18.0, -21.0, -24.0, -45.0}, -59.0, 0, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 32
    {"YouTube", FactoryPresetKind::kShort, 2, 0.0, -14.0, -1.0, 2, 3000.0, 600.0, 1, 2, -17.0, -13.0, -20.0, -9.0, 0.0, {-13.0, -15.0, -17.0, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 33
    {"iTunes", FactoryPresetKind::kShort, 2, 0.0, -16.0, -1.0, 2, 3000.0, 600.0, 1, 2, -20.0, -16.0, -24.0, -12.0, 0.0, {-16.0, -18.0, -20.0, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 34
    {"Spotify", FactoryPresetKind::kShort, 2, 0.0, -14.0, -1.0, 2, 3000.0, 600.0, 1, 2, -18.0, -14.0, -20.0, -12.0, 0.0, {-14.0, -16.0, -18.0, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 35
    {"Spotify Loud", FactoryPresetKind::kShort, 2, 0.0, -11.0, -2.0, 2, 3000.0, 600.0, 1, 2, -15.0, -11.0, -19.0, -6.0, 0.0, {-11.0, -13.0, -15.0, -35.9}, -36.0, 0, &kL6, 6.0, -2.0, -18.0, &kP1, nullptr},  // 36
    {"Tidal", FactoryPresetKind::kShort, 2, 0.0, -14.0, -1.0, 2, 3000.0, 600.0, 1, 2, -18.0, -14.0, -22.0, -10.0, 0.0, {-14.0, -16.0, -18.0, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 37
    {"Replay Gain", FactoryPresetKind::kShort, 2, 0.0, -14.0, -1.0, 2, 3000.0, 600.0, 1, 2, -17.0, -11.0, -20.0, -8.0, 0.0, {-14.0, -17.0, -35.8, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 38
    {"Pandora", FactoryPresetKind::kShort, 2, 0.0, -16.0, -1.0, 2, 3000.0, 600.0, 1, 2, -19.0, -13.0, -22.0, -10.0, 0.0, {-16.0, -19.0, -35.8, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 39
    {"Netflix 2017 LKFS", FactoryPresetKind::kShort, 2, 0.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 2, -26.0, -22.0, -27.0, -21.0, -15.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 40
    {"Netflix 2017 LK", FactoryPresetKind::kShort, 2, -20.0, -24.0, -2.0, 2, 3000.0, 400.0, 1, 2, -26.0, -22.0, -27.0, -21.0, -15.0, {-24.0, -27.0, -30.0, -33.0}, -45.0, 2, &kL1, 3.0, -2.0, -18.0, &kP1, nullptr},  // 41
    {"Netflix 2019 LKFS", FactoryPresetKind::kFull, 2, 0.0, -27.0, -2.0, 3, 3000.0, 400.0, 1, 0, -29.0, -25.0, -30.0, -24.0, -5.0, {-25.0, -27.0, -29.0, -58.9}, -59.0, 2, &kL7, 3.0, -2.0, -18.0, &kP1, &kNetflixFull},  // 42
    {"Netflix 2019 LK", FactoryPresetKind::kFull, 2, -27.0, -27.0, -2.0, 3, 3000.0, 400.0, 1, 0, -29.0, -25.0, -30.0, -24.0, -5.0, {-25.0, -27.0, -29.0, -58.9}, -59.0, 2, &kL7, 3.0, -2.0, -18.0, &kP1, &kNetflixFull},  // 43
    {"AES Streaming", FactoryPresetKind::kShort, 2, 0.0, -16.0, -1.0, 2, 3000.0, 600.0, 1, 0, -20.0, -16.0, -22.0, -14.0, 0.0, {-16.0, -18.0, -20.0, -35.9}, -36.0, 0, &kL6, 6.0, -1.0, -18.0, &kP1, nullptr},  // 44
    {"EBU R128 S1 LUFS", FactoryPresetKind::kShort, 1, 0.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -28.0, -18.0, 4.0, {-23.0, -28.0, -36.0, -54.0}, -77.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 45
    {"EBU R128 S1 LU", FactoryPresetKind::kShort, 1, -23.0, -23.0, -1.0, 2, 3000.0, 400.0, 1, 0, -24.0, -22.0, -28.0, -18.0, 4.0, {-23.0, -28.0, -36.0, -54.0}, -77.0, 1, &kL1, 3.0, -1.0, -18.0, &kP1, nullptr},  // 46
    {"Dialog LKFS 3s", FactoryPresetKind::kFull, 2, 0.0, -24.0, -2.0, 3, 3000.0, 400.0, 1, 0, -25.0, -23.0, -26.0, -20.0, -15.0, {-24.0, -47.7, -47.8, -47.9}, -48.0, 2, &kL8, 3.0, -2.0, -18.0, &kP1, &kDialogFull},  // 47
    {"Dialog LK 3s", FactoryPresetKind::kFull, 2, -24.0, -24.0, -2.0, 3, 3000.0, 400.0, 1, 0, -25.0, -23.0, -26.0, -20.0, -15.0, {-24.0, -47.7, -47.8, -47.9}, -48.0, 2, &kL8, 3.0, -2.0, -18.0, &kP1, &kDialogFull},  // 48
    {"Dialog LKFS 10s", FactoryPresetKind::kFull, 2, 0.0, -24.0, -2.0, 3, 10000.0, 400.0, 1, 0, -25.0, -23.0, -26.0, -20.0, -15.0, {-24.0, -47.7, -47.8, -47.9}, -48.0, 2, &kL8, 3.0, -2.0, -18.0, &kP1, &kDialogFull},  // 49
    {"Dialog LK 10s", FactoryPresetKind::kFull, 2, -24.0, -24.0, -2.0, 3, 10000.0, 400.0, 1, 0, -25.0, -23.0, -26.0, -20.0, -15.0, {-24.0, -47.7, -47.8, -47.9}, -48.0, 2, &kL8, 3.0, -2.0, -18.0, &kP1, &kDialogFull},  // 50
}};

// A short preset yields 44 pairs: 18 settings and two 13-pair meter blocks. A full preset adds 41
// alert pairs and 25 readout pairs, for 110. No index appears twice in one call.
std::vector<PresetPair> FactoryPresetPairs(const FactoryPreset& p) {
  std::vector<PresetPair> pairs;
  // An Init row has null ladders, which the meter step below dereferences, so the early return
  // must come before it.
  if (p.mKind == FactoryPresetKind::kInit) return pairs;
  // Pairs are appended in call order. Mode ints and colour ints are converted to double.
  auto add = [&pairs](int idx, double v) { pairs.push_back({idx, v}); };
  add(kGateMode, p.mGateMode);
  add(kPeakLimit, p.mPeakLimit);
  add(kUnitModeIdx, p.mUnitMode);
  // Each LUFS/LU, LKFS/LK or dBFS/dB pair of rows in the table differs only in this offset.
  // LoudnessUnitLabel adds "FS" only when the offset is 0.
  add(kRefOffsetIdx, p.mRefOffset);
  add(kWFilterModeIdx, p.mWFilterMode);
  // Common to all fifty: custom filter 300 Hz / 16 kHz at 12 dB/Oct, true peak.
  add(kLCFreq, 300.0);
  add(kLCSlope, 0);
  add(kHCFreq, 16000.0);
  add(kHCSlope, 0);
  add(kTarget, p.mTarget);
  add(kILMinLevel, p.mILMin);
  add(kILMaxLevel, p.mILMax);
  add(kSLWindow, p.mSLWindow);
  add(kSLMinLevel, p.mSLMin);
  add(kSLMaxLevel, p.mSLMax);
  add(kMLWindow, p.mMLWindow);
  add(kRangeMode, p.mRangeMode);
  add(kPeakMode, 1);
  // A meter scale: max level, four split levels, min level, scale labels, colour ladder.
  auto addMeter = [&add](int first, double max, std::array<double, 4> splits, double min, int scale,
                         const ColorLadder& colors) {
    // Layout from first: max, then four splits at first+1 to first+4, min at first+5, scale at
    // first+6, and colours at first+7 to first+12. For kLMMax = 97 the colours land on 104 to 109,
    // matching kLoudnessMeterSchemeFirstParam. For kPkMax = 110 they start at 117, matching
    // kPeakMeterSchemeFirstParam.
    add(first, max);
    for (int i = 0; i < 4; ++i) add(first + 1 + i, splits[i]);
    add(first + 5, min);
    add(first + 6, scale);
    // Every ladder value is below 2^24, so it converts to double exactly.
    for (int i = 0; i < 6; ++i) add(first + 7 + i, colors[i]);
  };
  // Needs a non-null mLMColors. Every row except Init points to a ladder.
  addMeter(kLMMax, p.mLMMax, p.mLMSplits, p.mLMMin, p.mLMScale, *p.mLMColors);
  // Only the first and third peak splits come from the row. The second (-6), the fourth (-30), min
  // (-60) and scale (0) are the same for every preset.
  addMeter(kPkMax, p.mPkMax, {p.mPkSplit1, -6.0, p.mPkSplit3, -30.0}, -60.0, 0, *p.mPkColors);
  // Short rows stop here, and so would a full row without extras. "ATSC A 85 LKFS", for example,
  // gives only the settings and meter pairs.
  if (p.mKind != FactoryPresetKind::kFull || !p.mFull) return pairs;

  const FullPresetExtras& f = *p.mFull;
  // Traced: a=0 gives mode 52 and level 53, which is kILMinLevel and is skipped. a=2, 4 and 6 hit
  // 59, 65 and 71 in the same way. a=14 gives 94 to 96. Only these four level slots are skipped,
  // which keeps each index unique.
  for (int a = 0; a < 15; ++a) {
    const int mode = kFirstAlert + 3 * a;
    add(mode, f.mAlerts[a].mMode);
    // The IL and SL levels were given above; the table gives the same values.
    if (mode + 1 != kILMinLevel && mode + 1 != kILMaxLevel && mode + 1 != kSLMinLevel && mode + 1 != kSLMaxLevel)
      add(mode + 1, f.mAlerts[a].mLevel);
    // The third slot of each alert group is set to 0.0 for every alert.
    add(mode + 2, 0.0);
  }
  // The area colour goes to index 124. This function writes nothing to 125.
  add(kReadoutArea, f.mReadoutArea);
  for (int r = 0; r < 6; ++r) {
    // The six groups start at 126, 130, ... 146, and the last index is 149. kReadoutSchemeParams
    // lists each group with base+3 first (129, 126, 127, 128), so a saved readout scheme puts
    // mText before mBG. All six readouts get the same four colours.
    const int base = kFirstReadoutColor + 4 * r;
    add(base, f.mBG);
    add(base + 1, f.mLabel);
    add(base + 2, f.mBGI);
    add(base + 3, f.mText);
  }
  // The list is returned with pairs in the order they were added.
  return pairs;
}
