/*
 * Checks the parameter table and the factory presets against each other. The table must end in a
 * row whose index is -1, hold exactly the listed parameter indices, and pair each type with its
 * format. Each preset's pairs must name table rows, never repeat an index, and never set index
 * 188. Spot values of chosen presets are checked, and so is the agreement between each full
 * preset's IL/SL min and max columns and its alert levels. PairMap turns a preset's pairs into an
 * index-to-value map, and every preset test reads presets through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "presets/FactoryPresetTable.h"
#include "presets/PresetParamTable.h"

namespace {

// A repeated index is reported as a failure, but the later value still overwrites the earlier one,
// so the map holds one entry per distinct index and its size drops with each duplicate.
std::map<int, double> PairMap(const FactoryPreset& p) {
  std::map<int, double> m;
  for (const PresetPair& pair : FactoryPresetPairs(p)) {
    EXPECT_FALSE(m.count(pair.mParamIdx)) << p.mName << " gives " << pair.mParamIdx << " twice";
    m[pair.mParamIdx] = pair.mValue;
  }
  return m;
}

}  // namespace

TEST(PresetParamTable, HasTheListedRows) {
  std::set<int> seen;
  size_t rows = 0;
  // Walks until the terminating row, so rows counts only real rows and never the sentinel.
  for (const NamedParamEntry* e = kPresetParamTable; e->mParamIdx != -1; ++e, ++rows) {
    EXPECT_TRUE(seen.insert(e->mParamIdx).second) << e->mEnumName;
    EXPECT_TRUE((e->mType == kNamedParamInt && std::string(e->mFormat) == "%d") ||
                (e->mType == kNamedParamDouble && std::string(e->mFormat) == "%.1lf"))
        << e->mEnumName;
  }
  // 111 rows is 7 single indices plus 42..50 (9), 52..122 (71) and 126..149 (24): 7 + 9 + 71 + 24
  // = 111.
  EXPECT_EQ(rows, 111u);
  std::set<int> expected = {34, 35, 37, 38, 39, 124, 188};
  for (int i = 42; i <= 50; ++i) expected.insert(i);
  for (int i = 52; i <= 122; ++i) expected.insert(i);
  for (int i = 126; i <= 149; ++i) expected.insert(i);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(std::string(kPresetParamTable[0].mEnumName), "kUnitMode");
  EXPECT_EQ(std::string(kPresetParamTable[110].mEnumName), "kColor_BG_Readoutc");
  // Position 111 is the sentinel, the first row after the 111 real ones, and its name is null.
  EXPECT_EQ(kPresetParamTable[111].mEnumName, nullptr);
  EXPECT_TRUE(NamedParamTableHas(kPresetParamTable, 188));
  EXPECT_FALSE(NamedParamTableHas(kPresetParamTable, 36));
  EXPECT_FALSE(NamedParamTableHas(kPresetParamTable, -1));
}

TEST(FactoryPresetTable, ListAndKinds) {
  ASSERT_EQ(kFactoryPresets.size(), 51u);
  EXPECT_STREQ(kFactoryPresets.front().mName, "Init");
  EXPECT_STREQ(kFactoryPresets[3].mName, "EBU R128 LUFS +18");
  EXPECT_STREQ(kFactoryPresets.back().mName, "Dialog LK 10s");
  std::set<std::string> names;
  const std::set<int> full = {1, 2, 3, 4, 5, 6, 42, 43, 47, 48, 49, 50};
  for (size_t i = 0; i < kFactoryPresets.size(); ++i) {
    const FactoryPreset& p = kFactoryPresets[i];
    EXPECT_TRUE(names.insert(p.mName).second) << p.mName;
    auto pairs = PairMap(p);
    // Init gives no pairs, the twelve listed positions give 110 (every row but 188), and every
    // other preset gives 44.
    size_t expected = i == 0 ? 0 : full.count(static_cast<int>(i)) ? 110 : 44;
    EXPECT_EQ(pairs.size(), expected) << p.mName;
    for (auto [idx, v] : pairs) {
      EXPECT_TRUE(NamedParamTableHas(kPresetParamTable, idx)) << p.mName << " " << idx;
      EXPECT_NE(idx, 188) << "no preset gives Measurement Mode";
    }
  }
}

TEST(FactoryPresetTable, FullPresetsGiveEveryTableRowButMeasurementMode) {
  auto pairs = PairMap(kFactoryPresets[42]);
  for (const NamedParamEntry* e = kPresetParamTable; e->mParamIdx != -1; ++e)
    EXPECT_EQ(pairs.count(e->mParamIdx), e->mParamIdx == 188 ? 0u : 1u) << e->mEnumName;
}

TEST(FactoryPresetTable, SpotValues) {
  auto atsc = PairMap(kFactoryPresets[8]);  // "ATSC A 85 LK"
  EXPECT_STREQ(kFactoryPresets[8].mName, "ATSC A 85 LK");
  EXPECT_EQ(atsc[42], 2);
  EXPECT_EQ(atsc[43], -24);
  EXPECT_EQ(atsc[34], -24);
  EXPECT_EQ(atsc[35], -2);
  EXPECT_EQ(atsc[37], 2);
  auto tasa = PairMap(kFactoryPresets[11]);  // "TASA Leq(M) 85dB"
  EXPECT_EQ(tasa[44], 5);
  EXPECT_EQ(tasa[37], 0);
  EXPECT_EQ(tasa[39], 200);
  EXPECT_EQ(tasa[43], -108);
  EXPECT_EQ(tasa[104 + 3], 0xBEA74D);  // ladder L2
  auto k12 = PairMap(kFactoryPresets[23]);
  EXPECT_EQ(k12[35], 0.0);
  // EXPECT_EQ alone cannot tell -0.0 from 0.0 because they compare equal, so signbit checks the
  // sign separately.
  EXPECT_TRUE(std::signbit(k12[35]));  // the table's negative zero
  EXPECT_EQ(k12[101], -35.9);
  auto dialog = PairMap(kFactoryPresets[50]);
  EXPECT_EQ(dialog[85], 2);   // LRADial Min mode Auto
  EXPECT_EQ(dialog[86], 5);
  EXPECT_EQ(dialog[95], 25);  // Dialog Min level
  EXPECT_EQ(dialog[149], 0x07DAF8);
  EXPECT_EQ(dialog[124], 0x30353A);
  EXPECT_EQ(dialog[96], 0);
  // Init is skipped because its map is empty and the shared values below would not be there.
  for (const FactoryPreset& p : kFactoryPresets) {
    if (p.mKind == FactoryPresetKind::kInit) continue;
    auto m = PairMap(p);
    EXPECT_EQ(m[45], 300);
    EXPECT_EQ(m[47], 16000);
    EXPECT_EQ(m[50], 1);
    EXPECT_EQ(m[112], -6);
    EXPECT_EQ(m[114], -30);
    EXPECT_EQ(m[115], -60);
    EXPECT_EQ(m[116], 0);
  }
}

// The IL and SL min/max columns and the alert table of the full presets agree.
TEST(FactoryPresetTable, FullPresetLevelsAgree) {
  // Only full presets carry mFull. Its alert entries 0, 2, 4 and 6 are compared with IL Min, SL
  // Min, IL Max and SL Max, in that order.
  for (const FactoryPreset& p : kFactoryPresets) {
    if (p.mKind != FactoryPresetKind::kFull) continue;
    ASSERT_NE(p.mFull, nullptr);
    EXPECT_EQ(p.mFull->mAlerts[0].mLevel, p.mILMin) << p.mName;
    EXPECT_EQ(p.mFull->mAlerts[2].mLevel, p.mSLMin) << p.mName;
    EXPECT_EQ(p.mFull->mAlerts[4].mLevel, p.mILMax) << p.mName;
    EXPECT_EQ(p.mFull->mAlerts[6].mLevel, p.mSLMax) << p.mName;
  }
}
