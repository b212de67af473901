// Each deliverable exports the entry points of its format and nothing else, but the X error trap's
// registry that all modules in a process share (its name carries its layout's size, named here by kind).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "TestNames.h"
#include "formats/SharedModule.h"

namespace
{
const std::string kTrapRegistry = "_ZN21kit_x11_error_trap_v17gSharedILm";

std::set<std::string> ExportedSymbols(const std::string& path)
{
  std::set<std::string> names;
  const std::string cmd = "nm -D --defined-only '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe)
    return names;
  char line[1024];
  while (fgets(line, sizeof(line), pipe.get()))
  {
    std::istringstream in(line);
    std::string address, kind, name;
    if (in >> address >> kind >> name)
      names.insert(name.starts_with(kTrapRegistry) ? kTrapRegistry : name);
  }
  return names;
}

struct ExportCase
{
  const char* module;
  std::set<std::string> expected;
};

class DeliverableExports : public testing::TestWithParam<ExportCase>
{
};

TEST_P(DeliverableExports, OnlyTheEntryPoints)
{
  const std::string path = DeliverablePath(GetParam().module);
  SharedModule module(path);
  ASSERT_TRUE(module.IsOpen()) << module.Error();
  EXPECT_EQ(ExportedSymbols(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
  Formats, DeliverableExports,
  testing::Values(ExportCase{"Orvalen3-vst2.so", {"VSTPluginMain", "main", kTrapRegistry}},
                  ExportCase{"Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so",
                             {"GetPluginFactory", "ModuleEntry", "ModuleExit", kTrapRegistry}},
                  ExportCase{"Orvalen3-aax.so", {kTrapRegistry}}),
  [](const testing::TestParamInfo<ExportCase>& info) { return TestNameOf(info.param.module); });
} // namespace
