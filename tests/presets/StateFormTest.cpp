/*
 * Tests the writer and reader of a RIFF-style state chunk that holds a parameter text section
 * ("VRCS") and an optional log-record section ("VRE0"). The helpers build deterministic 224-byte
 * records, write a form into a byte vector and read back 32-bit fields and four-byte tags at fixed
 * offsets. The tests pin the exact byte layout and padding, round trips of logs of several sizes,
 * the size formula, and reading from an offset inside a larger buffer. They also cover the status
 * given for each kind of damage and how a form that is cut short or over-counted keeps its
 * document and the records that are present.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "presets/StateForm.h"

using namespace orvalen3;

namespace {

using Record = std::array<uint8_t, kStateLogRecordBytes>;

// Each byte is seed*31+i truncated to 8 bits, so records from different seeds differ and a memcmp
// catches records swapped or mixed up; for seed 1, r[0]=31 and r[1]=32.
Record MakeRecord(int seed) {
  Record r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(seed * 31 + i);
  return r;
}

// An in-memory log source; CopyRecord copies a fixed 224 bytes, the record size every test here
// uses.
class VectorLog final : public LogRecordSource {
 public:
  // Record i is built from seed+i, so two logs with distant seeds never share early records.
  explicit VectorLog(int n, int seed = 0) {
    for (int i = 0; i < n; ++i) mRecords.push_back(MakeRecord(seed + i));
  }
  size_t Count() const override { return mRecords.size(); }
  void CopyRecord(size_t i, uint8_t* out) const override { std::memcpy(out, mRecords[i].data(), 224); }
  std::vector<Record> mRecords;
};

// memcpy reads a host-order int from any offset without an aligned access; there is no bounds
// check, so pos+4 must not exceed the buffer size.
int32_t I32(const std::vector<uint8_t>& b, size_t pos) {
  int32_t v;
  std::memcpy(&v, b.data() + pos, 4);
  return v;
}
void SetI32(std::vector<uint8_t>& b, size_t pos, int32_t v) { std::memcpy(b.data() + pos, &v, 4); }
std::string Tag(const std::vector<uint8_t>& b, size_t pos) {
  return std::string(reinterpret_cast<const char*>(b.data() + pos), 4);
}

// EXPECT rather than ASSERT, so a failed append still returns whatever bytes were written and the
// caller's checks run.
std::vector<uint8_t> Form(std::string_view xml, const VectorLog* live, const VectorLog* stored) {
  std::vector<uint8_t> bytes;
  VectorByteSink sink(bytes);
  EXPECT_TRUE(AppendStateForm(sink, xml, live, stored));
  return bytes;
}

}  // namespace

TEST(StateForm, ParametersOnlyLayout) {
  const std::string xml = "<a>even</a>";  // 11 bytes: odd text gets a pad
  VectorLog none(0);
  auto b = Form(xml, &none, &none);
  EXPECT_EQ(Tag(b, 0), "RIFF");
  EXPECT_EQ(I32(b, 8), 1);
  EXPECT_EQ(Tag(b, 12), "VRCM");
  EXPECT_EQ(Tag(b, 16), "VRCS");
  // The section size counts the version and length fields (8 bytes) plus the text, but not the pad
  // byte.
  EXPECT_EQ(I32(b, 20), 8 + 11);
  EXPECT_EQ(I32(b, 24), 1);
  EXPECT_EQ(I32(b, 28), 11);
  EXPECT_EQ(b[32 + 11], 0);  // pad
  // L = 44: 32 bytes of headers, 11 of text and 1 pad, so the log section starts on an even
  // offset.
  const size_t L = 32 + 11 + 1;
  EXPECT_EQ(L % 2, 0u);
  EXPECT_EQ(Tag(b, L), "VRE0");
  // With both logs empty, the log section is 12 bytes: its version (3) and two zero counts.
  EXPECT_EQ(I32(b, L + 4), 12);
  EXPECT_EQ(I32(b, L + 8), 3);
  EXPECT_EQ(I32(b, L + 12), 0);
  EXPECT_EQ(I32(b, L + 16), 0);
  // 44+20 = 64 bytes in all, so the form size at offset 4 is 56, which is even.
  EXPECT_EQ(b.size(), L + 20);
  EXPECT_EQ(static_cast<size_t>(I32(b, 4)), b.size() - 8);
  EXPECT_EQ(I32(b, 4) % 2, 0);

  auto even = Form("<a>evn</a>", &none, &none);  // 10 bytes: no pad
  EXPECT_EQ(Tag(even, 32 + 10), "VRE0");
}

TEST(StateForm, PresetFormEndsAfterItsText) {
  // Null log sources write no log section at all: 32 header bytes, 5 of text and one pad, 38 bytes
  // in all.
  auto b = Form("<x/>!", nullptr, nullptr);
  EXPECT_EQ(b.size(), 32u + 5 + 1);
  EXPECT_EQ(I32(b, 20), 13);  // the section size leaves out the pad
  EXPECT_EQ(I32(b, 4), static_cast<int32_t>(b.size() - 8));  // the form size counts it
  auto v = ParseStateForm(b, 0);
  ASSERT_EQ(v.status, StateFormStatus::kOk);
  EXPECT_FALSE(v.hasLogs);
  EXPECT_EQ(v.xml, "<x/>!");
  EXPECT_EQ(v.endPos, b.size());
}

TEST(StateForm, LogsOfEverySizeRoundTrip) {
  for (int liveN : {0, 1, 3, 4, 10}) {
    // When there are no live records, two stored records are written, so the stored part is still
    // exercised.
    VectorLog live(liveN, 1), stored(liveN == 0 ? 2 : 1, 100);
    auto b = Form("<a/>", &live, &stored);
    auto v = ParseStateForm(b, 0);
    ASSERT_EQ(v.status, StateFormStatus::kOk) << liveN;
    ASSERT_TRUE(v.hasLogs);
    ASSERT_EQ(v.liveRecords.size(), liveN * 224u);
    ASSERT_EQ(v.storedRecords.size(), stored.Count() * 224u);
    for (int i = 0; i < liveN; ++i)
      EXPECT_EQ(std::memcmp(v.liveRecords.data() + 224 * i, live.mRecords[i].data(), 224), 0);
    EXPECT_EQ(std::memcmp(v.storedRecords.data(), stored.mRecords[0].data(), 224), 0);
    EXPECT_EQ(v.endPos, b.size());
  }
}

// The size bound a binding reads a host's state up to is the size the writer gives.
TEST(StateForm, SizeFormulaMatchesTheWriter) {
  // One even-length and one odd-length text, so the padded case of StateFormBytes is checked as
  // well.
  for (const std::string xml : {"<a/>", "<a>odd</a>"})
    for (int liveN : {0, 1, 5}) {
      VectorLog live(liveN), stored(3);
      EXPECT_EQ(Form(xml, &live, &stored).size(), StateFormBytes(xml.size(), liveN, 3)) << xml << liveN;
    }
  EXPECT_GT(StateFormMaxBytes(1000), 2 * kStateMaxLogRecords * kStateLogRecordBytes + 1000);
}

TEST(StateForm, ReadsAtAStartPositionInsideALargerChunk) {
  VectorLog live(2), stored(0);
  // Seven filler bytes come before the form; endPos is an absolute position in b and stops short
  // of the trailing 0x55.
  std::vector<uint8_t> b(7, 0xAA);
  VectorByteSink sink(b);
  ASSERT_TRUE(AppendStateForm(sink, "<doc/>", &live, &stored));
  b.push_back(0x55);  // whatever follows the form
  auto v = ParseStateForm(b, 7);
  ASSERT_EQ(v.status, StateFormStatus::kOk);
  EXPECT_EQ(v.endPos, b.size() - 1);
}

TEST(StateForm, EmptyTextAppendsNothing) {
  std::vector<uint8_t> b;
  VectorByteSink sink(b);
  VectorLog none(0);
  // Empty text is refused: the call returns false and leaves the sink untouched.
  EXPECT_FALSE(AppendStateForm(sink, "", &none, &none));
  EXPECT_TRUE(b.empty());
}

// Every way a chunk can be damaged, with the status the reader gives. Nothing is read past the end.
TEST(StateForm, RefusesDamagedForms) {
  VectorLog live(3, 5), stored(2, 9);
  // The text runs from 32 to 46 and the pad sits at 47, so the log section starts at L = 48.
  const auto good = Form("<doc>text</doc>", &live, &stored);  // 15 bytes, pad at 47
  const size_t L = 48;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    StateFormStatus status;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }, StateFormStatus::kForeign},
      {"not RIFF", [](auto& b) { b[0] = 'X'; }, StateFormStatus::kForeign},
      {"cut inside the header", [](auto& b) { b.resize(10); }, StateFormStatus::kTruncated},
      {"form version 2", [](auto& b) { SetI32(b, 8, 2); }, StateFormStatus::kWrongVersion},
      {"another form type", [](auto& b) { std::memcpy(b.data() + 12, "WAVE", 4); }, StateFormStatus::kForeign},
      {"negative form size", [](auto& b) { SetI32(b, 4, -8); }, StateFormStatus::kMalformed},
      {"another section", [](auto& b) { std::memcpy(b.data() + 16, "VRCX", 4); }, StateFormStatus::kForeign},
      {"text section version 2", [](auto& b) { SetI32(b, 24, 2); }, StateFormStatus::kWrongVersion},
      {"text section size 0", [](auto& b) { SetI32(b, 20, 0); }, StateFormStatus::kMalformed},
      {"text length beyond its section", [](auto& b) { SetI32(b, 28, 1000); }, StateFormStatus::kMalformed},
      {"negative text length", [](auto& b) { SetI32(b, 28, -1); }, StateFormStatus::kMalformed},
      {"text section past the form",
       [](auto& b) {
         // A section size of 100008 (8 + the 100000-byte text length) passes the length check but
         // runs past the buffer, which gives kTruncated rather than kMalformed.
         SetI32(b, 20, 100008);
         SetI32(b, 28, 100000);
       },
       StateFormStatus::kTruncated},
      {"log section version 2", [L](auto& b) { SetI32(b, L + 8, 2); }, StateFormStatus::kWrongVersion},
      {"log section size 0", [L](auto& b) { SetI32(b, L + 4, 0); }, StateFormStatus::kMalformed},
      {"negative live count", [L](auto& b) { SetI32(b, L + 12, -1); }, StateFormStatus::kMalformed},
      {"live count short of the records", [L](auto& b) { SetI32(b, L + 12, 2); }, StateFormStatus::kMalformed},
      {"stored count short of the records", [L](auto& b) { SetI32(b, L + 16 + 3 * 224, 1); },
       StateFormStatus::kMalformed},
  };
  for (const Case& c : cases) {
    auto b = good;
    c.damage(b);
    // A copy of exactly the damaged size, so a read past the end shows under the sanitizer.
    std::vector<uint8_t> exact(b.begin(), b.end());
    auto v = ParseStateForm(exact, 0);
    EXPECT_EQ(v.status, c.status) << c.what;
  }
}

// A form cut short, or whose counts promise more records than follow, keeps its document and
// the whole records present; reading stops at the first count or record that is not there.
TEST(StateForm, CutFormsKeepTheWholeRecordsPresent) {
  VectorLog live(3, 5), stored(2, 9);
  const auto good = Form("<doc>text</doc>", &live, &stored);
  const size_t L = 48;
  // 48 + 16 + 3*224 = 736, the offset of the stored count after the three live records.
  const size_t storedCount = L + 16 + 3 * 224;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t live, stored;
    uint64_t missing;
  } cases[] = {
      {"form size past the end", [](auto& b) { SetI32(b, 4, I32(b, 4) + 2); }, 3, 2, 0},
      {"huge form size", [](auto& b) { SetI32(b, 4, 0x7FFFFFFF); }, 3, 2, 0},
      {"log section past the form", [L](auto& b) { SetI32(b, L + 4, I32(b, L + 4) + 2); }, 3, 2, 0},
      {"last byte cut", [](auto& b) { b.resize(b.size() - 1); }, 3, 1, 1},
      {"cut inside the second live record", [L](auto& b) { b.resize(L + 16 + 224 + 100); }, 1, 0, 2},
      {"cut inside the stored count", [=](auto& b) { b.resize(storedCount + 2); }, 3, 0, 0},
      {"cut inside the log header", [L](auto& b) { b.resize(L + 6); }, 0, 0, 0},
      // What follows the live records is read as more of them, as far as whole records go.
      {"live count beyond the records", [L](auto& b) { SetI32(b, L + 12, 10); }, 5, 0, 5},
      {"huge live count", [L](auto& b) { SetI32(b, L + 12, 0x7FFFFFFF); }, 5, 0, 0x7FFFFFFFu - 5},
      {"stored count beyond the records", [=](auto& b) { SetI32(b, storedCount, 3); }, 3, 2, 1},
  };
  // Every case here must still parse as kOk with logCut set; the counts and missingRecords show
  // how far whole records went.
  for (const Case& c : cases) {
    auto b = good;
    c.damage(b);
    std::vector<uint8_t> exact(b.begin(), b.end());
    // Live-count-10 trace: after the 3 live records there are 4 count bytes plus 448 stored bytes
    // (452 in all), which hold two more whole live records, so 5 are kept and 5 of the 10 are
    // missing.
    auto v = ParseStateForm(exact, 0);
    ASSERT_EQ(v.status, StateFormStatus::kOk) << c.what;
    EXPECT_EQ(v.xml, "<doc>text</doc>") << c.what;
    EXPECT_TRUE(v.logCut) << c.what;
    EXPECT_EQ(v.liveRecords.size(), c.live * 224) << c.what;
    EXPECT_EQ(v.storedRecords.size(), c.stored * 224) << c.what;
    EXPECT_EQ(v.missingRecords, c.missing) << c.what;
    // However the counts or sizes were damaged, endPos never passes the end of the buffer.
    EXPECT_LE(v.endPos, exact.size()) << c.what;
  }
  auto whole = ParseStateForm(good, 0);
  EXPECT_FALSE(whole.logCut);
  EXPECT_EQ(whole.missingRecords, 0u);
}

TEST(StateForm, UnknownTrailingSectionIsPassedOver) {
  VectorLog live(1), stored(0);
  auto b = Form("<doc/>", &live, &stored);
  // The 6-byte text needs no pad, so offset 38 is the VRE0 tag; renaming it leaves a section the
  // reader skips, so no logs are reported.
  std::memcpy(b.data() + 32 + 6, "VRX9", 4);
  auto v = ParseStateForm(b, 0);
  ASSERT_EQ(v.status, StateFormStatus::kOk);
  EXPECT_FALSE(v.hasLogs);
}

TEST(StateForm, RestoredLogsStopAtTheCapacity) {
  // Counts above the capacity, backed by real bytes: only the first records are kept.
  VectorLog live(5, 1), stored(3, 50);
  auto b = Form("<d/>", &live, &stored);
  // The third argument caps the records kept per log at 4: five live records become four, and
  // three stored records stay under the cap.
  auto v = ParseStateForm(b, 0, 4);
  ASSERT_EQ(v.status, StateFormStatus::kOk);
  ASSERT_EQ(v.liveRecords.size(), 4 * 224u);
  EXPECT_EQ(std::memcmp(v.liveRecords.data() + 3 * 224, live.mRecords[3].data(), 224), 0);
  ASSERT_EQ(v.storedRecords.size(), 3 * 224u);
  EXPECT_EQ(std::memcmp(v.storedRecords.data(), stored.mRecords[0].data(), 224), 0);
  EXPECT_EQ(kStateMaxLogRecords, 864000u);
}
