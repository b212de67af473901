// Real hosts' plug-in scanners run on the built deliverables. They come with Debian's ardour package,
// which scripts/test.sh installs (unless ORVALEN3_WITH_HOSTS=0); without it these tests skip.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"

namespace
{
namespace fs = std::filesystem;

fs::path ArdourLibraryFolder()
{
  for (const char* dir : {"/usr/lib/ardour8", "/usr/lib/ardour7", "/usr/lib/ardour6"})
    if (fs::exists(fs::path(dir) / "ardour-vst-scanner"))
      return dir;
  return {};
}

// Runs a scanner with its own cache folder and without an X display, as hosts often scan; returns the
// cache file it wrote.
std::string Scan(const fs::path& libs, const char* scanner, const std::string& target, const fs::path& home)
{
  const fs::path cache = home / "cache";
  const std::string cmd = "env -u DISPLAY HOME='" + home.string() + "' XDG_CACHE_HOME='" + cache.string() +
                          "' XDG_CONFIG_HOME='" + (home / "config").string() + "' LD_LIBRARY_PATH='" + libs.string() +
                          "' timeout 120 '" + (libs / scanner).string() + "' -f -q '" + target + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0)
    return "";
  for (const auto& entry : fs::recursive_directory_iterator(cache))
    if (entry.is_regular_file())
    {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
  return "";
}

// An attribute of the scanner's plug-in element (not of the document or the cache element).
std::string Attribute(const std::string& xml, const std::string& element, const std::string& name)
{
  const size_t start = xml.find("<" + element);
  if (start == std::string::npos)
    return "<missing>";
  const std::string tag = xml.substr(start, xml.find('>', start) - start);
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(tag, m, re) ? m[1].str() : "<missing>";
}

class HostScanners : public testing::Test
{
protected:
  void SetUp() override
  {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build of the plug-ins cannot load into the scanners' processes";
#endif
    mLibs = ArdourLibraryFolder();
    if (mLibs.empty())
      GTEST_SKIP() << "Ardour's plug-in scanners are not installed (ORVALEN3_WITH_HOSTS=1 installs them)";
  }
  DataHome mHome;
  fs::path mLibs;
};

TEST_F(HostScanners, VST2ScannerReadsTheRecord)
{
  constexpr const char* kElement = "VST2Info";
  const std::string xml = Scan(mLibs, "ardour-vst-scanner", DeliverablePath("Orvalen3-vst2.so"), mHome.Root() / "vst2");
  ASSERT_NE(xml.find("<VST2Info"), std::string::npos) << xml;
  EXPECT_EQ(Attribute(xml, kElement, "name"), "Orvalen3");
  EXPECT_EQ(Attribute(xml, kElement, "creator"), "Vantrelo");
  EXPECT_EQ(Attribute(xml, kElement, "category"), "Effect");
  EXPECT_EQ(Attribute(xml, kElement, "n_inputs"), "10");
  EXPECT_EQ(Attribute(xml, kElement, "n_outputs"), "10");
  EXPECT_EQ(Attribute(xml, kElement, "id"), std::to_string(0x56543635));
  // Recorded for good: the editor the plug-in has once a display is there.
  EXPECT_EQ(Attribute(xml, kElement, "has_editor"), "1");
}

TEST_F(HostScanners, VST3ScannerReadsFactoryAndBuses)
{
  constexpr const char* kElement = "VST3Info";
  const std::string xml = Scan(mLibs, "ardour-vst3-scanner", DeliverablePath("Orvalen3.vst3"), mHome.Root() / "vst3");
  ASSERT_NE(xml.find("<VST3Info"), std::string::npos) << xml;
  EXPECT_EQ(Attribute(xml, kElement, "name"), "Orvalen3");
  EXPECT_EQ(Attribute(xml, kElement, "vendor"), "Vantrelo");
  EXPECT_EQ(Attribute(xml, kElement, "category"), "Fx|Analyzer");
  EXPECT_EQ(Attribute(xml, kElement, "n_inputs"), "10");
  EXPECT_EQ(Attribute(xml, kElement, "n_outputs"), "10");
  EXPECT_EQ(Attribute(xml, kElement, "uid"), "0DE7AEF2DE004E4F5654515856543635");
  EXPECT_EQ(Attribute(xml, kElement, "version"), "3.1.0");
}
} // namespace
