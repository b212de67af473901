#pragma once
// Recording backend: keeps every drawing call with its arguments so tests assert on calls, not pixels.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IGraphicsBackend.h"

struct IDrawCall
{
  std::string op;       // "FillRect", "DrawRect", "DrawText", "DrawBitmap", "PathFill", ...
  IRECT rect;           // rectangle argument (lines: L,T = x1,y1 and R,B = x2,y2)
  IColor color;         // colour or pattern colour; text: foreground
  float thickness = 0.f;
  float radius = 0.f;   // round rects; PathRoundRect: top-left radius
  float blendWeight = 1.f;
  bool hasBlend = false;
  std::string text;     // DrawText string
  IText style;          // DrawText style
  std::string bitmap;   // DrawBitmap resource name
  int frame = 0;        // DrawBitmap frame (1-based)
};

class IGraphicsRecorder final : public IGraphicsBackend
{
public:
  explicit IGraphicsRecorder(bool pathSupport = true) : mPathSupport(pathSupport) {}

  void BeginFrame(int, int, float) override {}
  void EndFrame() override {}
  bool HasPathSupport() const override { return mPathSupport; }

  void FillRect(const IColor& c, const IRECT& r, const IBlend* b) override;
  void DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float thickness) override;
  void FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b) override;
  void DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b, float thickness) override;
  void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b, float thickness) override;

  void PathClear() override;
  void PathRect(const IRECT& r) override;
  void PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  // Recorded with the end point in rect.L/T and the first control point in rect.R/B.
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathClose() override;
  void PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b) override;
  void PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o, const IBlend* b) override;

  void DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b) override;
  // Fixed advance of half the text size per code point, enough for layout tests, unless a measuring
  // backend is given: then that backend measures (and loads the fonts).
  float MeasureText(const IText& t, const std::string& str) override;
  void DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b) override;
  bool LoadFont(const std::string& fontID, std::span<const std::uint8_t> data) override;
  void MeasureWith(std::unique_ptr<IGraphicsBackend> measurer) { mMeasurer = std::move(measurer); }

  const std::vector<IDrawCall>& Calls() const { return mCalls; }
  std::vector<IDrawCall> CallsOf(const std::string& op) const;
  std::vector<std::string> Texts() const;
  void Clear() { mCalls.clear(); }

private:
  IDrawCall& Add(const std::string& op, const IRECT& r, const IColor& c, const IBlend* b);
  bool mPathSupport;
  std::vector<IDrawCall> mCalls;
  std::unique_ptr<IGraphicsBackend> mMeasurer;
};
