#pragma once
// Shared fixtures of the graphics and control tests: a delegate that records what controls report,
// a prompt provider with scripted answers, and a graphics context on the recording backend.
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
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

// Answers every question at once from the script below (the editor completes it at its next tick).
// With holdAnswers the answers wait in held until Release(), as a dialog that stays open.
class ScriptedPrompts : public IPromptProvider
{
public:
  void PromptForFile(const std::string& fileName, const std::string& directory, EFileAction action,
                     const std::string& extension, FileDone done) override
  {
    offeredName = fileName;
    offeredDirectory = directory;
    lastAction = action;
    lastExtension = extension;
    ++fileCalls;
    std::optional<FileChoice> answer;
    if (filePath)
      answer = FileChoice{*filePath, fileDirectory, fileWriteMode};
    Answer([done, answer] { done(answer); });
  }
  void PromptForColor(const IColor& color, const std::string& title, ColorDone done) override
  {
    offeredColor = color;
    colorTitle = title;
    ++colorCalls;
    Answer([done, answer = colorAnswer] { done(answer); });
  }
  bool PromptForText(const IText&, const IRECT& bounds, const std::string& initial, TextDone done) override
  {
    if (!takeText)
      return false;
    textInitial = initial;
    textBounds = bounds;
    ++textCalls;
    Answer([done, answer = textAnswer] { done(answer); });
    return true;
  }
  bool ChooseFromMenu(IPopupMenu& menu, const IRECT&, MenuDone done) override
  {
    if (!takeMenus)
      return false;
    ++menuCalls;
    menuTexts.clear();
    for (int i = 0; i < menu.NItems(); ++i)
      menuTexts.push_back(menu.GetItem(i)->GetText());
    IPopupMenu* target = nullptr;
    if (menuChoice >= 0)
    {
      target = &menu;
      if (submenuOf >= 0 && menu.GetItem(submenuOf) && menu.GetItem(submenuOf)->GetSubmenu())
        target = menu.GetItem(submenuOf)->GetSubmenu();
      target->SetChosenItemIdx(menuChoice);
    }
    Answer([done, target] { done(target); });
    return true;
  }
  void ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType, MessageDone done) override
  {
    boxes.emplace_back(caption, text);
    Answer([done, answer = boxAnswer] { done(answer); });
  }
  bool OpenURL(const std::string& url) override
  {
    urls.push_back(url);
    return true;
  }
  void CancelAll() override
  {
    ++cancels;
    held.clear();
  }
  // Answers held questions, in order.
  void Release()
  {
    auto due = std::move(held);
    held.clear();
    for (auto& a : due)
      a();
  }
  // Lets a test say something as the desktop provider does.
  void Say(const std::string& text) const { Notice(text); }

  std::optional<std::string> filePath;
  std::string fileDirectory;
  // How the answer lets a save write the file (a desktop dialog's kCreateNew: nothing had that name).
  EFileWriteMode fileWriteMode = EFileWriteMode::kReplace;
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
  std::vector<std::pair<std::string, std::string>> boxes; // caption, text
  EMsgBoxResult boxAnswer = EMsgBoxResult::OK;
  // False: menus and text entries are left to the editor's own controls.
  bool takeMenus = true;
  bool takeText = true;
  bool holdAnswers = false;
  std::vector<std::function<void()>> held;
  int cancels = 0;

private:
  void Answer(std::function<void()> a)
  {
    if (holdAnswers)
      held.push_back(std::move(a));
    else
      a();
  }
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
  // One GUI tick: answers that arrived complete their actions.
  void Tick() { g.OnGUIIdle(); }

  IGraphics g;
  IGraphicsRecorder* recorder = nullptr;
  ScriptedPrompts* prompts = nullptr;
};

// A graphics context on a Cairo back buffer of its own, with the column and quad rasters on or off.
struct CairoPicture
{
  IGraphics g;
  IGraphicsCairo* cairo = nullptr;
  CairoPicture(int width, int height, float scale, bool rasters) : g(nullptr, width, height, 60, scale)
  {
    auto backend = std::make_unique<IGraphicsCairo>();
    cairo = backend.get();
    cairo->SetColumnRaster(rasters);
    g.SetBackend(std::move(backend));
  }
};

// How many pixels of a Cairo back buffer differ from before (row by row, as Pixels returns them) by more
// than tolerance levels in a channel. Cairo may round an anti-aliased curve under a clip a level apart.
inline std::vector<IColor> Pixels(const IGraphicsCairo& cairo)
{
  std::vector<IColor> out;
  for (int y = 0; y < cairo.PixelHeight(); ++y)
    for (int x = 0; x < cairo.PixelWidth(); ++x)
      out.push_back(cairo.GetPixel(x, y));
  return out;
}
inline int CountChanged(const IGraphicsCairo& cairo, const std::vector<IColor>& before, int tolerance = 2)
{
  const std::vector<IColor> now = Pixels(cairo);
  int n = int(now.size() > before.size() ? now.size() - before.size() : before.size() - now.size());
  for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
  {
    const IColor &a = now[i], &b = before[i];
    n += std::abs(a.A - b.A) > tolerance || std::abs(a.R - b.R) > tolerance || std::abs(a.G - b.G) > tolerance ||
         std::abs(a.B - b.B) > tolerance;
  }
  return n;
}
