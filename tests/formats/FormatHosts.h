/*
 * Drives one instance of a built plug-in, VST2 or VST3, and its editor through the calls a host
 * makes, behind the FormatHost interface that MakeFormatHost hands out. Each implementation loads
 * its deliverable through its SharedModule member, which is initialised before the constructor
 * body runs, and creates the instance there. A failed step leaves the instance pointers null
 * instead of throwing. The expected order is constructor, OpenEditor, then Tick and Automate, then
 * CloseEditor and DeleteInstance. Each destructor calls DeleteInstance, so a test may skip the
 * last steps.
 */
#pragma once
// One instance of a built plug-in (VST2 or VST3) with its editor, driven as a host drives it.

#include <cstdint>
#include <memory>

#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"

enum class Format
{
  VST2,
  VST3
};

class FormatHost
{
public:
  virtual ~FormatHost() = default;
  // The editor in the host's window (a Window id); false when it did not open.
  virtual bool OpenEditor(void* parent) = 0;
  // One turn of the host's GUI loop: idle calls (VST2), the run loop (VST3).
  virtual void Tick() = 0;
  // A parameter change from the host (automation): it keeps the editor drawing.
  virtual void Automate(double value) = 0;
  virtual void CloseEditor() = 0;
  // Lets go of the instance, and of an editor still open with it.
  virtual void DeleteInstance() = 0;
};

class VST2Host final : public FormatHost
{
public:
  VST2Host()
  {
    using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);
    // The test host is a process-wide singleton; it is reset before the entry point gets its
    // callback, so nothing recorded for an earlier instance is kept.
    VST2TestHost::Get().Reset();
    const auto entry = mModule.Symbol<VST2EntryFn>("VSTPluginMain");
    // A missing symbol or a null effect leaves mEffect null, so OpenEditor returns false and
    // DeleteInstance does nothing.
    mEffect = entry ? entry(&VST2TestHost::Callback) : nullptr;
    if (!mEffect)
      return;
    // The setup before use, in this order: open, a sample rate of 48 kHz, then mainsChanged 1 to
    // switch processing on. Only after that is the parameter looked up.
    Dispatch(mEffect, vst2::effOpen);
    Dispatch(mEffect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(mEffect, vst2::effMainsChanged, 0, 1);
    mPreGain = FindParam(mEffect, "PreGain");
  }
  ~VST2Host() override { DeleteInstance(); }
  bool OpenEditor(void* parent) override
  {
    return mEffect && Dispatch(mEffect, vst2::effEditOpen, 0, 0, parent) == 1;
  }
  void Tick() override { Dispatch(mEffect, vst2::effEditIdle); }
  void Automate(double value) override { mEffect->setParameter(mEffect, mPreGain, float(value)); }
  void CloseEditor() override { Dispatch(mEffect, vst2::effEditClose); }
  void DeleteInstance() override
  {
    // Nulling mEffect afterwards makes a second call, such as the destructor's after an explicit
    // one, send no second effClose.
    if (mEffect)
      Dispatch(mEffect, vst2::effClose);
    mEffect = nullptr;
  }

private:
  // Declared before mEffect, so the library is loaded before the constructor body runs and is
  // still loaded when the destructor sends effClose.
  SharedModule mModule{DeliverablePath("Orvalen3-vst2.so")};
  vst2::AEffect* mEffect = nullptr;
  int mPreGain = 0;
};

class VST3Host final : public FormatHost
{
public:
  VST3Host()
  {
    using ModuleEntryFn = bool (*)(void*);
    using FactoryFn = vst3::IPluginFactory* (*)();
    static constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                                 'V',  'T',  'Q',  'X',  'V',  'T',  '6',  '5'};
    const auto entry = mModule.Symbol<ModuleEntryFn>("ModuleEntry");
    const auto factory = mModule.Symbol<FactoryFn>("GetPluginFactory");
    // ModuleEntry is called only when both symbols exist. mFactory is assigned inside the
    // condition, so after an early return it may still be set, and the destructor releases it
    // then.
    if (!entry || !factory || !entry(nullptr) || !(mFactory = factory()))
      return;
    TestHostApplication app(u"Test Rig");
    // The 16-byte class ID and the interface ID are passed as the char pointers the factory call
    // takes.
    if (mFactory->createInstance(reinterpret_cast<const char*>(kClassID),
                                 reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                 reinterpret_cast<void**>(&mComponent)) != vst3::kResultOk ||
        mComponent->initialize(&app) != vst3::kResultOk ||
        mComponent->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&mController)) !=
          vst3::kResultOk)
      return;
    mPreGain = vst3::ParamID(FindParamID(mController, "PreGain"));
  }
  ~VST3Host() override
  {
    DeleteInstance();
    // Teardown runs in the reverse order of setup: the instance, then the factory, then ModuleExit
    // last.
    if (mFactory)
      mFactory->release();
    if (const auto exit = mModule.Symbol<bool (*)()>("ModuleExit"))
      exit();
  }
  bool OpenEditor(void* parent) override
  {
    if (!mController || !(mView = mController->createView("editor")))
      return false;
    // The frame is set before attached(), and Tick turns that frame's loop to serve the editor.
    mView->setFrame(&frame);
    return mView->attached(parent, "X11EmbedWindowID") == vst3::kResultOk;
  }
  void Tick() override { frame.Turn(); }
  void Automate(double value) override { mController->setParamNormalized(mPreGain, value); }
  void CloseEditor() override
  {
    if (!mView)
      return;
    mView->removed();
    mView->release();
    mView = nullptr;
  }
  void DeleteInstance() override
  {
    // A view released without removed() first closes its editor itself.
    if (mView)
      mView->release();
    // Every pointer is cleared, so the destructor's call after an explicit DeleteInstance releases
    // nothing twice.
    mView = nullptr;
    if (mController)
      mController->release();
    if (mComponent)
    {
      mComponent->terminate();
      mComponent->release();
    }
    mController = nullptr;
    mComponent = nullptr;
  }

  TestPlugFrame frame;

private:
  SharedModule mModule{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  vst3::IPluginFactory* mFactory = nullptr;
  vst3::IComponent* mComponent = nullptr;
  vst3::IEditController* mController = nullptr;
  vst3::IPlugView* mView = nullptr;
  vst3::ParamID mPreGain = 0;
};

// Any value other than VST2 gives the VST3 host.
inline std::unique_ptr<FormatHost> MakeFormatHost(Format f)
{
  if (f == Format::VST2)
    return std::make_unique<VST2Host>();
  return std::make_unique<VST3Host>();
}
