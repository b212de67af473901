#pragma once
// The desktop's answers for an editor in a real window: file, colour and message dialogs through zenity,
// links through xdg-open. Both programs are started without a shell, from an argument vector, and never
// waited for: Poll() (the editor's GUI tick) collects a dialog's answer once its program has ended. One
// dialog at a time; a program that is missing is reported as a notice in the editor and the question is
// cancelled. Destroying the provider, or CancelAll, ends an open dialog and calls nothing back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ChildProcess.h"
#include "kit/graphics/IPromptProvider.h"

class IDesktopPromptProvider : public IPromptProvider
{
public:
  static constexpr const char* kDialogProgram = "zenity";
  static constexpr const char* kLinkProgram = "xdg-open";
  // The buttons of the question asked before a save replaces a file.
  static constexpr const char* kKeepLabel = "Cancel";
  static constexpr const char* kReplaceLabel = "Replace";

  // searchPath: where the programs are looked for (colon-separated); empty: the environment's PATH.
  explicit IDesktopPromptProvider(std::string searchPath = "");
  ~IDesktopPromptProvider() override;

  void PromptForFile(const std::string& fileName, const std::string& directory, EFileAction action,
                     const std::string& extension, FileDone done) override;
  void PromptForColor(const IColor& start, const std::string& title, ColorDone done) override;
  void ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                      MessageDone done) override;
  // Only addresses with a scheme; false when the link program is missing or could not start.
  bool OpenURL(const std::string& url) override;
  void Poll() override;
  void CancelAll() override;

  // The window dialogs belong to (an X window id; 0: none): they stay above it.
  void SetParentWindow(unsigned long windowId)
  {
    mParentWindow = windowId ? std::function<unsigned long()>([windowId] { return windowId; }) : nullptr;
  }
  // The same, asked for each time a dialog starts (windows move between parents).
  void SetParentWindowFunc(std::function<unsigned long()> parent) { mParentWindow = std::move(parent); }
  bool IsDialogOpen() const override { return mDialog != nullptr; }
  void RaiseDialog() override
  {
    if (mDialog && mRaiseDialog)
      mRaiseDialog();
  }
  // How the window asks the desktop to bring the open dialog forward.
  void SetRaiseDialogFunc(std::function<void()> raise) { mRaiseDialog = std::move(raise); }
  // The dialog's process while one is open (tests end or inspect it), else null.
  const ChildProcess* GetDialogProcess() const { return mDialog ? mDialog->child.get() : nullptr; }
  int NLinkOpeners() const { return int(mLinkOpeners.size()); }

  // The dialog program's arguments after its name.
  static std::vector<std::string> FileDialogArgs(const std::string& fileName, const std::string& directory,
                                                 EFileAction action, const std::string& extension);
  // The question asked before a save replaces the file at path, naming it as the save writes it.
  static std::vector<std::string> ReplaceQuestionArgs(const std::string& path);
  static std::vector<std::string> ColorDialogArgs(const IColor& start, const std::string& title);
  static std::vector<std::string> MessageBoxArgs(const std::string& text, const std::string& caption,
                                                 EMsgBoxType type);
  // The colour a colour dialog printed: "rgb(r,g,b)", "rgba(r,g,b,a)", "#rrggbb" or "#rrrrggggbbbb".
  static std::optional<IColor> ParseColor(const std::string& output);
  // A saved file gets the extension when its name does not end with it already.
  static std::string WithExtension(const std::string& path, const std::string& extension);

private:
  struct Dialog
  {
    std::unique_ptr<ChildProcess> child;
    // Gets the exit status and the output without its trailing line break.
    std::function<void(int status, const std::string& output)> finish;
  };
  // Starts the dialog program with args, or answers through cancel at once and says why.
  void StartDialog(std::vector<std::string> args, std::function<void(int, const std::string&)> finish,
                   const std::function<void()>& cancel);

  // A save's file with its extension: asks before one that is there is replaced; the answer says how the
  // save may write it. Any answer but the replace button goes back to the file dialog; a failure cancels.
  void AskBeforeReplacing(const std::string& path, const std::string& extension, FileDone done);

  std::string mSearchPath;
  std::function<unsigned long()> mParentWindow;
  std::function<void()> mRaiseDialog;
  std::unique_ptr<Dialog> mDialog;
  std::vector<std::unique_ptr<ChildProcess>> mLinkOpeners;
};
