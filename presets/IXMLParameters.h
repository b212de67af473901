#pragma once
// Parameters as an XML parameter document inside state and preset chunks. The mixin has no
// members; every operation takes the plug-in whose parameters it reads or sets.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/IByteChunk.h"
#include "presets/NamedParamEntry.h"
#include "presets/ParamDocument.h"

class IPluginBase;

// A document checked against a plug-in: every value names a parameter and lies in its range.
struct ResolvedParams {
  std::string mPresetName;
  std::optional<std::string> mData;
  std::vector<std::pair<int, double>> mValues;  // parameter index, value; in document order
};

class IXMLParameters {
 public:
  virtual ~IXMLParameters() = default;

  // The document of all current values, named after host preset slot 0, appended as an
  // int32 length and the text. False, appending nothing, when there is no text.
  bool SerializeParams2XMLString(const IPluginBase& plug, IByteChunk& chunk, bool filtered) const;
  // The same for values[i] of parameter i and the given preset name.
  bool SerializePresetParams2XMLString(const IPluginBase& plug, const double* values, IByteChunk& chunk,
                                       const char* presetName, bool filtered) const;
  // Reads the string at startPos and, when the whole document checks out, sets its parameters
  // (only those listed in table when filtered) and names host preset slot 0, then runs
  // OnParamReset(kPresetRecall). Returns the position after the string, or 0 when nothing
  // was applied.
  int UnSerializeXMLString2Params(IPluginBase& plug, const IByteChunk& chunk, int startPos, bool filtered,
                                  const NamedParamEntry* table) const;

  // Shared with the preset files and the state chunk.
  static orvalen3::ParamDocumentHeader DocumentHeader(const IPluginBase& plug);
  static std::string ParamsDocument(const IPluginBase& plug, std::span<const double> values,
                                    std::string_view presetName, const std::string* data = nullptr);
  static std::vector<double> CurrentValues(const IPluginBase& plug);
  // The checked values of a document. Params whose name matches no parameter, or whose
  // value is unreadable or not finite, are left out one by one; a missing value is 0, and a
  // value outside the parameter's range takes the nearest end of it. A document that fails its
  // checks gives nothing. With a filter, only its rows are kept.
  static std::optional<ResolvedParams> ResolveParamsDocument(const IPluginBase& plug, std::string_view text,
                                                             orvalen3::ParamDocumentSource source,
                                                             std::span<const std::string_view> acceptedNames,
                                                             const NamedParamEntry* filter);
  // Sets each value with IParam::Set; no OnParamChange.
  static void ApplyResolvedParams(IPluginBase& plug, const ResolvedParams& params);
  // Preset slot 0 takes the name, cut to fit at a character boundary.
  static void NameFirstPresetSlot(IPluginBase& plug, const std::string& name);
};
