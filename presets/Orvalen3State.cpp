// The plug-in's state: the host project's chunk and the host preset slot.
#include <span>
#include <string_view>

#include "plugin/Orvalen3.h"
#include "presets/ChunkByteSink.h"
#include "presets/StateForm.h"

using namespace orvalen3;

bool Orvalen3::SerializeState(IByteChunk& chunk) { return WriteStateChunk(chunk); }

int Orvalen3::UnserializeState(const IByteChunk& chunk, int startPos) { return ReadStateChunk(chunk, startPos); }

// The host preset slot holds parameters only: a preset never carries the logs.
bool Orvalen3::SerializePresetState(IByteChunk& chunk) { return WriteStateChunk(chunk, false); }

bool Orvalen3::WriteStateChunk(IByteChunk& chunk, bool withLogs) {
  const std::string text = ParamsDocument(*this, CurrentValues(*this), GetPresetName(0));
  ChunkByteSink sink(chunk);
  (void)withLogs;  // the log section joins once the plug-in keeps its log lists
  return AppendStateForm(sink, text, nullptr, nullptr);
}

int Orvalen3::ReadStateChunk(const IByteChunk& chunk, int startPos) {
  if (startPos < 0 || chunk.Size() <= 0) return 0;
  const std::span<const uint8_t> bytes(chunk.GetData(), static_cast<size_t>(chunk.Size()));
  // The whole form, then the whole document, is checked before anything changes.
  const StateFormView view = ParseStateForm(bytes, static_cast<size_t>(startPos));
  if (view.status != StateFormStatus::kOk) return 0;
  const std::string_view names[] = {GetPluginName()};
  const NamedParamEntry* filter = mPresetStore.mApplyFiltered ? mPresetStore.mParamTable : nullptr;
  const auto resolved = ResolveParamsDocument(*this, view.xml, ParamDocumentSource::kChunk, names, filter);
  if (!resolved) return 0;

  ApplyResolvedParams(*this, *resolved);
  NameFirstPresetSlot(*this, resolved->mPresetName);
  OnParamReset(kPresetRecall);
  return static_cast<int>(view.endPos);
}
