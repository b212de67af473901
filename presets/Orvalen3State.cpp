// The plug-in's state: the host project's chunk and the host preset slot.
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "plugin/Orvalen3.h"
#include "presets/ChunkByteSink.h"
#include "presets/StateForm.h"
#include "presets/XmlInputLimits.h"

using namespace orvalen3;

namespace {

static_assert(sizeof(LogRecord) == kStateLogRecordBytes);

// The records a log holds when the writer starts; later appends wait for the next save.
class LogListSource final : public LogRecordSource {
 public:
  explicit LogListSource(LogRecordList& list) : mReader(list.Read()) {}
  size_t Count() const override { return static_cast<size_t>(mReader.Count()); }
  void CopyRecord(size_t i, uint8_t* out) const override {
    std::memcpy(out, &mReader[static_cast<int32_t>(i)], kStateLogRecordBytes);
  }

 private:
  LogRecordList::Reader mReader;
};

// Returns the number of records dropped for unsound fields.
uint64_t RefillLog(LogRecordList& list, std::span<const uint8_t> records) {
  list.Clear();
  uint64_t dropped = 0;
  LogRecord record;
  for (size_t pos = 0; pos + kStateLogRecordBytes <= records.size(); pos += kStateLogRecordBytes) {
    std::memcpy(&record, records.data() + pos, kStateLogRecordBytes);
    if (!record.HasSoundFields()) {
      ++dropped;
      continue;
    }
    if (!list.AddCopy(record)) break;  // full
  }
  return dropped;
}

}  // namespace

bool Orvalen3::SerializeState(IByteChunk& chunk) { return WriteStateChunk(chunk); }

int Orvalen3::UnserializeState(const IByteChunk& chunk, int startPos) { return ReadStateChunk(chunk, startPos); }

int Orvalen3::UnserializePreset(const IByteChunk& chunk, int startPos, bool filtered) {
  return ReadStateChunk(chunk, startPos, filtered ? mPresetStore.mParamTable : nullptr);
}

// A state is one form whose document the parameter reader takes.
size_t Orvalen3::MaxStateBytes() const { return StateFormMaxBytes(kMaxXmlBytes); }

// The host preset slot holds parameters only: a preset never carries the logs.
bool Orvalen3::SerializePresetState(IByteChunk& chunk) { return WriteStateChunk(chunk, false); }

bool Orvalen3::WriteStateChunk(IByteChunk& chunk, bool withLogs) {
  std::lock_guard<std::recursive_mutex> files(mLogFileLock);
  const std::string text = ParamsDocument(*this, CurrentValues(*this), GetPresetName(0));
  ChunkByteSink sink(chunk);
  if (!withLogs) return AppendStateForm(sink, text, nullptr, nullptr);
  const LogListSource live(mLogRecords), stored(mStoredLogRecords);
  return AppendStateForm(sink, text, &live, &stored);
}

int Orvalen3::ReadStateChunk(const IByteChunk& chunk, int startPos, const NamedParamEntry* filter) {
  std::lock_guard<std::recursive_mutex> files(mLogFileLock);
  if (startPos < 0 || chunk.Size() <= 0) return 0;
  const std::span<const uint8_t> bytes(chunk.GetData(), static_cast<size_t>(chunk.Size()));
  // The whole form, then the whole document, is checked before anything changes.
  const StateFormView view = ParseStateForm(bytes, static_cast<size_t>(startPos));
  if (view.status != StateFormStatus::kOk) return 0;
  const std::string_view names[] = {GetPluginName()};
  const auto resolved = ResolveParamsDocument(*this, view.xml, ParamDocumentSource::kChunk, names, filter);
  if (!resolved) return 0;

  // The engine is rebuilt once for the whole state, not once per measurement setting.
  ReinitBatch batch(*this);
  ApplyResolvedParams(*this, *resolved);
  NameFirstPresetSlot(*this, resolved->mPresetName);
  // A chunk without logs (a preset) leaves the stored log alone, and the live log too while the
  // time base its records were stamped in stays: the mirrors still hold the Timer Mode and
  // Channel Config they were measured with. A preset that changes either starts a new take at
  // zero, as the user's change does.
  const bool keepLiveLog = !view.hasLogs && GetParam(kTimerMode)->Int() == mTimerMode &&
                           GetParam(kChannelConfig)->Int() == mChannelConfig;
  const auto setKeepLiveLog = [this](bool keep) {
    std::lock_guard<WDL_Mutex> lock(mProcessLock);
    mKeepLiveLogOnReset = keep;
  };
  if (keepLiveLog) setKeepLiveLog(true);
  OnParamReset(kPresetRecall);
  if (keepLiveLog) setKeepLiveLog(false);
  RestoreShortfall shortfall;
  shortfall.logCut = view.logCut;
  shortfall.missingRecords = view.missingRecords;
  // After the parameter handling, which may reset the measurement, the saved logs go in place.
  if (view.hasLogs) shortfall.droppedRecords = RestoreLogs(view.liveRecords, view.storedRecords);
  mRestoreShortfall = shortfall;
  return static_cast<int>(view.endPos);
}

uint64_t Orvalen3::RestoreLogs(std::span<const uint8_t> liveRecords, std::span<const uint8_t> storedRecords) {
  // A day's log takes long to copy: the audio thread is not held up for it. It appends no record
  // until the restored ones are in place, so none lands between them; a block under way when
  // the restore starts finishes first.
  mLogsRestoring.store(true, std::memory_order_release);
  { std::lock_guard<WDL_Mutex> wait(mProcessLock); }
  const uint64_t dropped = RefillLog(mLogRecords, liveRecords) + RefillLog(mStoredLogRecords, storedRecords);
  int64_t newest = -1;
  {
    auto live = mLogRecords.Read();
    if (live.Count() > 0) newest = live[live.Count() - 1].TimerTenths();
  }
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  mNewestLiveTenths = newest;
  ContinueClockFromLiveLog();
  mRestoredLogsAwaitAudio = true;
  mLogsRestoring.store(false, std::memory_order_release);
  return dropped;
}

std::string Orvalen3::DescribeShortfall(const RestoreShortfall& s) {
  std::string text;
  if (s.logCut) {
    text = "the state's log section is cut short";
    if (s.missingRecords > 0) text += " (" + std::to_string(s.missingRecords) + " log records missing)";
  }
  if (s.droppedRecords > 0) {
    if (!text.empty()) text += "; ";
    text += std::to_string(s.droppedRecords) + " log records with impossible values were dropped";
  }
  return text;
}
