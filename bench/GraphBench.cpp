// Cost of one frame of the history graph with a full 24-hour log (and a full stored copy), drawn by
// Cairo at editor scales 1 and 2, over windows from 10 s to 24 h: with nothing new, with a record
// arriving before each frame, with the view moved by a curve point, and with everything drawn again. The budget at 60 fps is 16.7 ms for the whole editor frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "controls/IGraphControl.h"
#include "graphics_support/RepresentativeLog.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "resources/EmbeddedResources.h"

namespace
{
struct FullLogs
{
  LogRecordList live, stored;
  explicit FullLogs(int32_t liveCapacity = LogRecordList::kMaxLogRecords) : live(liveCapacity)
  {
    RepresentativeLog::Fill(live, LogRecordList::kMaxLogRecords);
    RepresentativeLog::Fill(stored, LogRecordList::kMaxLogRecords, -3);
  }
};

FullLogs& Logs()
{
  static FullLogs logs;
  return logs;
}

// A graph as the editor shows it, over the full logs, with every curve, band and marker shown.
struct GraphView
{
  IGraphics g;
  IGraphControl* graph;
  GraphView(float scale, int timeIndex, bool follow, FullLogs& logs = Logs()) : g(nullptr, 832, 446, 60, scale)
  {
    g.SetBackend(std::make_unique<IGraphicsCairo>());
    g.SetResources(EmbeddedResources());
    g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    graph = static_cast<IGraphControl*>(g.AttachControl(std::make_unique<IGraphControl>(IRECT(332, 84, 792, 418), 228)));
    const IColor label(255, 190, 193, 196);
    graph->SetStyle(12, label, label.WithAlpha(128), label.WithAlpha(64), label.WithAlpha(32), WDL_String("LUFS"));
    graph->SetScale(-17, -83, -23, -23, 12, 8, 0);
    graph->SetLevelColors(IColor(255, 255, 0, 0), -23, IColor(255, 255, 255, 0), -29, IColor(255, 0, 255, 0), -35,
                          IColor(255, 0, 0, 255), -47, IColor(255, 0, 0, 128), IColor(160, 255, 255, 255),
                          IColor(255, 127, 127, 127), IColor(255, 127, 127, 127), IColor(255, 127, 64, 32),
                          IColor(128, 128, 255, 64), IColor(128, 255, 128, 64), IColor(255, 0, 255, 0),
                          IColor(192, 255, 128, 255), IColor(255, 0, 255, 0), IColor(255, 64, 128, 255),
                          IColor(255, 255, 64, 64));
    graph->mRecords = &logs.live;
    graph->mStoredRecords = &logs.stored;
    graph->mShowIL = graph->mShowSL = graph->mShowML = graph->mShowLRA = graph->mShowPLR = 1;
    graph->mShowAlertLM = graph->mShowAlertPeak = graph->mShowAlertRange = graph->mShowTarget = 1;
    graph->mShowDialogPresence = graph->mShowStore = 1;
    graph->mDistributionMode = 2;
    graph->UpdateRects();
    graph->SetTimeScale(timeIndex);
    if (!follow)
    {
      graph->SetScroll(0);
      graph->mViewEnd = LogRecordList::kMaxLogRecords / 2;
    }
    graph->mHover = true;
    graph->mMouseX = 600;
    graph->mMouseY = 250;
  }
};

std::string Label(const benchmark::State& state)
{
  return std::string("scale ") + std::to_string(state.range(0)) + ", window index " + std::to_string(state.range(1)) +
         (state.range(2) ? ", following" : ", frozen");
}

// args: editor scale, "Graph Timescale" index, following (1) or frozen half-way (0)
void BM_GraphFrameFullLog(benchmark::State& state)
{
  GraphView view(float(state.range(0)), int(state.range(1)), state.range(2) != 0);
  // The graph lives as long as the editor: its summaries of the logs are built at the first drawing
  // and then only take in new records (the first drawing is measured below).
  view.g.Draw();
  for (auto _ : state)
    view.g.Draw();
  state.SetLabel(Label(state));
}

// In following mode a record arrives every 100 ms. A full log takes no more, so this one has room
// for those appended while measuring: it holds 24 hours and grows by one record before each frame.
void BM_GraphFrameNewRecord(benchmark::State& state)
{
  FullLogs logs(2 * LogRecordList::kMaxLogRecords);
  GraphView view(float(state.range(0)), int(state.range(1)), true, logs);
  view.g.Draw();
  int next = logs.live.Count();
  for (auto _ : state)
  {
    logs.live.AddCopy(RepresentativeLog::Record(next++));
    view.g.Draw();
  }
  state.SetLabel(Label(state) + ", a record per frame");
}

// The frame where the view moves by a curve point (in following mode once per DecimationStep()
// records; the overview moves in other frames): here a frozen view panned to and fro by a point.
void BM_GraphFrameViewMoves(benchmark::State& state)
{
  GraphView view(float(state.range(0)), int(state.range(1)), false);
  view.g.Draw();
  const int end = view.graph->mViewEnd, step = view.graph->DecimationStep();
  int k = 0;
  for (auto _ : state)
  {
    view.graph->mViewEnd = end - (k++ % 2) * step;
    view.g.Draw();
  }
  state.SetLabel(Label(state) + ", view moved by a point");
}

// Everything drawn again, as after a change of size, scale or settings.
void BM_GraphFrameRedrawn(benchmark::State& state)
{
  GraphView view(float(state.range(0)), int(state.range(1)), state.range(2) != 0);
  view.graph->mKeepLayers = false;
  view.g.Draw();
  for (auto _ : state)
    view.g.Draw();
  state.SetLabel(Label(state) + ", drawn again");
}

// The first drawing of a newly opened graph, which also summarises both full logs.
void BM_GraphFirstFrameFullLog(benchmark::State& state)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    auto view = std::make_unique<GraphView>(float(state.range(0)), int(state.range(1)), state.range(2) != 0);
    state.ResumeTiming();
    view->g.Draw();
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  state.SetLabel(Label(state));
}
} // namespace

// Time scale indices: 0 = 10 s, 2 = 30 s, 8 = 10 min, 11 = 1 h, 14 = 4 h, 17 = 24 h.
BENCHMARK(BM_GraphFrameFullLog)
  ->ArgsProduct({{1, 2}, {0, 2, 8, 11, 14, 17}, {1}})
  ->Args({1, 11, 0})
  ->Args({2, 17, 0})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFrameNewRecord)->ArgsProduct({{1, 2}, {0, 2, 8, 11, 14, 17}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFrameViewMoves)->ArgsProduct({{1, 2}, {0, 2, 8, 11, 14, 17}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFrameRedrawn)
  ->ArgsProduct({{1, 2}, {0, 2, 8, 11, 14, 17}, {1}})
  ->Args({2, 17, 0})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFirstFrameFullLog)->Args({2, 11, 1})->Unit(benchmark::kMillisecond);
