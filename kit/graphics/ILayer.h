#pragma once
// Part of a frame's picture kept off-screen by a backend, to be composited into later frames without
// drawing it again. It holds the rectangle (base units) and the draw scale it was made at; the backend
// keeps the pixels in its own subclass.
#include <memory>

#include "kit/graphics/IGraphicsStructs.h"

class ILayer
{
public:
  ILayer(const IRECT& bounds, float scale) : mBounds(bounds), mScale(scale) {}
  virtual ~ILayer() = default;
  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  const IRECT& Bounds() const { return mBounds; }
  float Scale() const { return mScale; }

private:
  IRECT mBounds;
  float mScale;
};

using ILayerPtr = std::unique_ptr<ILayer>;
