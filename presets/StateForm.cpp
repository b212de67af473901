/*
 * Encodes and decodes the RIFF state form. AppendStateForm writes through a ByteSink, putting zero
 * placeholders in size fields and patching them with SetInt32 once each section is complete, and
 * the form size last. ParseStateForm bounds every offset against the form's end before reading. It
 * returns a StateFormView whose xml and record spans point into the caller's chunk, so the chunk
 * must outlive the view. Both sides pad odd sections with one byte and find the next section with
 * RoundUpEven, so their layouts agree.
 */
#include "presets/StateForm.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace orvalen3 {

namespace {

// Sizes are computed in 64 bits and compared with this limit, so a value that would wrap the
// signed 32-bit fields is caught before any byte is written.
constexpr uint64_t kInt32Max = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

void PutInt32(ByteSink& sink, int32_t v) {
  // Least significant byte first regardless of host order: 0x01020304 is written as 04 03 02 01.
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  sink.Append(b, 4);
}

void SetInt32(ByteSink& sink, size_t pos, int32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  // pos plus 4 must lie within bytes already appended; this only patches placeholders, it never
  // grows the sink.
  sink.Overwrite(pos, b, 4);
}

void PutTag(ByteSink& sink, const char* tag) { sink.Append(tag, 4); }

// Example: a text section of 21 bytes gets one zero pad byte, and one of 22 gets none.
void PadToEven(ByteSink& sink, uint64_t size) {
  if (size & 1) {
    uint8_t zero = 0;
    sink.Append(&zero, 1);
  }
}

// Callers must have checked that pos plus 4 lies inside c; ParseStateForm does this before each
// call.
int32_t GetInt32(std::span<const uint8_t> c, size_t pos) {
  // The value is assembled unsigned so shifting into the top byte is well defined, then
  // reinterpreted as signed.
  uint32_t v = static_cast<uint32_t>(c[pos]) | static_cast<uint32_t>(c[pos + 1]) << 8 |
               static_cast<uint32_t>(c[pos + 2]) << 16 | static_cast<uint32_t>(c[pos + 3]) << 24;
  return static_cast<int32_t>(v);
}

bool TagAt(std::span<const uint8_t> c, size_t pos, const char* tag) {
  return std::memcmp(c.data() + pos, tag, 4) == 0;
}

// Example: 21 becomes 22, 22 stays 22.
uint64_t RoundUpEven(uint64_t v) { return v + (v & 1); }

}  // namespace

void VectorByteSink::Append(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  mBytes.insert(mBytes.end(), p, p + size);
}

void VectorByteSink::Overwrite(size_t pos, const void* data, size_t size) {
  std::memcpy(mBytes.data() + pos, data, size);
}

bool AppendStateForm(ByteSink& sink, std::string_view xml, const LogRecordSource* live,
                     const LogRecordSource* stored) {
  if (xml.empty()) return false;
  // The log section needs both sources; with only one, the form carries no logs at all.
  const bool withLogs = live && stored;
  const uint64_t liveCount = withLogs ? live->Count() : 0;
  const uint64_t storedCount = withLogs ? stored->Count() : 0;

  // Every size is checked before the first byte goes out, so a failure appends nothing.
  const uint64_t textSection = 8 + static_cast<uint64_t>(xml.size());
  // The 12 bytes are the section version plus the two counts.
  const uint64_t logSection = 12 + kStateLogRecordBytes * (liveCount + storedCount);
  // version, form type, then the text section's tag and size field
  uint64_t formSize = 4 + 4 + 8 + RoundUpEven(textSection);
  if (withLogs) formSize += 8 + RoundUpEven(logSection);
  if (xml.size() > kInt32Max || textSection > kInt32Max || logSection > kInt32Max || formSize > kInt32Max)
    return false;

  const size_t start = sink.Size();
  sink.Reserve(start + 8 + formSize);
  PutTag(sink, "RIFF");
  // Placeholder for the form size, patched at the end once all sections are out.
  PutInt32(sink, 0);
  PutInt32(sink, kStateFormVersion);
  PutTag(sink, "VRCM");

  PutTag(sink, "VRCS");
  const size_t textSizePos = sink.Size();
  PutInt32(sink, 0);
  PutInt32(sink, kStateXMLSectionVersion);
  // The text length is stored besides the section size; the reader requires length + 8 to equal
  // the section size.
  PutInt32(sink, static_cast<int32_t>(xml.size()));
  sink.Append(xml.data(), xml.size());
  SetInt32(sink, textSizePos, static_cast<int32_t>(textSection));
  PadToEven(sink, textSection);

  if (withLogs) {
    PutTag(sink, "VRE0");
    const size_t logSizePos = sink.Size();
    PutInt32(sink, 0);
    PutInt32(sink, kStateLogSectionVersion);
    uint8_t record[kStateLogRecordBytes];
    // Live comes first, then stored, each preceded by its own count; the reader fills liveRecords
    // from the first list.
    for (auto [src, count] : {std::pair{live, liveCount}, std::pair{stored, storedCount}}) {
      PutInt32(sink, static_cast<int32_t>(count));
      for (uint64_t i = 0; i < count; ++i) {
        src->CopyRecord(static_cast<size_t>(i), record);
        sink.Append(record, sizeof record);
      }
    }
    SetInt32(sink, logSizePos, static_cast<int32_t>(logSection));
    PadToEven(sink, logSection);
  }

  SetInt32(sink, start + 4, static_cast<int32_t>(formSize));
  // Succeeds only when the bytes appended equal the size computed up front.
  return sink.Size() - start == 8 + formSize;
}

StateFormView ParseStateForm(std::span<const uint8_t> chunk, size_t startPos, size_t maxRecords) {
  StateFormView view;
  const uint64_t size = chunk.size();
  const uint64_t start = startPos;
  // Without a RIFF tag at startPos the default view is returned, whose status is kForeign.
  if (start >= size || size - start < 4 || !TagAt(chunk, startPos, "RIFF")) return view;  // kForeign

  auto fail = [&view](StateFormStatus s) {
    view.status = s;
    return view;
  };
  // Sixteen bytes cover the RIFF tag, size, version and form type.
  if (size - start < 16) return fail(StateFormStatus::kTruncated);
  const int32_t formSize = GetInt32(chunk, startPos + 4);
  // The type is checked before the version, so another program's RIFF form reports kForeign rather
  // than kWrongVersion.
  if (!TagAt(chunk, startPos + 12, "VRCM")) return fail(StateFormStatus::kForeign);
  if (GetInt32(chunk, startPos + 8) != kStateFormVersion) return fail(StateFormStatus::kWrongVersion);
  if (formSize < 4) return fail(StateFormStatus::kMalformed);
  // A form cut short keeps what it holds: the document must be whole, the logs may be cut.
  const uint64_t formEnd = std::min<uint64_t>(start + 8 + static_cast<uint64_t>(formSize), size);
  view.logCut = formEnd < start + 8 + static_cast<uint64_t>(formSize);

  // Text section.
  const uint64_t textTag = start + 16;
  // The 16 bytes are the section's tag, size, version and text length.
  if (textTag + 16 > formEnd) return fail(StateFormStatus::kTruncated);
  if (!TagAt(chunk, textTag, "VRCS")) return fail(StateFormStatus::kForeign);
  const int32_t textSection = GetInt32(chunk, textTag + 4);
  if (GetInt32(chunk, textTag + 8) != kStateXMLSectionVersion) return fail(StateFormStatus::kWrongVersion);
  const int32_t textLength = GetInt32(chunk, textTag + 12);
  // The sum is taken in 64 bits so a length near the int32 limit cannot wrap into a match.
  if (textSection < 8 || textLength < 0 || static_cast<int64_t>(textLength) + 8 != textSection)
    return fail(StateFormStatus::kMalformed);
  const uint64_t textEnd = textTag + 8 + static_cast<uint64_t>(textSection);
  if (textEnd > formEnd) return fail(StateFormStatus::kTruncated);
  view.xml = std::string_view(reinterpret_cast<const char*>(chunk.data() + textTag + 16),
                              static_cast<size_t>(textLength));

  // Log section: absent in presets; another section there is passed over.
  // Pads keep sections at even offsets from the form's start.
  const uint64_t logTag = textTag + 8 + RoundUpEven(static_cast<uint64_t>(textSection));
  // A different tag, or fewer than 4 bytes left, leaves hasLogs false while the status is still
  // kOk.
  if (logTag + 4 <= formEnd && TagAt(chunk, logTag, "VRE0")) {
    if (logTag + 12 > formEnd) {
      // Not even the section's header is whole: the logs are left as they are.
      view.logCut = true;
    } else {
      const int32_t logSection = GetInt32(chunk, logTag + 4);
      if (GetInt32(chunk, logTag + 8) != kStateLogSectionVersion) return fail(StateFormStatus::kWrongVersion);
      if (logSection < 12) return fail(StateFormStatus::kMalformed);
      const uint64_t sectionEnd = logTag + 8 + static_cast<uint64_t>(logSection);
      const uint64_t logEnd = std::min(sectionEnd, formEnd);
      view.logCut = view.logCut || sectionEnd > formEnd;

      // The whole records present are kept; reading stops at the first count or record that
      // is not there, and the rest counts as missing.
      uint64_t pos = logTag + 12;
      std::span<const uint8_t>* lists[2] = {&view.liveRecords, &view.storedRecords};
      for (auto* list : lists) {
        if (pos + 4 > logEnd) {
          view.logCut = true;
          break;
        }
        const int32_t count = GetInt32(chunk, static_cast<size_t>(pos));
        pos += 4;
        if (count < 0) return fail(StateFormStatus::kMalformed);
        // The count is checked against the bytes present before anything is sized by it.
        const uint64_t present = std::min<uint64_t>(count, (logEnd - pos) / kStateLogRecordBytes);
        // maxRecords trims only the span; pos still advances over every present record, so the
        // second count is read at its true offset.
        const uint64_t kept = std::min<uint64_t>(present, maxRecords) * kStateLogRecordBytes;
        *list = chunk.subspan(static_cast<size_t>(pos), static_cast<size_t>(kept));
        pos += present * kStateLogRecordBytes;
        if (present < static_cast<uint64_t>(count)) {
          view.missingRecords += static_cast<uint64_t>(count) - present;
          view.logCut = true;
          break;
        }
      }
      // An uncut log section must end exactly at its declared size; leftover or overrun bytes are
      // malformed.
      if (!view.logCut && pos != logEnd) return fail(StateFormStatus::kMalformed);
      view.hasLogs = true;
    }
  }

  // The declared form size rounded to even, clamped to the chunk, so a cut form ends at the
  // chunk's end.
  view.endPos = static_cast<size_t>(std::min<uint64_t>(start + 8 + RoundUpEven(static_cast<uint64_t>(formSize)), size));
  view.status = StateFormStatus::kOk;
  return view;
}

}  // namespace orvalen3
