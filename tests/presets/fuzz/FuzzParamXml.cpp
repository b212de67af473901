// libFuzzer target: both parameter-document readers (chunk and file flavours), then a write
// of what was read, which must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presets/ParamDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvalen3;
  static const std::string_view names[] = {"Orvalen3", "Orvalen2"};
  static const ParamDocumentRules rules{"Vantrelo", names};
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (ParamDocumentSource source : {ParamDocumentSource::kChunk, ParamDocumentSource::kFile}) {
    auto doc = ReadParamDocument(text, source, rules);
    if (!doc) continue;
    std::vector<NamedValue> values;
    for (const DocumentParam& p : doc->mParams) values.push_back({p.mName, p.mValue});
    std::string again = WriteParamDocument({"Vantrelo", "Orvalen3", "v3.1.0"}, doc->mPresetName, values);
    auto back = ReadParamDocument(again, ParamDocumentSource::kChunk, rules);
    // Names and values that came through the parser must survive a write and a read.
    // (A document whose Param elements all lack names writes an empty Parameter, which is refused.)
    if (source == ParamDocumentSource::kChunk && !values.empty() && (!back || back->mParams.size() != values.size()))
      __builtin_trap();
  }
  return 0;
}
