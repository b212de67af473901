#pragma once
// The whole editor as a user sees it: one instance fed with audio through the headless host, its editor
// opened in each view, on every setup page, in the compact layout and in a larger window. The picture
// program writes these scenes as PNG files; the picture tests check the same scenes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/HeadlessHost.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"

struct EditorScene
{
  std::string name;
  int width = 832, height = 446;
  bool compact = false;
  int displayMode = 0; // 0 meters, 1 graph
  int setupPage = -1;  // -1: setup pages off
  bool silent = false; // measured silence instead of the tone
  // Settings of this scene only (parameter, value); every other scene has the instance's defaults.
  std::vector<std::pair<int, double>> settings = {};
};

// Both views, the seven setup pages, the compact layout and both views at 1200 x 600; then the meter
// view in silence (PLR), in Dial gating, with relative units and true peak, and the graph in silence.
std::vector<EditorScene> EditorScenes();
// The scales every scene is rendered at.
std::vector<float> EditorSceneScales();

class EditorSession
{
public:
  using BackendFactory = std::function<std::unique_ptr<IGraphicsBackend>()>;

  // Points the data folder at dataHome (the caller's folder, never the user's), creates the instance and
  // measures about half a minute of programme: a tone near -23 LUFS rising and falling, with the two
  // channels a few dB apart, or silence.
  EditorSession(const std::string& dataHome, bool silent);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Replaces the drawing backend of every window opened from now on (the plug-in's own is Cairo).
  void SetBackendFactory(BackendFactory factory) { mBackendFactory = std::move(factory); }
  // Sets the editor parameters of the scene, opens a new window at scale, feeds a little more audio so
  // readouts and meters refresh, and draws it once. Null when no window could be made.
  IGraphics* Show(const EditorScene& scene, float scale);
  Orvalen3& Plug() { return mHost->PlugAs<Orvalen3>(); }
  HeadlessHost& Host() { return *mHost; }

private:
  void Feed(double seconds);
  void SetFromUI(int paramIdx, double value);

  std::unique_ptr<HeadlessHost> mHost;
  BackendFactory mBackendFactory;
  long mSamplesFed = 0;
  bool mSilent;
  std::vector<std::pair<int, double>> mOverridden; // (parameter, default) of the last scene's settings
};
