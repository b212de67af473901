// The VST 2.4 module entry: VSTPluginMain, and main for hosts that still look for that name.

#include "kit/IPlugVST2.h"
#include "kit/MakePlug.h"

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
  return IPlugVST2::Create(host, &MakePlug);
}

// A C++ function cannot be called main and return a pointer; the assembler name gives the export.
extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTMainEntry(vst2::HostCallback host) __asm__("main");
vst2::AEffect* VSTMainEntry(vst2::HostCallback host) { return VSTPluginMain(host); }
