#pragma once
// A decoded raster with N frames, stored at a raster scale (2 for our @2x art). Sizes are in base units.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

class APIBitmap
{
public:
  APIBitmap(cairo_surface_t* surface, int scale);
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  // Decodes PNG bytes; null on anything that is not a readable PNG.
  static std::shared_ptr<APIBitmap> FromPNG(std::span<const std::uint8_t> png, int scale);

  cairo_surface_t* GetSurface() const { return mSurface; }
  int GetWidth() const { return mWidth; }   // pixels
  int GetHeight() const { return mHeight; } // pixels
  int GetScale() const { return mScale; }

private:
  cairo_surface_t* mSurface;
  int mWidth = 0, mHeight = 0, mScale = 1;
};

class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<APIBitmap> api, int nFrames, bool framesAreHorizontal, std::string name)
    : mAPI(std::move(api)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
      mName(std::move(name))
  {
  }

  bool IsValid() const { return mAPI != nullptr; }
  APIBitmap* GetAPIBitmap() const { return mAPI.get(); }
  const std::string& GetResourceName() const { return mName; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  int GetDrawScale() const { return mAPI ? mAPI->GetScale() : 1; }
  // Whole raster in base units.
  float W() const { return mAPI ? float(mAPI->GetWidth()) / mAPI->GetScale() : 0.f; }
  float H() const { return mAPI ? float(mAPI->GetHeight()) / mAPI->GetScale() : 0.f; }
  // One frame in base units.
  float FW() const { return mFramesAreHorizontal ? W() / mN : W(); }
  float FH() const { return mFramesAreHorizontal ? H() : H() / mN; }

private:
  std::shared_ptr<APIBitmap> mAPI;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mName;
};
