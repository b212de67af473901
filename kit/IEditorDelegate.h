#pragma once
// The face of a plug-in that its editor and controls see: the parameters and the hooks
// through which controls report changes. An editor layer overrides the Send... calls to
// feed its controls.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/IParam.h"
#include "kit/IPlugConstants.h"
#include "kit/WDL_PtrList.h"

class IGraphics;

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Null when idx is not a parameter index.
  IParam* GetParam(int paramIdx) const { return mParams.Get(paramIdx); }
  int NParams() const { return mParams.GetSize(); }

  // A parameter (or, for a plug-in's own controls, an action number) changed.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset);
  // Base behaviour: every parameter's value goes to the controls bound to it.
  virtual void OnUIOpen();
  virtual void OnUIClose();
  // Shows a value in the controls bound to the parameter; nothing without an editor.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  // A control changed a parameter: the value is set and, with callOnParamChange,
  // OnParamChange(paramIdx, kUI) follows. The plug-in base also tells the host.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue, bool callOnParamChange);
  // A control's drag begins or ends; the plug-in base brackets the host's automation with it.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx);

  // --- The editor window. The make-graphics function creates the graphics context, the layout
  // function fills it (and runs again after every resize).
  using MakeGraphicsFunc = std::function<std::unique_ptr<IGraphics>()>;
  using LayoutFunc = std::function<void(IGraphics*)>;
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;
  // Makes and lays out the editor, then OnUIOpen; the open context, or null when none could be made.
  IGraphics* OpenWindow();
  // OnUIClose, then the context and its controls are deleted.
  void CloseWindow();
  // The open editor's graphics context, or null.
  IGraphics* GetUI() const { return mGraphics.get(); }
  // The editor's size in pixels (the open one's, else the size it would open with); false when none
  // can be made.
  bool EditorPixelSize(int& width, int& height);
  // The idle tick's part for the controls, on the editor's thread: every parameter set since the
  // last tick, by whatever path (a host change, a state or preset restore, the plug-in itself), and
  // every value sent from another thread, goes to the controls bound to it.
  void ShowPendingControlValues();
  // Whether this thread may touch the editor's controls now (it opened the editor headless, or holds
  // the editor scope).
  bool OnEditorThread() const { return std::this_thread::get_id() == mUIThread.load(); }

  // With a desktop window the editor is served by whichever thread holds this scope: the host's GUI
  // thread in its idle calls and timers, or the window's own thread when the host gives no time. One
  // at a time; outside any scope controls are not touched (values wait for the next tick). Headless,
  // the thread that opened the editor stays its thread.
  class EditorScope
  {
  public:
    explicit EditorScope(IEditorDelegate& d) : mD(d), mLock(d.mEditorMutex) { Claim(); }
    EditorScope(IEditorDelegate& d, std::try_to_lock_t) : mD(d), mLock(d.mEditorMutex, std::try_to_lock)
    {
      if (mLock.owns_lock())
        Claim();
    }
    ~EditorScope()
    {
      if (mLock.owns_lock())
        mD.mUIThread.store(mPrevious);
    }
    EditorScope(const EditorScope&) = delete;
    EditorScope& operator=(const EditorScope&) = delete;
    bool Owns() const { return mLock.owns_lock(); }

  private:
    void Claim()
    {
      mPrevious = mD.mUIThread.load();
      mD.mUIThread.store(std::this_thread::get_id());
    }
    IEditorDelegate& mD;
    std::unique_lock<std::recursive_mutex> mLock;
    std::thread::id mPrevious;
  };

protected:
  WDL_PtrList<IParam> mParams;
  std::unique_ptr<IGraphics> mGraphics;

private:
  // Controls are only touched on the thread that opened the editor.
  std::atomic<std::thread::id> mUIThread{};
  std::recursive_mutex mEditorMutex;
  std::unique_ptr<std::atomic<bool>[]> mControlValuePending;
  // Per parameter, its change count when its value last went to the controls; editor thread only.
  std::vector<uint32_t> mShownChanges;
  // Raised after any of the flags above, so a tick with nothing pending skips the scan.
  std::atomic<bool> mAnyControlValuePending{false};
};
