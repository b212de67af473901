// Renders the editor's graph view through the headless host, with a representative log (and a stored
// copy) in the graph, to PNG files for a person to look at: one per time scale and editor scale.
// Usage: orvalen3_graph_view [OUT_DIR] [MINUTES]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics_support/RepresentativeLog.h"
#include "kit/HeadlessHost.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3Params.h"

int main(int argc, char** argv)
{
  // An option is not a folder to write into.
  if (argc > 1 && argv[1][0] == '-')
  {
    std::fprintf(stderr, "usage: orvalen3_graph_view [OUT_DIR] [MINUTES]\n");
    return 2;
  }
  const std::filesystem::path out = argc > 1 ? argv[1] : ".";
  const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  std::string home = (std::filesystem::temp_directory_path() / "orvalen3-graph-XXXXXX").string();
  if (!mkdtemp(home.data()))
    return 1;
  setenv("ORVALEN3_DATA_HOME", home.c_str(), 1);
  std::filesystem::create_directories(out);
  int status = 0;
  {
    HeadlessHost host;
    host.SetChannels(2, 2);
    host.Reset(48000.0, 512);
    auto& plug = host.PlugAs<Orvalen3>();
    RepresentativeLog::Fill(plug.mLogRecords, minutes * 600);
    RepresentativeLog::Fill(plug.mStoredLogRecords, minutes * 600, -4);
    host.SetParam(kDisplayMode, 1);
    for (int p : {kGraph_IL, kGraph_SL, kGraph_ML, kGraph_LRA, kGraph_PLR, kGraph_AlertLM, kGraph_AlertPeak,
                  kGraph_AlertRange, kGraph_LoudnessTarget, kGraph_Store})
      host.SetParam(p, 1);
    host.SetParam(kDistributionDisplayMode, 2);
    struct Shot
    {
      const char* name;
      int timeIndex;
    };
    for (double scale : {1.0, 2.0})
      for (const Shot& shot : {Shot{"30s", 2}, Shot{"5min", 7}, Shot{"1h", 11}})
      {
        // The editor scale takes no changes from the host: set it as the editor's own control does.
        plug.SendParameterValueFromUI(kGUIScale, plug.GetParam(kGUIScale)->ToNormalized(scale), true);
        host.SetParam(kGraphTimescale, shot.timeIndex);
        host.Idle(3);
        IGraphics* g = plug.OpenWindow();
        if (!g)
        {
          std::fprintf(stderr, "no editor\n");
          status = 1;
          break;
        }
        host.Idle(3);
        g->Draw();
        auto* cairo = dynamic_cast<IGraphicsCairo*>(g->GetDrawContext());
        const auto file = out / ("graph_view_" + std::string(shot.name) + "_x" + std::to_string(int(scale)) + ".png");
        if (!cairo || !cairo->WritePNG(file.string()))
        {
          std::fprintf(stderr, "cannot write %s\n", file.c_str());
          status = 1;
        }
        else
          std::printf("%s\n", file.c_str());
        plug.CloseWindow();
      }
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return status;
}
