/*
 * Provides the editor view a host embeds for the plug-in: an EditorWindow opened inside the host's
 * X11 window, plus the host run-loop hooks that drive it. The view holds a controller reference
 * for its whole life. attached opens the editor and then registers a timer and an event handler
 * for the editor's connection with the run loop taken from the host's frame. Both callbacks stop
 * the loop once the connection is lost, and removed or the destructor undoes everything. Size, key
 * and focus calls pass to the editor only while it is open.
 */
#include "kit/IPlugVST3View.h"

#include <cstdint>
#include <cstring>

#include "kit/HostKeyPress.h"
#include "kit/IPlug.h"
#include "kit/IPlugVST3.h"

namespace
{
// Gives out self, with an added reference, only for FUnknown and the given interface.
template <typename Interface>
vst3::tresult AnswerQuery(Interface* self, const vst3::TUID iid, void** obj)
{
  if (!obj)
    return vst3::kInvalidArgument;
  if (vst3::FUnknown::iid.Matches(iid) || Interface::iid.Matches(iid))
  {
    *obj = self;
    self->addRef();
    return vst3::kResultOk;
  }
  *obj = nullptr;
  return vst3::kNoInterface;
}
} // namespace

IPlugVST3View* IPlugVST3View::Create(IPlugVST3& controller)
{
  // Returns null, so no view is offered, when the plug-in has no editor or no editor window can be
  // opened here.
  if (!controller.Plug().HasUI() || !EditorWindow::Available())
    return nullptr;
  return new IPlugVST3View(controller);
}

IPlugVST3View::IPlugVST3View(IPlugVST3& controller) : mController(controller) { mController.addRef(); }

IPlugVST3View::~IPlugVST3View()
{
  // A host that releases the view without removing it first.
  removed();
  // The editor refers to the plug-in that the controller owns, so it is closed before the
  // controller reference goes.
  mController.release();
}

vst3::tresult IPlugVST3View::queryInterface(const vst3::TUID iid, void** obj)
{
  return AnswerQuery<vst3::IPlugView>(this, iid, obj);
}

// The view deletes itself when the last reference is released.
vst3::uint32 IPlugVST3View::release()
{
  const vst3::uint32 left = --mRefCount;
  if (left == 0)
    delete this;
  return left;
}

vst3::tresult IPlugVST3View::isPlatformTypeSupported(vst3::FIDString type)
{
  return type && std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) == 0 ? vst3::kResultTrue
                                                                             : vst3::kResultFalse;
}

vst3::tresult IPlugVST3View::attached(void* parent, vst3::FIDString type)
{
  if (!parent || isPlatformTypeSupported(type) != vst3::kResultTrue)
    return vst3::kResultFalse;
  if (mEditor)
    return vst3::kResultFalse;
  IPlug& plug = mController.Plug();
  // For this platform type, parent carries the X11 window ID. The editor gets the plug-in's idle
  // tick and a way to ask the host for a new size.
  mEditor = EditorWindow::Open(
    plug, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)), [&plug] { plug.OnIdleTick(); },
    [this](int w, int h) { return AskHostForSize(w, h); });
  if (!mEditor)
    return vst3::kResultFalse;
  // Registration reads the editor's connection descriptor and frame interval, so it must come
  // after the editor is open.
  StartRunLoop();
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::removed()
{
  StopRunLoop();
  mEditor.reset();
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::getSize(vst3::ViewRect* size)
{
  if (!size)
    return vst3::kInvalidArgument;
  int w = 0, h = 0;
  // Before attachment the size comes from the plug-in. If the plug-in cannot tell, the call fails.
  if (mEditor)
    mEditor->GetSize(w, h);
  else if (!mController.Plug().EditorPixelSize(w, h))
    return vst3::kResultFalse;
  *size = vst3::ViewRect{0, 0, w, h};
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::onSize(vst3::ViewRect* newSize)
{
  if (!newSize)
    return vst3::kInvalidArgument;
  if (mEditor)
    mEditor->HostResized(newSize->getWidth(), newSize->getHeight());
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::checkSizeConstraint(vst3::ViewRect* rect)
{
  if (!rect)
    return vst3::kInvalidArgument;
  if (!mEditor)
    return vst3::kResultTrue;
  int w = rect->getWidth(), h = rect->getHeight();
  mEditor->ConstrainSize(w, h);
  // The top-left corner is kept and the constrained size is applied from it; for example, left 10
  // with a width constrained to 640 gives right 650.
  rect->right = rect->left + w;
  rect->bottom = rect->top + h;
  return vst3::kResultTrue;
}

vst3::tresult IPlugVST3View::onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers)
{
  // True only when an open editor consumed the key.
  return mEditor && mEditor->HostKey(HostKeyPress(key, keyCode, modifiers), true) ? vst3::kResultTrue
                                                                                  : vst3::kResultFalse;
}

vst3::tresult IPlugVST3View::onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers)
{
  return mEditor && mEditor->HostKey(HostKeyPress(key, keyCode, modifiers), false) ? vst3::kResultTrue
                                                                                   : vst3::kResultFalse;
}

vst3::tresult IPlugVST3View::onFocus(vst3::TBool state)
{
  if (mEditor)
    mEditor->HostFocus(state != 0);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::setFrame(vst3::IPlugFrame* frame)
{
  // The frame is stored without taking a reference; null clears it.
  mFrame = frame;
  return vst3::kResultOk;
}

bool IPlugVST3View::AskHostForSize(int width, int height)
{
  // Without a frame, no resize can be asked for, so the editor's request fails.
  if (!mFrame)
    return false;
  vst3::ViewRect r{0, 0, width, height};
  return mFrame->resizeView(this, &r) == vst3::kResultOk;
}

void IPlugVST3View::StartRunLoop()
{
  if (mRunLoop || !mFrame)
    return;
  void* loop = nullptr;
  // A successful query gives this view a reference to the run loop, which StopRunLoop releases.
  if (mFrame->queryInterface(vst3::linux_runloop::IRunLoop::iid.Tuid(), &loop) != vst3::kResultOk || !loop)
    return;
  mRunLoop = static_cast<vst3::linux_runloop::IRunLoop*>(loop);
  // Each success is recorded so that only registrations that succeeded are undone later.
  mHandlerRegistered = mRunLoop->registerEventHandler(&mConnection, mEditor->ConnectionFD()) == vst3::kResultOk;
  mTimerRegistered =
    mRunLoop->registerTimer(&mTimer, static_cast<vst3::linux_runloop::TimerInterval>(mEditor->FrameMs())) ==
    vst3::kResultOk;
}

void IPlugVST3View::StopRunLoop()
{
  if (!mRunLoop)
    return;
  // Unregistering comes before the run loop is released, so it is never called on a loop the view
  // no longer holds.
  if (mHandlerRegistered)
    mRunLoop->unregisterEventHandler(&mConnection);
  if (mTimerRegistered)
    mRunLoop->unregisterTimer(&mTimer);
  mHandlerRegistered = mTimerRegistered = false;
  mRunLoop->release();
  mRunLoop = nullptr;
}

vst3::tresult IPlugVST3View::FrameTimer::queryInterface(const vst3::TUID iid, void** obj)
{
  return AnswerQuery<vst3::linux_runloop::ITimerHandler>(this, iid, obj);
}

void IPlugVST3View::LeaveRunLoopIfLost()
{
  // A lost connection ends both callbacks. The editor itself stays open until removed.
  if (mEditor && mEditor->ConnectionLost())
    StopRunLoop();
}

void IPlugVST3View::FrameTimer::onTimer()
{
  if (mOwner.mEditor)
    mOwner.mEditor->HostTick();
  mOwner.LeaveRunLoopIfLost();
}

vst3::tresult IPlugVST3View::ConnectionHandler::queryInterface(const vst3::TUID iid, void** obj)
{
  return AnswerQuery<vst3::linux_runloop::IEventHandler>(this, iid, obj);
}

// The descriptor is not used, because the editor reads its own connection's events.
void IPlugVST3View::ConnectionHandler::onFDIsSet(vst3::linux_runloop::FileDescriptor)
{
  if (mOwner.mEditor)
    mOwner.mEditor->HostEvents();
  mOwner.LeaveRunLoopIfLost();
}
