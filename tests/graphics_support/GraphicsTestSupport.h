#pragma once
// Shared fixtures of the graphics and control tests: a delegate that records what controls report,
// a prompt provider with scripted answers, and a graphics context on the recording backend.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsRecorder.h"
#include "kit/graphics/IPopupMenu.h"

class TestDelegate : public IEditorDelegate
{
public:
  explicit TestDelegate(int nParams = 8) : IEditorDelegate(nParams)
  {
    for (int i = 0; i < nParams; ++i)
      GetParam(i)->InitDouble(("P" + std::to_string(i)).c_str(), 0.0, 0.0, 1.0, 0.001);
  }
  void OnParamChange(int idx, EParamSource source, int) override { changes.emplace_back(idx, source); }
  void SendParameterValueFromUI(int idx, double normalized, bool callOnParamChange) override
  {
    fromUI.emplace_back(idx, normalized);
    if (IParam* p = GetParam(idx))
      p->SetNormalized(normalized);
    if (callOnParamChange)
      OnParamChange(idx, kUI, -1);
  }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    fromDelegate.emplace_back(idx, normalized ? value : GetParam(idx)->ToNormalized(value));
  }

  void BeginInformHostOfParamChangeFromUI(int idx) override { gestures.push_back(idx); }
  void EndInformHostOfParamChangeFromUI(int idx) override { gestures.push_back(-1 - idx); }

  std::vector<std::pair<int, EParamSource>> changes;
  std::vector<int> gestures; // idx on begin, -1 - idx on end
  std::vector<std::pair<int, double>> fromUI;
  std::vector<std::pair<int, double>> fromDelegate;
};

class ScriptedPrompts : public IPromptProvider
{
public:
  bool PromptForFile(std::string& fileName, std::string& directory, EFileAction action,
                     const std::string& extension) override
  {
    offeredName = fileName;
    offeredDirectory = directory;
    lastAction = action;
    lastExtension = extension;
    ++fileCalls;
    if (!filePath)
      return false;
    fileName = *filePath;
    directory = fileDirectory;
    return true;
  }
  bool PromptForColor(IColor& color, const std::string& title) override
  {
    offeredColor = color;
    colorTitle = title;
    ++colorCalls;
    if (!colorAnswer)
      return false;
    color = *colorAnswer;
    return true;
  }
  std::optional<std::string> PromptForText(const IText&, const IRECT& bounds, const std::string& initial) override
  {
    textInitial = initial;
    textBounds = bounds;
    ++textCalls;
    return textAnswer;
  }
  IPopupMenu* ChooseFromMenu(IPopupMenu& menu, const IRECT&) override
  {
    ++menuCalls;
    menuTexts.clear();
    for (int i = 0; i < menu.NItems(); ++i)
      menuTexts.push_back(menu.GetItem(i)->GetText());
    if (menuChoice < 0)
      return nullptr;
    IPopupMenu* target = &menu;
    if (submenuOf >= 0 && menu.GetItem(submenuOf) && menu.GetItem(submenuOf)->GetSubmenu())
      target = menu.GetItem(submenuOf)->GetSubmenu();
    target->SetChosenItemIdx(menuChoice);
    return target;
  }
  bool OpenURL(const std::string& url) override
  {
    urls.push_back(url);
    return true;
  }

  std::optional<std::string> filePath;
  std::string fileDirectory;
  std::string offeredName, offeredDirectory, lastExtension;
  EFileAction lastAction = EFileAction::Open;
  int fileCalls = 0;
  std::optional<IColor> colorAnswer;
  IColor offeredColor;
  std::string colorTitle;
  int colorCalls = 0;
  std::optional<std::string> textAnswer;
  std::string textInitial;
  IRECT textBounds;
  int textCalls = 0;
  int menuChoice = -1; // item index to choose, -1 dismisses
  int submenuOf = -1;  // choose inside the submenu of this root item
  std::vector<std::string> menuTexts;
  int menuCalls = 0;
  std::vector<std::string> urls;
};

// A graphics context on the recording backend with scripted prompts.
struct RecordingUI
{
  explicit RecordingUI(IEditorDelegate* delegate = nullptr, int w = 832, int h = 446, bool pathSupport = true)
    : g(delegate, w, h)
  {
    auto rec = std::make_unique<IGraphicsRecorder>(pathSupport);
    recorder = rec.get();
    g.SetBackend(std::move(rec));
    auto p = std::make_unique<ScriptedPrompts>();
    prompts = p.get();
    g.SetPromptProvider(std::move(p));
  }

  template <class T, class... Args> T* Attach(Args&&... args)
  {
    return static_cast<T*>(g.AttachControl(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Redraws one control alone and returns its calls.
  const std::vector<IDrawCall>& DrawOnly(IControl& c)
  {
    recorder->Clear();
    c.Draw(g);
    return recorder->Calls();
  }
  std::vector<IDrawCall> Of(const std::string& op) const { return recorder->CallsOf(op); }

  IGraphics g;
  IGraphicsRecorder* recorder = nullptr;
  ScriptedPrompts* prompts = nullptr;
};
