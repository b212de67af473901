// libFuzzer target: the state chunk reader on arbitrary bytes at a few start positions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "presets/ParamDocument.h"
#include "presets/StateForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvalen3;
  static const std::string_view names[] = {"Orvalen3"};
  static const ParamDocumentRules rules{"Vantrelo", names};
  std::span<const uint8_t> chunk(data, size);
  for (size_t start : {size_t{0}, size_t{1}, size_t{4}, size}) {
    if (start > size) continue;
    StateFormView view = ParseStateForm(chunk, start, 16);
    if (view.status != StateFormStatus::kOk) continue;
    if (view.endPos > size || view.liveRecords.size() % kStateLogRecordBytes ||
        view.storedRecords.size() % kStateLogRecordBytes)
      __builtin_trap();
    volatile uint8_t sink = 0;
    for (uint8_t b : view.liveRecords) sink = sink ^ b;
    for (uint8_t b : view.storedRecords) sink = sink ^ b;
    (void)ReadParamDocument(view.xml, ParamDocumentSource::kChunk, rules);
  }
  return 0;
}
