#pragma once
// The VST3 editor view: the instance's editor in the X11 window the host attaches it to. The view holds
// a reference to its controller, so whichever the host lets go of first, the editor is closed before
// the instance goes. Time comes from the run loop that the host's frame offers: a timer for frames and
// a handler for the window's display connection; without one the editor keeps itself going.
#include <atomic>
#include <memory>

#include "kit/EditorWindow.h"
#include "kit/vst3/VST3Interface.h"

class IPlugVST3;

class IPlugVST3View final : public vst3::IPlugView
{
public:
  // Null when the instance cannot show an editor here. The caller owns the one reference.
  static IPlugVST3View* Create(IPlugVST3& controller);

  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 addRef() override { return ++mRefCount; }
  vst3::uint32 release() override;

  vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
  vst3::tresult attached(void* parent, vst3::FIDString type) override;
  vst3::tresult removed() override;
  vst3::tresult onWheel(float) override { return vst3::kResultFalse; }
  // Keys the host's window took: an open menu or text entry of the editor takes every key, the rest stay
  // with the host unless the editor uses them.
  vst3::tresult onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
  vst3::tresult onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
  vst3::tresult getSize(vst3::ViewRect* size) override;
  vst3::tresult onSize(vst3::ViewRect* newSize) override;
  vst3::tresult onFocus(vst3::TBool state) override;
  vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
  vst3::tresult canResize() override { return vst3::kResultTrue; }
  vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

private:
  // Run-loop callbacks; they live and die with the view, which unregisters them first.
  class FrameTimer final : public vst3::linux_runloop::ITimerHandler
  {
  public:
    explicit FrameTimer(IPlugVST3View& owner) : mOwner(owner) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onTimer() override;

  private:
    IPlugVST3View& mOwner;
  };
  class ConnectionHandler final : public vst3::linux_runloop::IEventHandler
  {
  public:
    explicit ConnectionHandler(IPlugVST3View& owner) : mOwner(owner) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onFDIsSet(vst3::linux_runloop::FileDescriptor) override;

  private:
    IPlugVST3View& mOwner;
  };

  explicit IPlugVST3View(IPlugVST3& controller);
  ~IPlugVST3View();
  void StartRunLoop();
  void StopRunLoop();
  // After a run-loop call: a broken connection leaves the loop, as its descriptor stays readable and
  // the timer has nothing left to draw (the editor's own thread keeps its idle work going).
  void LeaveRunLoopIfLost();
  bool AskHostForSize(int width, int height);

  std::atomic<vst3::uint32> mRefCount{1};
  IPlugVST3& mController;  // one reference held from construction to destruction
  vst3::IPlugFrame* mFrame = nullptr;  // the host's, valid while it is set
  vst3::linux_runloop::IRunLoop* mRunLoop = nullptr;
  FrameTimer mTimer{*this};
  ConnectionHandler mConnection{*this};
  bool mHandlerRegistered = false, mTimerRegistered = false;
  std::unique_ptr<EditorWindow> mEditor;
};
