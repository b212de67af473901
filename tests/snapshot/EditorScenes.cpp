/*
 * Lists the editor scenes and drives one plug-in instance through a headless host to show each of
 * them. The constructor points the data folder at the caller's path, sets the host to 48 kHz with
 * 480-sample blocks and measures 30 seconds of a swelling tone or of silence. Show closes any open
 * window, restores the parameters the previous scene overrode, applies this scene's settings and
 * editor parameters, and measures another 10 seconds when measurement settings changed. It then
 * opens a window, feeds a little more audio and draws it once. Wrapping the graphics factory lets
 * a backend factory replace the drawing backend of every later window.
 */
#include "snapshot/EditorScenes.h"

#include <cmath>
#include <cstdlib>

#include "plugin/Orvalen3Params.h"

namespace
{
constexpr double kRate = 48000.0;
// 480 samples at 48 kHz make 10 ms blocks.
constexpr int kBlock = 480;
constexpr double kPi = 3.14159265358979323846;
} // namespace

std::vector<EditorScene> EditorScenes()
{
  // "meter" takes every default of EditorScene; "graph" differs only in displayMode 1.
  std::vector<EditorScene> scenes{{"meter"}, {"graph", 832, 446, false, 1}};
  const char* pages[] = {"main1", "main2", "alerts1", "alerts2", "gui1", "gui2", "misc"};
  // Page i of the table becomes setupPage i, 0 to 6.
  for (int i = 0; i < 7; ++i)
    scenes.push_back({std::string("setup-") + pages[i], 832, 446, false, 0, i});
  scenes.push_back({"compact", 832, 446, true});
  scenes.push_back({"wide-meter", 1200, 600});
  scenes.push_back({"wide-graph", 1200, 600, false, 1});
  scenes.push_back({"meter-silence-plr", 832, 446, false, 0, -1, true, {{kLRange_mode, 1}}});
  scenes.push_back({"meter-silence-lra", 832, 446, false, 0, -1, true, {{kLRange_mode, 0}}});
  scenes.push_back({"graph-silence", 832, 446, false, 1, -1, true});
  scenes.push_back({"meter-dial", 832, 446, false, 0, -1, false, {{kGate_mode, 3}, {kLRange_mode, 0}}});
  scenes.push_back(
    {"meter-relative", 832, 446, false, 0, -1, false, {{kUnitMode, 1}, {kRefOffset, -18}, {kTruePeak_mode, 1}}});
  return scenes;
}

std::vector<float> EditorSceneScales() { return {1.f, 2.f}; }

EditorSession::EditorSession(const std::string& dataHome, bool silent) : mSilent(silent)
{
  setenv("ORVALEN3_DATA_HOME", dataHome.c_str(), 1);
  mHost = std::make_unique<HeadlessHost>();
  mHost->SetHost("Reaper");
  mHost->SetChannels(2, 2);
  mHost->Reset(kRate, kBlock);
  mHost->Activate(true);
  SetFromUI(kPlay, 1);
  Feed(30.0);
  // The previous factory is captured by value, so the wrapper calls it rather than itself; without
  // a backend factory the window keeps the backend it was made with.
  Plug().mMakeGraphicsFunc = [this, make = Plug().mMakeGraphicsFunc]() -> std::unique_ptr<IGraphics> {
    auto g = make ? make() : nullptr;
    if (g && mBackendFactory)
      g->SetBackend(mBackendFactory());
    return g;
  };
}

EditorSession::~EditorSession()
{
  if (mHost)
    Plug().CloseWindow();
}

void EditorSession::SetFromUI(int paramIdx, double value)
{
  if (const IParam* p = Plug().GetParam(paramIdx))
    Plug().SendParameterValueFromUI(paramIdx, p->ToNormalized(value), true);
}

void EditorSession::Feed(double seconds)
{
  std::vector<std::vector<double>> in(2, std::vector<double>(kBlock)), out;
  // Whole blocks only: 30 s gives 3000 blocks, 0.2 s gives 20.
  const long blocks = long(seconds * kRate / kBlock);
  for (long b = 0; b < blocks; ++b)
  {
    for (int i = 0; i < kBlock; ++i)
    {
      // mSamplesFed carries the time across Feed calls, so the tone and swell continue without a
      // phase jump.
      const double t = double(mSamplesFed + i) / kRate;
      // A slow swell of +-6 dB around about -23 LUFS, so loudness range and history have a shape.
      const double gain = std::pow(10.0, (-20.0 + 6.0 * std::sin(2 * kPi * t / 12.0)) / 20.0);
      const double s = std::sin(2 * kPi * 997.0 * t) + 0.3 * std::sin(2 * kPi * 211.0 * t);
      in[0][i] = mSilent ? 0.0 : gain * 0.7 * s;
      // Right is 0.5 / 0.7 of left, about 2.9 dB lower.
      in[1][i] = mSilent ? 0.0 : gain * 0.5 * s;
    }
    mSamplesFed += kBlock;
    mHost->Process(in, out);
    // The host idles on every other block, once per 20 ms of audio.
    if (b % 2 == 0)
      mHost->Idle();
  }
}

IGraphics* EditorSession::Show(const EditorScene& scene, float scale)
{
  Plug().CloseWindow();
  // Measurement settings restart the measurement: after a change, measure a while again.
  const bool settingsChange = !mOverridden.empty() || !scene.settings.empty();
  // Earlier overrides are restored first so each scene starts from defaults; the value recorded
  // for each new override is the one in force before it is set.
  for (const auto& [param, value] : mOverridden)
    SetFromUI(param, value);
  mOverridden.clear();
  for (const auto& [param, value] : scene.settings)
  {
    mOverridden.emplace_back(param, Plug().GetParam(param)->Value());
    SetFromUI(param, value);
  }
  SetFromUI(kGUIScale, scale);
  SetFromUI(kGUIWidth, scene.width);
  SetFromUI(kGUIHeight, scene.height);
  SetFromUI(kGUILayout, scene.compact ? 0 : 1);
  SetFromUI(kDisplayMode, scene.displayMode);
  // The page is set only when setup is on; a scene with setupPage -1 leaves it as it was.
  SetFromUI(kSetup, scene.setupPage >= 0 ? 1 : 0);
  if (scene.setupPage >= 0)
    SetFromUI(kSetupPage, scene.setupPage);
  mHost->Idle(2);
  if (settingsChange)
    Feed(10.0);
  IGraphics* g = Plug().OpenWindow();
  if (!g)
    return nullptr;
  // Audio after opening so the new window's readouts and meters take fresh values before the draw.
  Feed(0.2);
  mHost->Idle(2);
  g->Draw();
  return g;
}
