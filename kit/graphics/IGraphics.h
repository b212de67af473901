#pragma once
// The editor's graphics context: owns the controls, routes mouse input to them, tracks dirty controls,
// forwards drawing to its backend and asks every modal question through its prompt provider.
// A window (Xlib later) owns an IGraphics, gives it a Cairo backend on its surface and feeds it events.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphicsBackend.h"
#include "kit/graphics/IPromptProvider.h"
#include "kit/graphics/IResourceTable.h"

class ICornerResizerControl;

enum class ECursor { Arrow, SizeNWSE, Hand };

class IGraphics
{
public:
  using LayoutFunc = std::function<void(IGraphics*)>;

  IGraphics(IEditorDelegate* delegate, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- set-up
  void SetBackend(std::unique_ptr<IGraphicsBackend> backend) { mBackend = std::move(backend); }
  IGraphicsBackend* GetBackend() const { return mBackend.get(); }
  // Null when no drawing context could be made.
  IGraphicsBackend* GetDrawContext() const { return mBackend.get(); }
  void SetPromptProvider(std::unique_ptr<IPromptProvider> provider);
  IPromptProvider& GetPromptProvider() { return *mPrompts; }
  void SetResources(const IResourceTable& table) { mResources = table; }
  const IResourceTable& GetResources() const { return mResources; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetLayoutFunc(LayoutFunc f) { mLayoutFunc = std::move(f); }

  // --- size and scale
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  int FPS() const { return mFPS; }
  IRECT GetBounds() const { return IRECT(0.f, 0.f, float(mWidth), float(mHeight)); }
  // Changes size and/or scale; every control gets OnRescale and, with layout-on-resize, the layout runs again.
  void Resize(int w, int h, float scale);
  void SetScaleConstraints(float lo, float hi);
  void SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi);
  // Brings a base size within the size constraints.
  void ClampSize(int& w, int& h) const;
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  void SetResizerMode(EUIResizerMode m) { mResizerMode = m; }
  bool GetResizingInProcess() const { return mResizingInProcess; }
  void SetResizingInProcess(bool r) { mResizingInProcess = r; }

  // --- controls
  IControl* AttachControl(std::unique_ptr<IControl> control, int tag = kNoTag, const std::string& group = "");
  IControl* AttachCornerResizer(std::unique_ptr<ICornerResizerControl> control, EUIResizerMode mode,
                                bool layoutOnResize);
  int NControls() const { return int(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int tag) const;
  int GetControlIdx(const IControl* c) const;
  void RemoveAllControls();
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& f);
  void ForControlInGroup(const std::string& group, const std::function<void(IControl&)>& f);
  void SetAllControlsDirty();
  // Pushes a parameter value from the plug-in to its controls (redraw only, nothing goes back).
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue);
  void AttachTextEntryControl() {}
  void AttachPopupMenuControl(const IText& = DEFAULT_TEXT, const IRECT& = IRECT()) {}

  // --- painting
  // True when any control needs a redraw (a hidden one leaves its area to repaint); area receives the
  // union of their rectangles.
  bool IsDirty(IRECT& area) const;
  // Paints every visible control in order and clears the dirty flags.
  void Draw();
  // Paints only area (base units): the visible controls that reach into it, clipped to it.
  void Draw(const IRECT& area);

  // --- mouse, fed by the window or by tests (base coordinates)
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Movement without a pressed button: over/out tracking and tooltips.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // --- keys and focus, fed by the window or by tests
  // A key handler (an open menu or text entry) sees every key first; true when it used the key.
  using KeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;
  void SetKeyHandlerFunc(KeyHandlerFunc f) { mKeyHandlerFunc = std::move(f); }
  // The key handler first, then the control under the mouse; true when someone used the key.
  bool OnKeyDown(const IKeyPress& key);
  bool OnKeyUp(const IKeyPress& key);
  // The window gained or lost the keyboard focus; losing it ends a drag whose release will not come.
  void OnFocusChange(bool hasFocus);
  bool HasFocus() const { return mHasFocus; }
  // The window's periodic tick (every frame while open): every control's OnGUIIdle.
  void OnGUIIdle();
  int GetMouseOver() const { return mMouseOverIdx; }
  void SetMouseOverIndex(int idx) { mMouseOverIdx = idx; }
  int GetMouseCapture() const { return mMouseCaptureIdx; }
  // Forgets the pressed control when its release will not arrive (another window took the focus);
  // a bound control's gesture ends.
  void ReleaseMouseCapture();
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  void EnableMultiTouch(bool) {}
  void EnableTooltips(bool enable) { mEnableTooltips = enable; }
  bool TooltipsEnabled() const { return mEnableTooltips; }
  // Tooltip of the control under the mouse while tooltips are on, else empty.
  std::string GetCurrentTooltip() const;
  void HideMouseCursor(bool hide = true, bool lock = true);
  bool IsMouseCursorHidden() const { return mCursorHidden; }
  ECursor SetMouseCursor(ECursor c);
  ECursor GetMouseCursor() const { return mCursor; }

  // --- prompts (answered by the provider, synchronously)
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const std::string& str,
                       int valIdx = 0);
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  bool IsPopupMenuOpen() const { return mPopupMenuOpen; }
  IControl* GetTextEntryControl() const { return mTextEntryControl; }
  // fileName holds the offered name and returns the chosen path, empty when cancelled.
  bool PromptForFile(std::string& fileName, std::string& directory, EFileAction action, const std::string& ext);
  bool PromptForColor(IColor& color, const std::string& title, const std::function<void(const IColor&)>& onChosen);
  EMsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type);
  bool OpenURL(const std::string& url);

  // --- resources
  bool LoadFont(const std::string& fontID, const std::string& resourceName);
  // Loads the "@2X" variant of fileName at raster scale 2 (the plain name at scale 1 when no @2x exists).
  IBitmap LoadBitmap(const std::string& fileName, int nStates = 1, bool framesAreHorizontal = false);

  // --- drawing, forwarded to the backend
  bool HasPathSupport() const { return mBackend && mBackend->HasPathSupport(); }
  void FillRect(const IColor& c, const IRECT& r, const IBlend* b = nullptr);
  void DrawRect(const IColor& c, const IRECT& r, const IBlend* b = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b = nullptr);
  void DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b = nullptr, float thickness = 1.f);
  void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b = nullptr,
                float thickness = 1.f);
  void PathClear();
  void PathRect(const IRECT& r);
  void PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl);
  void PathRoundRect(const IRECT& r, float radius) { PathRoundRect(r, radius, radius, radius, radius); }
  void PathMoveTo(float x, float y);
  void PathLineTo(float x, float y);
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2);
  void PathClose();
  void PathFill(const IPattern& p, const IFillOptions& o = IFillOptions(), const IBlend* b = nullptr);
  void PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o = IStrokeOptions(),
                  const IBlend* b = nullptr);
  void DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b = nullptr);
  float MeasureText(const IText& t, const std::string& str);
  // Where str lands when drawn into r: its measured width placed by the horizontal alignment, and the
  // text size (ascender to descender) placed by the vertical one.
  IRECT GetTextBounds(const IText& t, const std::string& str, const IRECT& r);
  // t, made smaller when str is wider than width, so that it fits (but never below minFraction of its size).
  IText FitText(const IText& t, const std::string& str, float width, float minFraction = 0.6f);
  void DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b = nullptr);

private:
  int GetMouseControlIdx(float x, float y) const;
  bool OnKey(const IKeyPress& key, bool isUp);
  void TrackMouse(float x, float y) { mLastMouseX = x; mLastMouseY = y; }
  void DragResize(float x, float y);

  IEditorDelegate* mDelegate;
  int mWidth, mHeight, mFPS;
  float mDrawScale;
  float mMinScale = 0.1f, mMaxScale = 10.f;
  int mMinW = 1, mMaxW = 100000, mMinH = 1, mMaxH = 100000;
  std::unique_ptr<IGraphicsBackend> mBackend;
  std::unique_ptr<IPromptProvider> mPrompts;
  IResourceTable mResources;
  LayoutFunc mLayoutFunc;
  bool mLayoutOnResize = false;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mResizingInProcess = false;
  std::vector<std::unique_ptr<IControl>> mControls;
  ICornerResizerControl* mCornerResizer = nullptr;
  int mMouseCaptureIdx = -1;
  int mMouseOverIdx = -1;
  bool mEnableMouseOver = false;
  bool mEnableTooltips = true;
  bool mCursorHidden = false;
  bool mHasFocus = false;
  float mLastMouseX = -1.f, mLastMouseY = -1.f;
  KeyHandlerFunc mKeyHandlerFunc;
  ECursor mCursor = ECursor::Arrow;
  bool mPopupMenuOpen = false;
  IControl* mTextEntryControl = nullptr;
  std::map<std::string, IBitmap> mBitmapCache;
};
