/*
 * Converts between parameter values and the parameter document. Writing pairs each value with its
 * parameter name under a header of maker, plug-in name and version. Reading matches each document
 * param to a parameter index by name, clamps it to that parameter's range and applies the optional
 * filter before anything is set. UnSerializeXMLString2Params resolves the whole document first,
 * then sets the values, names slot 0 and reports the recall.
 */
#include "presets/IXMLParameters.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "kit/IPluginBase.h"
#include "presets/CLocaleNumbers.h"

using namespace orvalen3;

ParamDocumentHeader IXMLParameters::DocumentHeader(const IPluginBase& plug) {
  const int v = plug.GetPluginVersion(false);
  char version[48];
  // The version int packs major, minor and patch in 16, 8 and 8 bits; 0x00010203 gives "v1.2.3".
  std::snprintf(version, sizeof version, "v%d.%d.%d", (v >> 16) & 0xFFFF, (v >> 8) & 0xFF, v & 0xFF);
  return {plug.GetMfrName(), plug.GetPluginName(), version};
}

std::vector<double> IXMLParameters::CurrentValues(const IPluginBase& plug) {
  std::vector<double> values(static_cast<size_t>(plug.NParams()));
  for (int i = 0; i < plug.NParams(); ++i) values[i] = plug.GetParam(i)->Value();
  return values;
}

std::string IXMLParameters::ParamsDocument(const IPluginBase& plug, std::span<const double> values,
                                           std::string_view presetName, const std::string* data) {
  std::vector<NamedValue> named;
  named.reserve(values.size());
  // Stops at the shorter of values and the parameter count, so extra values are ignored and a
  // short span leaves later parameters out of the document.
  for (size_t i = 0; i < values.size() && static_cast<int>(i) < plug.NParams(); ++i)
    named.push_back({plug.GetParam(static_cast<int>(i))->GetName(), values[i]});
  return WriteParamDocument(DocumentHeader(plug), presetName, named, data);
}

bool IXMLParameters::SerializeParams2XMLString(const IPluginBase& plug, IByteChunk& chunk, bool) const {
  const std::vector<double> values = CurrentValues(plug);
  const std::string text = ParamsDocument(plug, values, plug.GetPresetName(0));
  // The text is stored behind an int32 length, so text longer than INT_MAX cannot be stored, and
  // nothing is appended.
  if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  chunk.PutStr(text.c_str());
  return true;
}

bool IXMLParameters::SerializePresetParams2XMLString(const IPluginBase& plug, const double* values, IByteChunk& chunk,
                                                     const char* presetName, bool) const {
  if (!values) return false;
  // values must hold at least NParams entries, because the span is built over exactly that many.
  const std::string text = ParamsDocument(plug, std::span<const double>(values, static_cast<size_t>(plug.NParams())),
                                          presetName ? presetName : "");
  if (text.empty()) return false;
  chunk.PutStr(text.c_str());
  return true;
}

std::optional<ResolvedParams> IXMLParameters::ResolveParamsDocument(const IPluginBase& plug, std::string_view text,
                                                                    ParamDocumentSource source,
                                                                    std::span<const std::string_view> acceptedNames,
                                                                    const NamedParamEntry* filter) {
  const ParamDocumentRules rules{plug.GetMfrName(), acceptedNames};
  std::optional<ParamDocument> doc = ReadParamDocument(text, source, rules);
  if (!doc) return std::nullopt;
  ResolvedParams resolved;
  resolved.mPresetName = std::move(doc->mPresetName);
  resolved.mData = std::move(doc->mData);
  for (const DocumentParam& p : doc->mParams) {
    int idx = -1;
    // Linear search by name; if two parameters share a name, the first index is used.
    for (int i = 0; i < plug.NParams(); ++i) {
      if (p.mName == plug.GetParam(i)->GetName()) {
        idx = i;
        break;
      }
    }
    if (idx < 0) continue;
    const IParam* param = plug.GetParam(idx);
    // Read values are finite; one outside the range takes the nearest end of it.
    const double v = std::clamp(p.mValue, param->GetMin(), param->GetMax());
    // The filter is checked per index, so a param outside the table is skipped while the rest of
    // the document still applies.
    if (filter && !NamedParamTableHas(filter, idx)) continue;
    // A name given twice in the document yields two entries, and ApplyResolvedParams sets them in
    // order, so the last one wins.
    resolved.mValues.emplace_back(idx, v);
  }
  return resolved;
}

void IXMLParameters::ApplyResolvedParams(IPluginBase& plug, const ResolvedParams& params) {
  for (const auto& [idx, value] : params.mValues) plug.GetParam(idx)->Set(value);
}

void IXMLParameters::NameFirstPresetSlot(IPluginBase& plug, const std::string& name) {
  plug.SetPresetName(0, name.c_str());
}

int IXMLParameters::UnSerializeXMLString2Params(IPluginBase& plug, const IByteChunk& chunk, int startPos,
                                                bool filtered, const NamedParamEntry* table) const {
  if (startPos < 0) return 0;
  int32_t length = 0;
  const int textPos = chunk.Get(&length, startPos);
  // textPos is where the text starts, after the int32 length. The length must fit in the bytes
  // left: with Size 100 and textPos 10, at most 90.
  if (textPos < 0 || length < 0 || length > chunk.Size() - textPos) return 0;
  const std::string_view text(reinterpret_cast<const char*>(chunk.GetData()) + textPos, static_cast<size_t>(length));
  const std::string_view names[] = {plug.GetPluginName()};
  auto resolved = ResolveParamsDocument(plug, text, ParamDocumentSource::kChunk, names, filtered ? table : nullptr);
  if (!resolved) return 0;
  ApplyResolvedParams(plug, *resolved);
  NameFirstPresetSlot(plug, resolved->mPresetName);
  plug.OnParamReset(kPresetRecall);
  // Returning the end position lets a caller go on reading whatever the chunk holds after the
  // document.
  return textPos + length;
}
