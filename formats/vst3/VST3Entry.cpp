// The VST3 module entry: the plug-in factory with its one class, and the Linux module hooks.

#include <cstring>

#include "kit/IPlugVST3.h"
#include "kit/IPlugVST3Factory.h"
#include "kit/MakePlug.h"
#include "plugin/HostTable.h"

namespace
{
struct ClassRecord
{
  const char* vendor;
  const char* url;
  const char* email;
  vst3::uint8 cid[16];
  const char* category;
  const char* name;
  const char* subCategories;
  const char* version;
  const char* sdkVersion;
};

constexpr ClassRecord kClass{
  "Vantrelo",
  "https://www.vantrelo.com",
  "support@vantrelo.com",
  // 0xF2AEE70D, 0x00DE4F4E in Windows byte order, then the manufacturer and product codes.
  {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'V', 'T', 'Q', 'X', 'V', 'T', '6', '5'},
  "Audio Module Class",
  "Orvalen3",
  "Fx|Analyzer",
  "3.1.0",
  "VST 3.6.13",
};

vst3::PFactoryInfo MakeFactoryInfo()
{
  vst3::PFactoryInfo info{};
  IPlugVST3Factory::CopyField(info.vendor, kClass.vendor);
  IPlugVST3Factory::CopyField(info.url, kClass.url);
  IPlugVST3Factory::CopyField(info.email, kClass.email);
  info.flags = vst3::PFactoryInfo::kUnicode;
  return info;
}

vst3::PClassInfo2 MakeClassInfo()
{
  vst3::PClassInfo2 info{};
  std::memcpy(info.cid, kClass.cid, sizeof(info.cid));
  info.cardinality = vst3::kManyInstances;
  IPlugVST3Factory::CopyField(info.category, kClass.category);
  IPlugVST3Factory::CopyField(info.name, kClass.name);
  info.classFlags = vst3::kSimpleModeSupported;
  IPlugVST3Factory::CopyField(info.subCategories, kClass.subCategories);
  IPlugVST3Factory::CopyField(info.vendor, "");
  IPlugVST3Factory::CopyField(info.version, kClass.version);
  IPlugVST3Factory::CopyField(info.sdkVersion, kClass.sdkVersion);
  return info;
}

// These hosts keep their own bus layout when an arrangement request is accepted.
bool KeepsBusLayout(int host) { return host == kHostArdour || host == kHostMixbus32C; }

vst3::FUnknown* CreateInstance()
{
  IPlugVST3* instance = IPlugVST3::Create(&MakePlug, &KeepsBusLayout);
  return instance ? static_cast<vst3::IAudioProcessor*>(instance) : nullptr;
}
} // namespace

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
  // Built once, thread-safely, and kept until the module unloads.
  static IPlugVST3Factory factory(MakeFactoryInfo(), MakeClassInfo(), &CreateInstance);
  factory.addRef();
  return &factory;
}

extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void*) { return true; }

extern "C" __attribute__((visibility("default"))) bool ModuleExit() { return true; }
