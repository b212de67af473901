/*
 * Records each drawing call as an IDrawCall in mCalls through Add, which fills the fields every
 * call shares and returns the new entry so each method sets its own extras (thickness, radius,
 * text, bitmap). Path calls keep their points in rect; PathRoundRect keeps only the top-left
 * radius, and cubic curves drop their second control point. Text measuring and font loading go to
 * an optional measuring backend, otherwise to a fixed estimate. CallsOf and Texts filter the
 * recording and keep call order.
 */
#include "kit/graphics/IGraphicsRecorder.h"

#include "kit/graphics/Utf8.h"

// The returned reference points into mCalls and holds only until the next push_back, so callers
// set their extras at once. hasBlend tells a null blend from a blend of weight 1, which
// BlendWeight cannot, since both give 1.
IDrawCall& IGraphicsRecorder::Add(const std::string& op, const IRECT& r, const IColor& c, const IBlend* b)
{
  IDrawCall call;
  call.op = op;
  call.rect = r;
  call.color = c;
  call.hasBlend = b != nullptr;
  call.blendWeight = BlendWeight(b);
  mCalls.push_back(call);
  return mCalls.back();
}

void IGraphicsRecorder::FillRect(const IColor& c, const IRECT& r, const IBlend* b) { Add("FillRect", r, c, b); }

void IGraphicsRecorder::DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float thickness)
{
  Add("DrawRect", r, c, b).thickness = thickness;
}

void IGraphicsRecorder::FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b)
{
  Add("FillRoundRect", r, c, b).radius = radius;
}

void IGraphicsRecorder::DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b, float thickness)
{
  auto& call = Add("DrawRoundRect", r, c, b);
  call.radius = radius;
  call.thickness = thickness;
}

void IGraphicsRecorder::DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b,
                                 float thickness)
{
  // rect keeps the end points as given, so for a line drawn right to left R < L and W() is
  // negative.
  Add("DrawLine", IRECT(x1, y1, x2, y2), c, b).thickness = thickness;
}

// Path operations carry the default IColor (opaque black) and no blend; only op and rect mean
// anything for them.
void IGraphicsRecorder::PathClear() { Add("PathClear", {}, {}, nullptr); }
void IGraphicsRecorder::PathRect(const IRECT& r) { Add("PathRect", r, {}, nullptr); }

// The other three radii are ignored, so a recording cannot tell corners with different radii
// apart.
void IGraphicsRecorder::PathRoundRect(const IRECT& r, float tl, float, float, float)
{
  Add("PathRoundRect", r, {}, nullptr).radius = tl;
}

void IGraphicsRecorder::PathMoveTo(float x, float y) { Add("PathMoveTo", IRECT(x, y, x, y), {}, nullptr); }
void IGraphicsRecorder::PathLineTo(float x, float y) { Add("PathLineTo", IRECT(x, y, x, y), {}, nullptr); }
// The second control point is dropped.
void IGraphicsRecorder::PathCubicBezierTo(float c1x, float c1y, float, float, float x2, float y2)
{
  Add("PathCubicBezierTo", IRECT(x2, y2, c1x, c1y), {}, nullptr);
}
void IGraphicsRecorder::PathClose() { Add("PathClose", {}, {}, nullptr); }

// Fill options (rule, preserve, anti-alias) are not recorded; only the pattern's colour is.
void IGraphicsRecorder::PathFill(const IPattern& p, const IFillOptions&, const IBlend* b)
{
  Add("PathFill", {}, p.mColor, b);
}

void IGraphicsRecorder::PathStroke(const IPattern& p, float thickness, const IStrokeOptions&, const IBlend* b)
{
  Add("PathStroke", {}, p.mColor, b).thickness = thickness;
}

void IGraphicsRecorder::DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b)
{
  auto& call = Add("DrawText", r, t.mFGColor, b);
  call.text = str;
  call.style = t;
}

// Without a measurer, "Hello" at size 14 measures 0.5 * 14 * 5 = 35.
float IGraphicsRecorder::MeasureText(const IText& t, const std::string& str)
{
  if (mMeasurer)
    return mMeasurer->MeasureText(t, str);
  return 0.5f * t.mSize * float(utf8::Length(str));
}

// Without a measurer nothing is parsed: any non-empty data counts as loaded.
bool IGraphicsRecorder::LoadFont(const std::string& fontID, std::span<const std::uint8_t> data)
{
  return mMeasurer ? mMeasurer->LoadFont(fontID, data) : !data.empty();
}

// Only the resource name and frame are kept, not the pixels.
void IGraphicsRecorder::DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b)
{
  auto& call = Add("DrawBitmap", r, {}, b);
  call.bitmap = bm.GetResourceName();
  call.frame = frame;
}

// Returns copies in recorded order; an unknown op gives an empty vector.
std::vector<IDrawCall> IGraphicsRecorder::CallsOf(const std::string& op) const
{
  std::vector<IDrawCall> out;
  for (const auto& c : mCalls)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> IGraphicsRecorder::Texts() const
{
  std::vector<std::string> out;
  for (const auto& c : mCalls)
    if (c.op == "DrawText") out.push_back(c.text);
  return out;
}
