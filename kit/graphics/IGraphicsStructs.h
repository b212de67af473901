#pragma once
// Plain value types of the drawing layer: rectangles, colours, patterns, blends, text styles, mouse modifiers, keys.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };
enum class EBlend { Default, Add };
enum class EDirection { Vertical = 0, Horizontal = 1 };
enum class EFileAction { Open = 0, Save = 1 };
enum class EUIResizerMode { Scale = 0, Size = 1 };
enum class EFillRule { Winding, EvenOdd };
// Edge smoothing of a path: Fast trades a little edge accuracy for speed on long, busy paths.
enum class EAntiAlias { Default, Fast };
enum class EMsgBoxType { OK, OKCancel, YesNo, YesNoCancel };
enum class EMsgBoxResult { Cancel, OK, Yes, No };

// Half-open hit rectangle: a point is inside when L <= x < R and T <= y < B.
struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
  IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // A w x h rectangle centred in this one (frame rectangles of bitmap controls).
  IRECT GetCentredInside(float w, float h) const
  {
    const float l = (L + R) / 2.f - w / 2.f;
    const float t = (T + B) / 2.f - h / 2.f;
    return IRECT(l, t, l + w, t + h);
  }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// Colour with components 0..255; every component is clamped on construction so halved or summed
// alphas can never wrap.
struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(Clamp(a)), R(Clamp(r)), G(Clamp(g)), B(Clamp(b)) {}
  static int Clamp(int v) { return std::clamp(v, 0, 255); }
  IColor WithAlpha(int a) const { return IColor(a, R, G, B); }
  // 0xRRGGBB as held by colour parameters, shown opaque.
  static IColor FromRGB(int rgb) { return IColor(255, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }
  int ToRGB() const { return (R << 16) | (G << 8) | B; }
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

inline const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline const IColor COLOR_BLACK(255, 0, 0, 0);
inline const IColor COLOR_WHITE(255, 255, 255, 255);

// Only solid fills are used by the program; the pattern keeps its colour as stop 0.
struct IPattern
{
  IColor mColor;
  IPattern() = default;
  explicit IPattern(const IColor& c) : mColor(c) {}
  static IPattern Solid(const IColor& c) { return IPattern(c); }
  const IColor& GetStopColor(int) const { return mColor; }
};

struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;
  IBlend() = default;
  IBlend(EBlend m, float w) : mMethod(m), mWeight(std::clamp(w, 0.f, 1.f)) {}
};

inline float BlendWeight(const IBlend* b) { return b ? b->mWeight : 1.f; }

struct IFillOptions
{
  EFillRule mFillRule = EFillRule::Winding;
  bool mPreserve = false;
  EAntiAlias mAntiAlias = EAntiAlias::Default;
};

struct IStrokeOptions
{
  bool mPreserve = false;
  EAntiAlias mAntiAlias = EAntiAlias::Default;
};

// A rectangle and the colour it is filled with.
struct IColoredRect
{
  IColor color;
  IRECT rect;
};

// A quad with vertical sides at x1 and x2; its top and bottom edges run straight from side to side.
struct IVQuad
{
  float x1 = 0, x2 = 0, top1 = 0, top2 = 0, bottom1 = 0, bottom2 = 0;
  IColor color;
};

struct IText
{
  float mSize = 14.f; // pixels from the font's ascender to its descender, not the em size
  IColor mFGColor = COLOR_BLACK;
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = COLOR_WHITE;
  IColor mTextEntryFGColor = COLOR_BLACK;

  IText() = default;
  IText(float size, const IColor& fg, const std::string& font = "Roboto-Regular", EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& teBG = COLOR_WHITE,
        const IColor& teFG = COLOR_BLACK)
    : mSize(size), mFGColor(fg), mFont(font), mAlign(align), mVAlign(valign), mAngle(angle),
      mTextEntryBGColor(teBG), mTextEntryFGColor(teFG)
  {
  }
};

// The module's default text style: Roboto 14, black, centred, bottom-aligned.
inline const IText DEFAULT_TEXT(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Bottom);

struct IMouseMod
{
  bool L = true, R = false, S = false, C = false, A = false;
  IMouseMod() = default;
  IMouseMod(bool l, bool r, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

// Virtual key codes (the usual desktop key table: letters and digits are their upper-case ASCII).
enum EVirtualKey : int
{
  kVK_NONE = 0,
  kVK_BACK = 0x08,
  kVK_TAB = 0x09,
  kVK_RETURN = 0x0D,
  kVK_SHIFT = 0x10,
  kVK_CONTROL = 0x11,
  kVK_MENU = 0x12,
  kVK_ESCAPE = 0x1B,
  kVK_SPACE = 0x20,
  kVK_PRIOR = 0x21,
  kVK_NEXT = 0x22,
  kVK_END = 0x23,
  kVK_HOME = 0x24,
  kVK_LEFT = 0x25,
  kVK_UP = 0x26,
  kVK_RIGHT = 0x27,
  kVK_DOWN = 0x28,
  kVK_INSERT = 0x2D,
  kVK_DELETE = 0x2E,
  kVK_0 = 0x30,
  kVK_9 = 0x39,
  kVK_A = 0x41,
  kVK_Z = 0x5A,
  kVK_F1 = 0x70,
  kVK_F12 = 0x7B,
};

// One key press or release: the text it types (UTF-8, empty for keys that type nothing), its virtual key
// and the modifiers held.
struct IKeyPress
{
  std::string utf8;
  int VK = kVK_NONE;
  bool S = false, C = false, A = false;
  IKeyPress() = default;
  IKeyPress(std::string text, int vk, bool s = false, bool c = false, bool a = false)
    : utf8(std::move(text)), VK(vk), S(s), C(c), A(a)
  {
  }
};
