/*
 * Hosts the plug-in's editor in a native window the AAX host supplies. SetEffect binds the
 * instance, CreateViewContents opens an EditorWindow whose idle callback drives the instance's
 * idle tick, and TimerWakeup forwards the host's GUI timer to that editor.
 */
#include "kit/IPlugAAXGUI.h"

#include <cstdint>
#include <new>

#include "kit/IPlugAPIBase.h"

void* IPlugAAXGUI::Create() { return new (std::nothrow) IPlugAAXGUI(); }

void IPlugAAXGUI::SetEffect(IEditorDelegate* effect)
{
  // The open editor is closed first, so no editor stays tied to a previous effect.
  mEditor.reset();
  mEffect = effect;
}

bool IPlugAAXGUI::CreateViewContents(void* nativeParent)
{
  mEditor.reset();
  if (!mEffect || !nativeParent)
    return false;
  auto* plug = dynamic_cast<IPlugAPIBase*>(mEffect);
  mEditor = EditorWindow::Open(
    *mEffect, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(nativeParent)),
    [plug] {
      if (plug)
        plug->OnIdleTick();
    },
    nullptr);
  return mEditor != nullptr;
}

bool IPlugAAXGUI::GetViewSize(int& width, int& height)
{
  if (mEditor)
  {
    mEditor->GetSize(width, height);
    return true;
  }
  // With no editor open, the size comes from the bound effect; false when none is bound.
  return mEffect && mEffect->EditorPixelSize(width, height);
}

void IPlugAAXGUI::TimerWakeup()
{
  if (mEditor)
    mEditor->HostTick();
}
