#pragma once
// The parameter document: root PresetXMLTree with PluginVendor, PluginName, PluginVersion,
// an optional Data text, and Preset name=... holding Parameter with one Param name/val per
// parameter. Written and read with TinyXML; values are "%f" in the "C" locale.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvalen3 {

struct ParamDocumentHeader {
  std::string mVendor;   // PluginVendor
  std::string mName;     // PluginName
  std::string mVersion;  // PluginVersion, "v3.1.0"
};

struct NamedValue {
  std::string_view mName;
  double mValue;
};

// The printed document (four blanks of indentation, "\n" line ends). An empty text when the
// printer produced nothing.
std::string WriteParamDocument(const ParamDocumentHeader& header, std::string_view presetName,
                               std::span<const NamedValue> params, const std::string* data = nullptr);

enum class ParamDocumentSource {
  kChunk,  // from a state or preset chunk: encoding detected by TinyXML
  kFile,   // from a preset file: legacy 8-bit encoding, CR LF and CR read as LF
};

struct ParamDocumentRules {
  std::string_view mVendor;                        // PluginVendor must equal it
  std::span<const std::string_view> mAcceptedNames; // PluginName must equal one of them
};

struct DocumentParam {
  std::string mName;
  double mValue = 0.0;  // 0 when val is missing, unreadable or not finite
};

struct ParamDocument {
  std::string mPresetName;
  std::optional<std::string> mData;
  std::vector<DocumentParam> mParams;  // in document order; Param elements without a name are left out
};

// The whole document is checked before anything is returned: a foreign, malformed, oversized
// or too deeply nested text gives nothing.
std::optional<ParamDocument> ReadParamDocument(std::string_view text, ParamDocumentSource source,
                                               const ParamDocumentRules& rules);

}  // namespace orvalen3
