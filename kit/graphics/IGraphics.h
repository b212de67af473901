#pragma once
// The editor's graphics context: owns the controls, routes mouse input to them, tracks dirty controls,
// forwards drawing to its backend, draws its own menus, text entry, tooltips and notices over the controls,
// and asks every other question through its prompt provider without waiting for the answer.
// A window owns an IGraphics, gives it a Cairo backend on its surface, feeds it events and ticks it.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphicsBackend.h"
#include "kit/graphics/IPromptProvider.h"
#include "kit/graphics/IResourceTable.h"

class ICornerResizerControl;
class IPopupMenuControl;
class ITextEntryControl;
class ITextBubble;

enum class ECursor { Arrow, SizeNWSE, Hand };

class IGraphics
{
public:
  using LayoutFunc = std::function<void(IGraphics*)>;

  IGraphics(IEditorDelegate* delegate, int w, int h, int fps = 60, float scale = 1.f);
  // Open questions are dropped (dialog processes ended) before any control goes.
  ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- set-up
  void SetBackend(std::unique_ptr<IGraphicsBackend> backend) { mBackend = std::move(backend); }
  IGraphicsBackend* GetBackend() const { return mBackend.get(); }
  // Null when no drawing context could be made.
  IGraphicsBackend* GetDrawContext() const { return mBackend.get(); }
  // Null restores the base provider (every question cancelled).
  void SetPromptProvider(std::unique_ptr<IPromptProvider> provider);
  IPromptProvider& GetPromptProvider() { return *mPrompts; }
  // For a context shown in a real window: the desktop's dialogs and links, unless a provider was set.
  // parentWindow (an X window id, 0 for none) keeps the dialogs above the editor.
  void UseDesktopPrompts(unsigned long parentWindow = 0);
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
  // The base size a window of pixelW x pixelH shows at the draw scale: the current one where it shows
  // at that size (below scale 1 neighbouring base sizes share a pixel size, and rounding back from
  // the pixels would step away from it), else the nearest.
  void BaseSizeForPixels(int pixelW, int pixelH, int& w, int& h) const;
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
  // The editor's own text entry and popup menus; without them text entries and menus not taken by the
  // provider are cancelled. bounds limits where menus appear (empty: the whole window).
  void AttachTextEntryControl();
  void AttachPopupMenuControl(const IText& text = DEFAULT_TEXT, const IRECT& bounds = IRECT());

  // --- painting
  // True when any control needs a redraw (a hidden one leaves its area to repaint); area receives the
  // union of their rectangles.
  bool IsDirty(IRECT& area) const;
  // Paints every visible control in order and clears the dirty flags.
  void Draw();
  // Paints only area (base units, widened to whole device pixels): the visible controls that reach into
  // it, clipped to it.
  void Draw(const IRECT& area);

  // --- mouse, fed by the window or by tests (base coordinates). While a dialog of the editor is open
  // (IsModalDialogOpen) presses, drags, the wheel, hovering and keys are refused, as a modal dialog's
  // owner refuses them; a press asks for the dialog to be raised. Only the release of a press made
  // before the dialog opened still reaches its control. Drawing and idle work go on.
  bool IsModalDialogOpen() const { return mPrompts->IsDialogOpen(); }
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Movement without a pressed button: over/out tracking and tooltips.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // --- keys and focus, fed by the window or by tests
  // A key handler sees every key that no open menu or text entry of the editor took; true when it used it.
  using KeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;
  void SetKeyHandlerFunc(KeyHandlerFunc f) { mKeyHandlerFunc = std::move(f); }
  // An open menu or text entry takes every key, then the key handler, then the control under the mouse;
  // true when someone used the key.
  bool OnKeyDown(const IKeyPress& key);
  bool OnKeyUp(const IKeyPress& key);
  // The window gained or lost the keyboard focus; losing it ends a drag whose release will not come.
  void OnFocusChange(bool hasFocus);
  // The user turned elsewhere (a press outside the window, the keyboard taken for another window's menu or
  // entry): an open menu closes without a choice and an open entry commits, as after a click beside them.
  void OnInputElsewhere();
  bool HasFocus() const { return mHasFocus; }
  // The window's periodic tick (every frame while open, on the editor's thread): answers that arrived
  // complete their actions, the tooltip and notice come and go, every control's OnGUIIdle runs, and
  // the controls take the values of parameters changed meanwhile.
  void OnGUIIdle();
  int GetMouseOver() const { return mMouseOverIdx; }
  void SetMouseOverIndex(int idx) { mMouseOverIdx = idx; }
  int GetMouseCapture() const { return mMouseCaptureIdx; }
  // Forgets the pressed control when its release will not arrive (another window took the focus);
  // a bound control's gesture ends.
  void ReleaseMouseCapture();
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  void EnableMultiTouch(bool) {}
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  // Tooltip of the control under the mouse while tooltips are on, else empty.
  std::string GetCurrentTooltip() const;
  // The tooltip drawn now (after the mouse rested over its control for the delay), else empty.
  std::string GetShownTooltip() const;
  void SetTooltipDelay(int milliseconds) { mTooltipDelay = std::chrono::milliseconds(std::max(0, milliseconds)); }
  void HideMouseCursor(bool hide = true, bool lock = true);
  bool IsMouseCursorHidden() const { return mCursorHidden; }
  ECursor SetMouseCursor(ECursor c);
  ECursor GetMouseCursor() const { return mCursor; }

  // --- questions. Each returns at once; its answer completes the action at a later GUI tick (OnGUIIdle),
  // so the editor keeps drawing meanwhile. Questions still open when the controls go away are dropped
  // without completing.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  // The control's OnTextEntryCompletion follows a confirmed entry.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const std::string& str,
                       int valIdx = 0);
  // The control's OnPopupMenuSelection follows with the chosen (sub)menu, or null when dismissed. The menu
  // must live until then (controls keep the menu they built).
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  // From the opening until the selection has been handled.
  bool IsPopupMenuOpen() const { return mMenuQuestion != nullptr; }
  IControl* GetTextEntryControl() const { return mTextEntryControl; }
  // The editor's own menu and text entry while one is shown, else null.
  IPopupMenuControl* GetPopupMenuControl() const;
  ITextEntryControl* GetTextEntry() const;
  // path is empty when the dialog was cancelled; directory is the chosen file's folder, else the one offered;
  // mode is how a save may write the file (IPromptProvider::FileChoice).
  using FileCompletion =
    std::function<void(const std::string& path, const std::string& directory, EFileWriteMode mode)>;
  void PromptForFile(const std::string& fileName, const std::string& directory, EFileAction action,
                     const std::string& ext, FileCompletion done);
  // The chosen colour, or nothing when cancelled.
  using ColorCompletion = std::function<void(std::optional<IColor>)>;
  void PromptForColor(const IColor& start, const std::string& title, ColorCompletion done);
  using MessageCompletion = std::function<void(EMsgBoxResult)>;
  void ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                      MessageCompletion done = nullptr);
  // False when the address could not be handed to the desktop.
  bool OpenURL(const std::string& url);
  // A short message drawn over the editor until clicked, Escape or a few seconds have passed.
  void ShowNotice(const std::string& text);
  // The notice shown now, else empty.
  std::string GetNotice() const;
  // Forgets every open question without completing it; open menus and text entries close.
  void DropOpenQuestions();

  // --- time, for the hover delay and the notice; tests may set their own clock.
  using Clock = std::chrono::steady_clock;
  void SetClock(std::function<Clock::time_point()> now) { mNow = std::move(now); }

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
  // Quads side by side along x as one picture with fast anti-aliasing (see IGraphicsBackend).
  void FillVQuads(std::span<const IVQuad> quads);
  // Rectangles filled in order, as FillRect fills them, in one call.
  void FillRects(std::span<const IColoredRect> rects);
  void DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b = nullptr);
  float MeasureText(const IText& t, const std::string& str);
  // Where str lands when drawn into r: its measured width placed by the horizontal alignment, and the
  // text size (ascender to descender) placed by the vertical one.
  IRECT GetTextBounds(const IText& t, const std::string& str, const IRECT& r);
  // t, made smaller when str is wider than width, so that it fits (but never below minFraction of its size).
  IText FitText(const IText& t, const std::string& str, float width, float minFraction = 0.6f);
  void DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b = nullptr);
  // --- layers: a picture drawn once and composited into later frames until its maker draws it again.
  // Drawing up to EndLayer goes into a new layer over r; false when the backend keeps no layers (the
  // drawing then goes straight into the frame and EndLayer gives null).
  bool StartLayer(const IRECT& r);
  ILayerPtr EndLayer();
  // True when layer exists and was made over r at this draw scale.
  bool CheckLayer(const ILayerPtr& layer, const IRECT& r) const;
  void DrawLayer(const ILayerPtr& layer);

private:
  int GetMouseControlIdx(float x, float y) const;
  // A bound control takes its parameter's value before it acts on the mouse.
  void FollowParam(IControl& c);
  bool OnKey(const IKeyPress& key, bool isUp);
  void TrackMouse(float x, float y) { mLastMouseX = x; mLastMouseY = y; }
  void DragResize(float x, float y);
  // Wraps a completion so that it runs at the next GUI tick, once, and only while the questions it
  // belongs to are still open.
  template <class... Args, class F> std::function<void(Args...)> Deferred(F action);
  void RunDueAnswers();
  // keepAlive owns a menu made here for the question's lifetime.
  void OpenMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                std::shared_ptr<IPopupMenu> keepAlive);
  // Runs f on an overlay and marks what it uncovered for redrawing.
  template <class F> void TouchOverlay(IControl& overlay, F&& f);
  // A press or double click taken by an overlay (notice, menu, text entry) goes no further.
  bool OverlayMouseDown(float x, float y, const IMouseMod& mod, bool dbl);
  // True when a dialog refuses the press (and has been asked to come forward).
  bool RefusedByDialog(float x, float y);
  void HideTooltip();
  void UpdateTooltip();
  void AddOverlayDirt(const IRECT& r) { mOverlayDirt = mOverlayDirt.Union(r); }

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
  std::shared_ptr<char> mMenuQuestion; // the menu waiting for its answer
  IControl* mTextEntryControl = nullptr;
  std::map<std::string, IBitmap> mBitmapCache;

  // Questions: answers wait here for the next tick; a new epoch orphans the answers of dropped questions.
  bool mPromptsSetExplicitly = false;
  std::shared_ptr<char> mPromptEpoch = std::make_shared<char>();
  std::deque<std::function<void()>> mDueAnswers;
  std::unique_ptr<IPopupMenuControl> mPopupControl;
  std::unique_ptr<ITextEntryControl> mTextEntry;
  std::unique_ptr<ITextBubble> mTooltip;
  std::unique_ptr<ITextBubble> mNotice;
  IRECT mOverlayDirt;
  std::function<Clock::time_point()> mNow = [] { return Clock::now(); };
  std::chrono::milliseconds mTooltipDelay{500};
  Clock::time_point mHoverSince{};
  Clock::time_point mNoticeSince{};
  int mTooltipIdx = -1;
  bool mTextEntryPressed = false;
};
