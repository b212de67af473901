#pragma once
// The fifty-one factory presets as data: "Init" (every parameter at its default) and fifty
// loudness standards and delivery targets. A preset gives (parameter, value) pairs; every
// parameter it does not give keeps its default in the preset's chunk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class FactoryPresetKind : uint8_t {
  kInit,   // no pairs
  kShort,  // 44 pairs: loudness settings and both meter scales
  kFull,   // 110 pairs: every row of kPresetParamTable but kMeasurementMode
};

using ColorLadder = std::array<int, 6>;  // LMC1..LMC6 or PKC1..PKC6, 0xRRGGBB

struct AlertPresetSetting {
  int mMode;      // 0 Off, 2 Auto
  double mLevel;  // dB, LU or percent as the alert's Level parameter
};

// The alerts and readout colours that only the full presets give.
struct FullPresetExtras {
  // In parameter order: IL Min, IL Dial Min, SL Min, ML Min, IL Max, IL Dial Max, SL Max,
  // ML Max, TP Max, Peak Max, LRA Min, LRADial Min, PLR Min, PSR Min, Dialog Min.
  std::array<AlertPresetSetting, 15> mAlerts;
  int mReadoutArea;  // RVC12
  int mBG, mLabel, mBGI, mText;  // the same four for all six readouts
};

struct FactoryPreset {
  const char* mName;
  FactoryPresetKind mKind;
  int mUnitMode;       // LM Unit Mode
  double mRefOffset;   // Reference Offset
  double mTarget;      // Loudness Target Level
  double mPeakLimit;   // Max Peak Target Level
  int mGateMode;       // Gating mode
  double mSLWindow;    // SL Integration Time, ms
  double mMLWindow;    // ML Integration Time, ms
  int mWFilterMode;    // WFilter Mode
  int mRangeMode;      // Loudness Range Mode
  double mILMin, mILMax, mSLMin, mSLMax;  // alert levels
  double mLMMax;
  std::array<double, 4> mLMSplits;
  double mLMMin;
  int mLMScale;
  const ColorLadder* mLMColors;
  double mPkMax, mPkSplit1, mPkSplit3;
  const ColorLadder* mPkColors;
  const FullPresetExtras* mFull;  // full presets only
};

struct PresetPair {
  int mParamIdx;
  double mValue;
};

inline constexpr size_t kFactoryPresetCount = 51;
extern const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets;

// The pairs a factory preset gives, in parameter-table order.
std::vector<PresetPair> FactoryPresetPairs(const FactoryPreset& preset);
