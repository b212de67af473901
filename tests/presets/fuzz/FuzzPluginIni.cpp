// libFuzzer target: the settings-file reader on arbitrary plugin.ini content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "plugin/IMPlugPaths.h"

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One small file rewritten per input: memory-backed when the system has /dev/shm.
  char shm[] = "/dev/shm/orvalen3-fuzz-ini-XXXXXX";
  char tmp[] = "/tmp/orvalen3-fuzz-ini-XXXXXX";
  char* tmpl = mkdtemp(shm);
  if (!tmpl) tmpl = mkdtemp(tmp);
  if (!tmpl) std::abort();
  gFolder = tmpl;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = gFolder + "/plugin.ini";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  IMPlugPaths paths;
  paths.mDataPath.Set(gFolder.c_str());
  const int a = paths.ReadPluginIniInt("GUI", "HasUI", 1);
  const int b = paths.ReadPluginIniInt("GUI", "HasUI", 1);
  if (a != b) __builtin_trap();  // the reader depends on nothing but the file
  return 0;
}
