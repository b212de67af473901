#pragma once
// An Orvalen3 instance in a temporary data folder with its editor opened headless: the plug-in's own
// make-graphics function builds the window, then the drawing goes to a recorder and every dialog to
// scripted answers. Controls are reached by index as the plug-in reaches them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/HeadlessHost.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsRecorder.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"

class EditorFixture : public TempDataHome
{
protected:
  void SetUp() override
  {
    TempDataHome::SetUp();
    BeforeCreate();
    mHost = std::make_unique<HeadlessHost>();
    mHost->SetChannels(2, 2);
    mHost->Reset(48000.0, 512);
    Orvalen3& p = Plug();
    auto make = p.mMakeGraphicsFunc;
    p.mMakeGraphicsFunc = [this, make]() -> std::unique_ptr<IGraphics> {
      auto g = make ? make() : nullptr;
      if (!g)
        return g;
      if (mKeepBackend)
        mRecorder = nullptr;
      else if (mNoDrawContext)
      {
        g->SetBackend(nullptr);
        mRecorder = nullptr;
      }
      else
      {
        auto rec = std::make_unique<IGraphicsRecorder>();
        mRecorder = rec.get();
        g->SetBackend(std::move(rec));
      }
      auto prompts = std::make_unique<ScriptedPrompts>();
      mPrompts = prompts.get();
      g->SetPromptProvider(std::move(prompts));
      return g;
    };
  }

  void TearDown() override
  {
    if (mHost)
      Plug().CloseWindow();
    mHost.reset();
    TempDataHome::TearDown();
  }

  // Runs inside the fresh data folder before the instance exists (plugin.ini, default preset).
  virtual void BeforeCreate() {}

  Orvalen3& Plug() { return mHost->PlugAs<Orvalen3>(); }
  HeadlessHost& Host() { return *mHost; }
  // Opens the editor (make, layout, OnUIOpen); null when none could be made.
  IGraphics* OpenEditor() { return Plug().OpenWindow(); }
  void CloseEditor() { Plug().CloseWindow(); }
  // The host releases the instance, as it does at the end of a session.
  void ReleaseInstance() { mHost.reset(); }
  IGraphics* UI() { return Plug().GetUI(); }
  // The control at idx of the open editor, or null.
  IControl* Control(int idx) { return UI() ? UI()->GetControl(idx) : nullptr; }
  template <class T>
  T* ControlAs(int idx)
  {
    return dynamic_cast<T*>(Control(idx));
  }
  // The first control of the open editor bound to the parameter, or null.
  IControl* ControlWithParam(int paramIdx)
  {
    IControl* found = nullptr;
    if (UI())
      UI()->ForControlWithParam(paramIdx, [&](IControl& c) {
        if (!found && c.GetRECT() != IRECT())
          found = &c;
      });
    return found;
  }
  // A change as a control of the editor makes it (host informed, OnParamChange with source UI); the
  // editor's size parameters take no changes from the host.
  void SetParamFromUI(int paramIdx, double value)
  {
    if (const IParam* param = Plug().GetParam(paramIdx))
      Plug().SendParameterValueFromUI(paramIdx, param->ToNormalized(value), true);
  }
  // The same, then the idle ticks that serve it.
  void SetParamAndIdle(int paramIdx, double value, int ticks = 1)
  {
    SetParamFromUI(paramIdx, value);
    mHost->Idle(ticks);
  }

  // Set before OpenEditor: the next window gets no drawing backend.
  bool mNoDrawContext = false;
  // Set before OpenEditor: the next window keeps the plug-in's own (Cairo) backend; no recorder.
  bool mKeepBackend = false;
  IGraphicsRecorder* mRecorder = nullptr;
  ScriptedPrompts* mPrompts = nullptr;

private:
  std::unique_ptr<HeadlessHost> mHost;
};
