// Renders the whole editor after feeding it audio: both views, every setup page, the compact layout and a
// 1200 x 600 window, at scales 1 and 2, one PNG file per scene and scale, for a person to look at.
// Usage: orvalen3_editor_pictures OUTDIR [SCALE...]   (default scales: 1 and 2)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/graphics/IGraphicsCairo.h"
#include "snapshot/EditorScenes.h"

int main(int argc, char** argv)
{
  namespace fs = std::filesystem;
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: %s OUTDIR [SCALE...]\n", argv[0]);
    return 2;
  }
  std::vector<float> scales;
  for (int i = 2; i < argc; ++i)
  {
    const float scale = float(std::atof(argv[i]));
    if (!(scale >= 0.25f && scale <= 4.f))
    {
      std::fprintf(stderr, "scale %s is not between 0.25 and 4\n", argv[i]);
      return 2;
    }
    scales.push_back(scale);
  }
  if (scales.empty())
    scales = EditorSceneScales();
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out / "data", ec);
  if (ec)
  {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  EditorSession tone((out / "data").string(), false), silence((out / "data").string(), true);
  int rc = 0;
  for (const float scale : scales)
    for (const EditorScene& scene : EditorScenes())
    {
      IGraphics* g = (scene.silent ? silence : tone).Show(scene, scale);
      auto* cairo = g ? dynamic_cast<IGraphicsCairo*>(g->GetBackend()) : nullptr;
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "@%gx.png", double(scale));
      const fs::path file = out / (scene.name + suffix);
      if (!cairo || !cairo->WritePNG(file.string()))
      {
        std::fprintf(stderr, "cannot render %s\n", file.c_str());
        rc = 1;
        continue;
      }
      std::printf("%s\n", file.c_str());
    }
  return rc;
}
