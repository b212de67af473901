/*
 * Connects the colour-scheme file format to the plug-in's colour mirrors. SchemeParams maps a
 * scheme kind to parameter indices in file order, and Mirror reaches the atomic int that a
 * parameter's table entry points to. Load, Save and SetDefaults loop over those indices. The
 * public functions only choose the kind and, for meter ladders, the first ladder parameter.
 */
#include "presets/ColorSchemeFiles.h"

#include <vector>

#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "presets/ColorScheme.h"

using namespace orvalen3;

namespace {

// Parameter indices of a scheme, in file order.
std::vector<int> SchemeParams(ColorSchemeKind kind, int firstLadderParam) {
  // A readout scheme ignores firstLadderParam, so its callers pass 0.
  if (kind == ColorSchemeKind::kReadout) return {kReadoutSchemeParams.begin(), kReadoutSchemeParams.end()};
  std::vector<int> idx(kMeterSchemeColors);
  // The six ladder indices are consecutive, so a first index of 104 gives 104 to 109.
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = firstLadderParam + static_cast<int>(i);
  return idx;
}

// paramIdx must name a kParamTable entry whose intMirror member pointer is set.
std::atomic<int>& Mirror(Orvalen3& plug, int paramIdx) { return plug.*(kParamTable[paramIdx].intMirror); }
const std::atomic<int>& Mirror(const Orvalen3& plug, int paramIdx) { return plug.*(kParamTable[paramIdx].intMirror); }

bool Load(Orvalen3& plug, const char* path, ColorSchemeKind kind, int firstLadderParam) {
  if (!path) return false;
  auto colors = LoadColorSchemeFile(path, kind);
  if (!colors) return false;
  const std::vector<int> params = SchemeParams(kind, firstLadderParam);
  // The loop is bounded by both sizes, so a file cut short sets only its first colours and leaves
  // the others as they were.
  for (size_t i = 0; i < params.size() && i < colors->size(); ++i) Mirror(plug, params[i]) = (*colors)[i];
  return true;
}

WriteResult Save(const Orvalen3& plug, const char* path, ColorSchemeKind kind, int firstLadderParam,
                 EFileWriteMode mode) {
  // A null path reports no_such_file_or_directory without touching the disk.
  if (!path) return WriteResult(std::errc::no_such_file_or_directory);
  const std::vector<int> params = SchemeParams(kind, firstLadderParam);
  std::vector<int> colors;
  // Each mirror is loaded separately, one at a time, not as one snapshot.
  for (int idx : params) colors.push_back(Mirror(plug, idx).load());
  return SaveColorSchemeFile(path, kind, colors, mode);
}

void SetDefaults(Orvalen3& plug, ColorSchemeKind kind, int firstLadderParam) {
  // Each colour mirror gets its table default, converted from defaultVal to int.
  for (int idx : SchemeParams(kind, firstLadderParam))
    Mirror(plug, idx) = static_cast<int>(kParamTable[idx].defaultVal);
}

}  // namespace

bool LoadReadoutColors(Orvalen3& plug, const char* path) { return Load(plug, path, ColorSchemeKind::kReadout, 0); }
bool LoadLoudnessMeterColors(Orvalen3& plug, const char* path) {
  return Load(plug, path, ColorSchemeKind::kMeter, kLoudnessMeterSchemeFirstParam);
}
bool LoadPeakMeterColors(Orvalen3& plug, const char* path) {
  return Load(plug, path, ColorSchemeKind::kMeter, kPeakMeterSchemeFirstParam);
}
WriteResult SaveReadoutColors(const Orvalen3& plug, const char* path, EFileWriteMode mode) {
  return Save(plug, path, ColorSchemeKind::kReadout, 0, mode);
}
WriteResult SaveLoudnessMeterColors(const Orvalen3& plug, const char* path, EFileWriteMode mode) {
  return Save(plug, path, ColorSchemeKind::kMeter, kLoudnessMeterSchemeFirstParam, mode);
}
WriteResult SavePeakMeterColors(const Orvalen3& plug, const char* path, EFileWriteMode mode) {
  return Save(plug, path, ColorSchemeKind::kMeter, kPeakMeterSchemeFirstParam, mode);
}
void SetDefaultReadoutColors(Orvalen3& plug) { SetDefaults(plug, ColorSchemeKind::kReadout, 0); }
void SetDefaultLoudnessMeterColors(Orvalen3& plug) {
  SetDefaults(plug, ColorSchemeKind::kMeter, kLoudnessMeterSchemeFirstParam);
}
void SetDefaultPeakMeterColors(Orvalen3& plug) { SetDefaults(plug, ColorSchemeKind::kMeter, kPeakMeterSchemeFirstParam); }
