// Both plug-ins in a real host: Debian's ardour, its scanners filling the plug-in cache, then a
// session run headless by Ardour's Lua session tool with the Dummy backend (tests/formats/ardour/).
// Skips where ardour is not installed (ORVALEN3_WITH_HOSTS=0) or the plug-ins carry a sanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"
#include "presets/StateForm.h"

namespace
{
namespace fs = std::filesystem;

const fs::path kLibs = "/usr/lib/ardour7";
// ardour7-lua's own program, started with the settings its wrapper script makes, but without
// Vamp plug-ins: the loudness analysis they add to an export corrupts the session tool's heap
// now and then (seen with and without Orvalen3 in the session).
const fs::path kLua = kLibs / "luasession";
constexpr int kSeconds = 20;
// The log's cadence: one record a 100 ms of audio at the session's 48 kHz.
constexpr long kRecordSamples = 4800;

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Base64Decode(const std::string& text)
{
  std::string out;
  int bits = 0, value = 0;
  for (char c : text)
  {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(table, c);
    if (!at || !c)
      continue;
    value = (value << 6) | static_cast<int>(at - table);
    bits += 6;
    if (bits >= 8)
    {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// Live records in the plug-in state a session file stores for its Orvalen3 processor; -1 when
// there is none.
long LiveRecordsIn(const fs::path& sessionFile, const std::string& type)
{
  const std::string xml = ReadFile(sessionFile);
  const size_t proc = xml.find("type=\"" + type + "\"");
  if (proc == std::string::npos)
    return -1;
  const size_t tag = xml.find("<chunk", proc);
  const size_t open = xml.find('>', tag), close = xml.find("</chunk>", proc);
  if (tag == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
    return -1;
  // The VST3 host puts its own header before the plug-in's state.
  const std::string state = Base64Decode(xml.substr(open + 1, close - open - 1));
  const size_t form = state.rfind("RIFF", state.find("VRCM"));
  if (form == std::string::npos)
    return -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(state.data());
  const auto view = orvalen3::ParseStateForm({bytes, state.size()}, form);
  if (view.status != orvalen3::StateFormStatus::kOk)
    return -1;
  return static_cast<long>(view.liveRecords.size() / orvalen3::kStateLogRecordBytes);
}

class ArdourSession : public testing::Test
{
protected:
  void SetUp() override
  {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build of the plug-ins cannot load into ardour's processes";
#endif
    const char* hosts = std::getenv("ORVALEN3_WITH_HOSTS");
    if ((hosts && std::string(hosts) == "0") || !fs::exists(kLua) || !fs::exists(kLibs / "ardour-vst-scanner"))
      GTEST_SKIP() << "ardour is not installed (ORVALEN3_WITH_HOSTS=1 installs it)";
    const fs::path home = mHome.Root();
    fs::create_directories(home / "plug" / "lxvst");
    fs::create_directories(home / "plug" / "vst3");
    fs::create_directories(home / "config" / "ardour7" / "scripts");
    fs::copy_file(DeliverablePath("Orvalen3-vst2.so"), home / "plug" / "lxvst" / "Orvalen3-vst2.so");
    fs::copy(DeliverablePath("Orvalen3.vst3"), home / "plug" / "vst3" / "Orvalen3.vst3", fs::copy_options::recursive);
    // Ardour trusts a cache entry only when it is newer than the plug-in, by whole seconds.
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(home / "plug"))
      fs::last_write_time(entry.path(), before);
    const fs::path scripts = fs::path(ORVALEN3_SOURCE_DIR) / "tests" / "formats" / "ardour";
    fs::copy_file(scripts / "orvalen3_tone.lua", home / "config" / "ardour7" / "scripts" / "orvalen3_tone.lua");
    // The Dummy backend is hidden unless the configuration shows it.
    std::ofstream(home / "config" / "ardour7" / "config")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
      << "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n"
      << "    <Option name=\"plugin-path-lxvst\" value=\"" << (home / "plug" / "lxvst").string() << "\"/>\n"
      << "    <Option name=\"plugin-path-vst3\" value=\"" << (home / "plug" / "vst3").string() << "\"/>\n"
      << "  </Config>\n</Ardour>\n";
    // Ardour's own scanners fill its plug-in cache, as its first start does.
    ASSERT_EQ(Run("'" + (kLibs / "ardour-vst-scanner").string() + "' -f -q '" +
                  (home / "plug" / "lxvst" / "Orvalen3-vst2.so").string() + "'"), 0);
    ASSERT_EQ(Run("'" + (kLibs / "ardour-vst3-scanner").string() + "' -f -q '" +
                  (home / "plug" / "vst3" / "Orvalen3.vst3").string() + "'"), 0);
  }

  int Run(const std::string& command, const fs::path& output = "/dev/null") const
  {
    const fs::path home = mHome.Root();
    const std::string cmd = "env HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                            "' XDG_CACHE_HOME='" + (home / "cache").string() + "' LD_LIBRARY_PATH='" +
                            kLibs.string() + "' ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH='" +
                            kLibs.string() + "' VAMP_PATH=/nonexistent timeout 300 " + command + " >'" + output.string() + "' 2>&1";
    return std::system(cmd.c_str());
  }

  // Runs one stage of the session for one format; its printed results by first word(s).
  std::map<std::string, std::string> RunStage(const char* format, const fs::path& dir, const char* stage)
  {
    const fs::path script = fs::path(ORVALEN3_SOURCE_DIR) / "tests" / "formats" / "ardour" / "orvalen3_session.lua";
    const fs::path log = mHome.Root() / (std::string(format) + "-" + stage + ".out");
    Run("'" + kLua.string() + "' '" + script.string() + "' '" + dir.string() + "' " + format + " " + stage + " " +
          std::to_string(kSeconds),
        log);
    const std::string output = ReadFile(log);
    mOutput += "--- " + std::string(stage) + "\n" + output;
    std::map<std::string, std::string> results;
    std::istringstream lines(output);
    static const std::regex line("^(t " + std::to_string(kSeconds) +
                                 " IL|rolled|export|setting \\w+|automation PreGain|latency|done) ?(.*)$");
    std::smatch m;
    for (std::string l; std::getline(lines, l);)
      if (std::regex_match(l, m, line))
        results[m[1]] = m[2];
    return results;
  }

  DataHome mHome;
  std::string mOutput;
};

struct Format
{
  const char* name; // the Lua plug-in type
  const char* type; // the processor type in the session file
};

class ArdourSessionFormats : public ArdourSession, public testing::WithParamInterface<Format>
{
};

TEST_P(ArdourSessionFormats, DISABLED_RollsExportsSavesAndReloads)
{
  const Format f = GetParam();
  const fs::path dir = mHome.Root() / (std::string("session-") + f.name);
  auto rolled = RunStage(f.name, dir, "roll");
  ASSERT_EQ(rolled.count("done"), 1u) << mOutput;
  ASSERT_EQ(rolled.count("rolled"), 1u) << mOutput;
  // The script rolls kSeconds of audio however long a busy machine takes (within bounds), and
  // a little more till the stop takes effect.
  const long rolledSamples = std::stol(rolled["rolled"]);
  ASSERT_GE(rolledSamples, kSeconds * 48000L) << mOutput;
  const std::string il = "t " + std::to_string(kSeconds) + " IL";
  ASSERT_EQ(rolled.count(il), 1u) << mOutput;
  EXPECT_NEAR(std::stod(rolled[il]), -23.0, 0.1) << mOutput;

  auto reloaded = RunStage(f.name, dir, "reload");
  ASSERT_EQ(reloaded.count("done"), 1u) << mOutput;
  EXPECT_NEAR(std::stod(reloaded["setting WFilterMode"]), 1.0, 1e-3) << mOutput;
  EXPECT_EQ(reloaded["setting Sync"], "1.0") << mOutput;
  EXPECT_EQ(reloaded["setting WriteAutomationData"], "1.0") << mOutput;
  EXPECT_EQ(reloaded["automation PreGain"], "true") << mOutput;
  EXPECT_EQ(reloaded["latency"], "127") << mOutput;
  // "Sync" started the take with the transport, so the log saved holds the roll: a record as
  // the take starts, then one as each whole 100 ms of audio ends, the last at or before the
  // stop. That first record is the only one more than whole 100 ms rolled; one record fewer
  // is one missing. The reloaded session saves the log again whole.
  const long saved = LiveRecordsIn(dir / "orvalen3.ardour", f.type);
  EXPECT_EQ(saved, rolledSamples / kRecordSamples + 1) << rolledSamples << " samples rolled\n" << mOutput;
  EXPECT_EQ(LiveRecordsIn(dir / "reloaded.ardour", f.type), saved) << mOutput;

  // The host may die as it frees a finished export (see the script), on a busy machine even
  // before it prints the result: a result printed must be true, and the file tells.
  auto exported = RunStage(f.name, dir, "export");
  if (exported.count("export"))
    EXPECT_EQ(exported["export"], "true") << mOutput;
  const fs::path take = dir / "export" / "take.wav";
  ASSERT_TRUE(fs::exists(take)) << mOutput;
  EXPECT_GT(fs::file_size(take), 48000u * 2 * 2 * 2) << mOutput;
  if (exported.count("done") == 0)
    std::printf("the export process ended abnormally:\n%s\n", mOutput.c_str());
}

INSTANTIATE_TEST_SUITE_P(, ArdourSessionFormats,
                         testing::Values(Format{"LXVST", "lxvst"}, Format{"VST3", "vst3"}),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });
} // namespace
