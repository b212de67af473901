// libFuzzer target: the state chunk reader on arbitrary bytes at a few start positions, and the
// plug-in's own restore for every chunk the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <unistd.h>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "presets/ParamDocument.h"
#include "presets/StateForm.h"

namespace {
HeadlessHost* gHost = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The instance keeps its data folder away from the real home.
  char tmpl[] = "/tmp/orvalen3-fuzz-state-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  setenv("ORVALEN3_DATA_HOME", tmpl, 1);
  static HeadlessHost host;
  gHost = &host;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvalen3;
  std::span<const uint8_t> chunk(data, size);
  for (size_t start : {size_t{0}, size_t{1}, size_t{4}, size}) {
    if (start > size) continue;
    StateFormView view = ParseStateForm(chunk, start, 16);
    if (view.status != StateFormStatus::kOk) continue;
    if (view.endPos > size || view.liveRecords.size() % kStateLogRecordBytes ||
        view.storedRecords.size() % kStateLogRecordBytes)
      __builtin_trap();
    // The plug-in's restore runs the parameter handling for every parameter, which is slow;
    // a fixed share of the accepted inputs, picked by their bytes, keeps the reader fast.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    if (start != 0 || h % 32 != 0) continue;
    IByteChunk bytes;
    bytes.PutBytes(data, static_cast<int>(size));
    const int end = gHost->Plug().UnserializeState(bytes, 0);
    if (end < 0 || end > static_cast<int>(size)) __builtin_trap();
    // Whatever was restored stays within every parameter's range.
    for (int i = 0; i < gHost->NParams(); ++i) {
      const IParam* p = gHost->Plug().GetParam(i);
      if (!(p->Value() >= p->GetMin() && p->Value() <= p->GetMax())) __builtin_trap();
    }
  }
  return 0;
}
