#pragma once
// Base of every control: bounds, value, text style, blend, flags, and the default mouse behaviour.
// A control bound to a parameter reaches the plug-in only through the editor delegate.
#include <string>

#include "kit/graphics/IGraphicsStructs.h"

class IGraphics;
class IEditorDelegate;
class IParam;
class IPopupMenu;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoValIdx = -1;
inline constexpr int kNoTag = -1;

class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float, float, const IMouseMod&) {}
  virtual void OnMouseDrag(float, float, float, float, const IMouseMod&) {}
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float, float, const IMouseMod&, float) {}
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  // A key while the mouse is over the control (x, y) or no other handler took it; true when used.
  virtual bool OnKeyDown(float, float, const IKeyPress&) { return false; }
  virtual bool OnKeyUp(float, float, const IKeyPress&) { return false; }
  // Every frame of the open window, on the editor's thread (hover delays, animations).
  virtual void OnGUIIdle() {}
  virtual void OnResize() {}
  virtual void OnRescale() {}
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnTextEntryCompletion(const char* str, int valIdx);
  virtual void Draw(IGraphics& g) = 0;

  virtual void SetValueFromUserInput(double normalizedValue, int valIdx = 0);
  virtual void SetValueFromDelegate(double normalizedValue, int valIdx = 0);
  virtual void SetValue(double normalizedValue, int valIdx = 0);
  double GetValue(int = 0) const { return mValue; }
  // Marks for redraw; with triggerAction a bound parameter goes to the host and to OnParamChange.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetRECT(const IRECT& r);
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  // Both rectangles become r; the mouse-over flag is cleared and OnResize runs.
  void SetTargetAndDrawRECTs(const IRECT& r);
  // Moves the control so its drawing rectangle's top-left corner is (x, y); sizes stay, and the
  // target rectangle moves by the same offset.
  void SetPosition(float x, float y);
  void SetText(const IText& t) { mText = t; }
  const IText& GetText() const { return mText; }
  const IBlend* GetBlend() const { return &mBlend; }

  int GetParamIdx(int = 0) const { return mParamIdx; }
  void SetParamIdx(int paramIdx) { mParamIdx = paramIdx; }
  // Null when unbound, when no delegate is attached or when the index is out of range.
  IParam* GetParam(int valIdx = 0) const;
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  int GetValIdxForPos(float, float) const { return 0; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool GetPromptDisabled() const { return mDisablePrompt; }
  void PromptUserInput(int valIdx = 0);
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }

  void SetTooltip(const std::string& tip) { mTooltip = tip; }
  const std::string& GetTooltip() const { return mTooltip; }
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }

  // Set by IGraphics on attachment.
  void SetGraphics(IGraphics* g, int tag, const std::string& group);
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const;

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  IText mText;
  IBlend mBlend;
  int mParamIdx = kNoParameter;
  double mValue = 0.0;
  bool mDirty = true;
  bool mDisabled = false;
  bool mHide = false;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  bool mDblAsSingleClick = false;
  bool mDisablePrompt = true;
  std::string mTooltip;
  int mTag = kNoTag;
  std::string mGroup;
  IGraphics* mGraphics = nullptr;
};
