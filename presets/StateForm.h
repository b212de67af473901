#pragma once
// The plug-in's own RIFF form: "RIFF" size version "VRCM", then a "VRCS" section with the
// parameter document and, in a state (not in a preset), a "VRE0" section with both logs as raw
// 224-byte records. Integers are 32-bit little-endian. These functions work on plain bytes;
// the plug-in glue moves them in and out of its byte chunks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvalen3 {

inline constexpr int32_t kStateFormVersion = 1;
inline constexpr int32_t kStateXMLSectionVersion = 1;
inline constexpr int32_t kStateLogSectionVersion = 3;
inline constexpr size_t kStateLogRecordBytes = 224;
inline constexpr size_t kStateMaxLogRecords = 864000;  // a restored log never holds more

// The bytes of a form with a document of xmlBytes and logs of these record counts.
constexpr size_t StateFormBytes(size_t xmlBytes, size_t liveRecords, size_t storedRecords) {
  const size_t textSection = 8 + xmlBytes;                                               // version, length
  const size_t logSection = 12 + (liveRecords + storedRecords) * kStateLogRecordBytes;  // version, two counts
  return 16 + 8 + textSection + (textSection & 1) + 8 + logSection + (logSection & 1);
}

// The largest form a state can be: both logs full and the largest document the reader takes.
constexpr size_t StateFormMaxBytes(size_t maxXmlBytes) {
  return StateFormBytes(maxXmlBytes, kStateMaxLogRecords, kStateMaxLogRecords);
}

// Where the writer appends. Size fields are written once the section is complete.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual size_t Size() const = 0;
  virtual void Append(const void* data, size_t size) = 0;
  virtual void Overwrite(size_t pos, const void* data, size_t size) = 0;
  // Room for size bytes in all, where the sink keeps them: the form is built in one piece.
  virtual void Reserve(size_t size) { (void)size; }
};

class VectorByteSink final : public ByteSink {
 public:
  explicit VectorByteSink(std::vector<uint8_t>& bytes) : mBytes(bytes) {}
  size_t Size() const override { return mBytes.size(); }
  void Append(const void* data, size_t size) override;
  void Overwrite(size_t pos, const void* data, size_t size) override;
  void Reserve(size_t size) override { mBytes.reserve(size); }

 private:
  std::vector<uint8_t>& mBytes;
};

// The records of one log, read by the writer. Count is taken once, before any record.
class LogRecordSource {
 public:
  virtual ~LogRecordSource() = default;
  virtual size_t Count() const = 0;
  // Copies the 224 bytes of record i into out.
  virtual void CopyRecord(size_t i, uint8_t* out) const = 0;
};

// Appends a form holding xml and, when both sources are given, the log section.
// Appends nothing and returns false when xml is empty or a size does not fit the form's fields.
bool AppendStateForm(ByteSink& sink, std::string_view xml, const LogRecordSource* live,
                     const LogRecordSource* stored);

enum class StateFormStatus {
  kOk,
  kForeign,       // not this plug-in's form (tags differ, nothing at startPos)
  kWrongVersion,  // a version this build does not read
  kTruncated,     // a size or count reaches past the end of the chunk or its section
  kMalformed,     // sizes that contradict each other, negative counts
};

struct StateFormView {
  StateFormStatus status = StateFormStatus::kForeign;
  std::string_view xml;   // the parameter document
  bool hasLogs = false;   // a valid "VRE0" section follows
  std::span<const uint8_t> liveRecords;    // whole records, at most kStateMaxLogRecords
  std::span<const uint8_t> storedRecords;
  // The log section ends before its counts and records do: the whole records present are
  // kept, missingRecords counts those its counts promised beyond them.
  bool logCut = false;
  uint64_t missingRecords = 0;
  size_t endPos = 0;      // position after the form (its pad included)
};

// Checks the whole form at startPos before anything is used; nothing is read past the chunk.
// Logs longer than maxRecords keep their first maxRecords records. A form cut short within its
// log section is read as far as it goes (logCut).
StateFormView ParseStateForm(std::span<const uint8_t> chunk, size_t startPos,
                             size_t maxRecords = kStateMaxLogRecords);

}  // namespace orvalen3
