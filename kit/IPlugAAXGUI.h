#pragma once
// The AAX editor face, as the description registers it: the host makes one per effect GUI, connects it
// to its effect's instance and hands over a native window; the instance's editor opens in it and runs
// on the host's GUI timer. No AAX library exists here to call it.
#include <memory>

#include "kit/EditorWindow.h"

class IEditorDelegate;

class IPlugAAXGUI
{
public:
  // The GUI create procedure (proc ID 1): a new face the caller owns.
  static void* Create();

  void SetEffect(IEditorDelegate* effect);
  // The host's native window (an X window id); false when no editor opened in it.
  bool CreateViewContents(void* nativeParent);
  void DeleteViewContents() { mEditor.reset(); }
  bool GetViewSize(int& width, int& height);
  void TimerWakeup();

private:
  IEditorDelegate* mEffect = nullptr;
  std::unique_ptr<EditorWindow> mEditor;  // closed before the face or its effect goes
};
