/*
 * Wraps one instance of a built plug-in with an editor behind HostedEditor, the calls a host
 * makes, so a test can run the same checks against VST2Editor or VST3Editor. Each constructor
 * takes a SharedModule the caller owns and creates the instance from its entry points. IsOpen
 * reports whether that worked, and the other calls assume it did. State and Restore carry the
 * plug-in's saved data as a byte string. AskedSize reads what the plug-in requested: the VST2 test
 * host's recorded callbacks, or the resizes the VST3 frame recorded.
 */
#pragma once
// One instance of a built plug-in (VST2 or VST3) with an editor, behind the calls a host makes: open and
// close the editor, the host's tick, state, sizes and parameter values.

#include <cmath>
#include <string>

#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"

// One plug-in instance with an editor, behind the calls a host makes.
class HostedEditor
{
public:
  virtual ~HostedEditor() = default;
  // The parent is an X window id passed as a pointer; true only when the editor attached to it.
  virtual bool Open(void* parent) = 0;
  virtual void Close() = 0;
  virtual void Tick() = 0;
  // Empty when the plug-in gives no state.
  virtual std::string State() = 0;
  virtual bool Restore(const std::string& state) = 0;
  // The size the editor reports to the host, and the last size it asked the host for.
  virtual bool Size(int& w, int& h) = 0;
  virtual bool AskedSize(int& w, int& h) = 0;
  // A parameter's normalised value as the host reads it, NaN when no parameter has that name.
  virtual double Param(const char* name) = 0;
};

using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);

class VST2Editor : public HostedEditor
{
public:
  explicit VST2Editor(const SharedModule& module)
  {
    // The shared VST2 test host is cleared, so AskedSize sees only this instance's size requests.
    VST2TestHost::Get().Reset();
    if (const auto entry = module.Symbol<VST2EntryFn>("VSTPluginMain"))
      mEffect = entry(&VST2TestHost::Callback);
    if (!mEffect)
      return;
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    // Unlike FormatHosts.h, the block size is also set, to 512, before processing is switched on.
    Dispatch(vst2::effSetBlockSize, 0, 512);
    Dispatch(vst2::effMainsChanged, 0, 1);
  }
  // A failed constructor leaves nothing to close.
  ~VST2Editor() override
  {
    if (!mEffect)
      return;
    Close();
    Dispatch(vst2::effClose);
  }
  bool IsOpen() const { return mEffect != nullptr; }
  bool Open(void* parent) override { return Dispatch(vst2::effEditOpen, 0, 0, parent) == 1; }
  void Close() override { Dispatch(vst2::effEditClose); }
  void Tick() override { Dispatch(vst2::effEditIdle); }
  std::string State() override
  {
    void* data = nullptr;
    // The plug-in writes a pointer to its own buffer into data and returns the size. The bytes are
    // copied into the string; a size of 0 or a null pointer gives an empty string.
    const intptr_t size = Dispatch(vst2::effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
  }
  bool Restore(const std::string& state) override
  {
    // effSetChunk takes a non-const pointer, so a writable copy of the const state is passed.
    std::string copy = state;
    return Dispatch(vst2::effSetChunk, 0, intptr_t(copy.size()), copy.data()) == 1;
  }
  bool Size(int& w, int& h) override
  {
    vst2::ERect* r = nullptr;
    if (Dispatch(vst2::effEditGetRect, 0, 0, &r) != 1 || !r)
      return false;
    // The plug-in fills the rectangle; for example, left 0 and right 832 give a width of 832.
    w = r->right - r->left;
    h = r->bottom - r->top;
    return true;
  }
  double Param(const char* name) override
  {
    const int idx = FindParam(mEffect, name);
    return idx < 0 ? NAN : double(mEffect->getParameter(mEffect, idx));
  }
  bool AskedSize(int& w, int& h) override
  {
    // Only the last recorded request counts; its index carries the width and its value the height.
    const auto calls = VST2TestHost::Get().Calls(vst2::audioMasterSizeWindow);
    if (calls.empty())
      return false;
    w = calls.back().index;
    h = int(calls.back().value);
    return true;
  }

private:
  intptr_t Dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    return mEffect->dispatcher(mEffect, op, index, value, ptr, opt);
  }
  vst2::AEffect* mEffect = nullptr;
};

using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();
using FactoryFn = vst3::IPluginFactory* (*)();
constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                      'V',  'T',  'Q',  'X',  'V',  'T',  '6',  '5'};

class VST3Editor : public HostedEditor
{
public:
  // Only a reference is kept, so the module must outlive the editor: the destructor calls
  // ModuleExit through it.
  explicit VST3Editor(const SharedModule& module) : mModule(module)
  {
    const auto entry = module.Symbol<ModuleEntryFn>("ModuleEntry");
    const auto factory = module.Symbol<FactoryFn>("GetPluginFactory");
    if (!entry || !factory || !entry(nullptr) || !(mFactory = factory()))
      return;
    TestHostApplication app(u"Test Rig");
    // A partly created instance is released at once, leaving the pointers as ReleaseVST3Instance
    // sets them.
    if (!CreateVST3Instance(*mFactory, kClassID, &app, mComponent, mController))
      ReleaseVST3Instance(mComponent, mController);
  }
  ~VST3Editor() override
  {
    Close();
    ReleaseVST3Instance(mComponent, mController);
    if (mFactory)
      mFactory->release();
    if (const auto exit = mModule.Symbol<ModuleExitFn>("ModuleExit"))
      exit();
  }
  bool IsOpen() const { return mController != nullptr; }
  bool Open(void* parent) override
  {
    mView = mController->createView("editor");
    // attached() is tried only after setFrame succeeds. mView stays set when either step fails, so
    // Close still releases it.
    return mView && mView->setFrame(&mFrame) == vst3::kResultOk &&
           mView->attached(parent, "X11EmbedWindowID") == vst3::kResultOk;
  }
  void Close() override
  {
    if (!mView)
      return;
    mFrame.Forget();
    mView->removed();
    mView->release();
    mView = nullptr;
  }
  void Tick() override { mFrame.Turn(); }
  std::string State() override
  {
    MemoryStream stream;
    // The component writes its state into the stream's byte buffer, which is copied out unchanged.
    if (mComponent->getState(&stream) != vst3::kResultOk)
      return {};
    return std::string(stream.mData.begin(), stream.mData.end());
  }
  bool Restore(const std::string& state) override
  {
    MemoryStream stream;
    stream.mData.assign(state.begin(), state.end());
    return mComponent->setState(&stream) == vst3::kResultOk;
  }
  bool Size(int& w, int& h) override
  {
    vst3::ViewRect r{};
    if (!mView || mView->getSize(&r) != vst3::kResultOk)
      return false;
    w = r.getWidth();
    h = r.getHeight();
    return true;
  }
  bool AskedSize(int& w, int& h) override
  {
    // Filled by the frame each time the view asks it for a resize; the last one is the latest
    // request.
    if (mFrame.resizes.empty())
      return false;
    w = mFrame.resizes.back().getWidth();
    h = mFrame.resizes.back().getHeight();
    return true;
  }

  double Param(const char* name) override
  {
    const int id = FindParamID(mController, name);
    return id < 0 ? NAN : mController->getParamNormalized(vst3::ParamID(id));
  }
  TestPlugFrame& Frame() { return mFrame; }
  // The user sizes the host's window: the host asks the view what it takes and gives it that.
  bool HostResize(int w, int h)
  {
    // r is read and may be written back. checkSizeConstraint can correct the requested size, and
    // onSize and the host's window layout then use the corrected size, not the w and h that were
    // asked for.
    vst3::ViewRect r{0, 0, w, h};
    if (!mView || mView->checkSizeConstraint(&r) != vst3::kResultTrue || mView->onSize(&r) != vst3::kResultOk)
      return false;
    mFrame.LayOutWindow(r.getWidth(), r.getHeight());
    return true;
  }

private:
  const SharedModule& mModule;
  vst3::IPluginFactory* mFactory = nullptr;
  vst3::IComponent* mComponent = nullptr;
  vst3::IEditController* mController = nullptr;
  vst3::IPlugView* mView = nullptr;
  TestPlugFrame mFrame;
};
