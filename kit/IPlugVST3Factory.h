#pragma once
// The plug-in factory a VST3 module hands its host: factory information and one class that it
// creates instances of. It lives as long as the module; host references are counted, not owned.

#include <atomic>

#include "kit/vst3/VST3Interface.h"

class IPlugVST3Factory final : public vst3::IPluginFactory3
{
public:
  // Returns the new instance with one reference, or null.
  using CreateFn = vst3::FUnknown* (*)();

  IPlugVST3Factory(const vst3::PFactoryInfo& factoryInfo, const vst3::PClassInfo2& classInfo, CreateFn create);

  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 addRef() override;
  vst3::uint32 release() override;

  vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
  vst3::int32 countClasses() override;
  vst3::tresult getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override;
  vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
  vst3::tresult getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override;
  vst3::tresult getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override;
  vst3::tresult setHostContext(vst3::FUnknown* context) override;

  vst3::uint32 RefCount() const { return mRefCount.load(); }

  // Copies a text into a fixed field: truncated to fit, terminated, the rest zero-filled.
  template <size_t N>
  static void CopyField(char (&field)[N], const char* text)
  {
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i)
      field[i] = text[i];
    for (; i < N; ++i)
      field[i] = 0;
  }

private:
  vst3::PFactoryInfo mFactoryInfo;
  vst3::PClassInfo2 mClassInfo;
  CreateFn mCreate;
  std::atomic<vst3::uint32> mRefCount{0};
};
