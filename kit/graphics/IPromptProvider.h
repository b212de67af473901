#pragma once
// Every question the editor hands outside itself: files, colours, message boxes and links, and, for a
// provider that wants them (tests), menu choices and text entries, which the editor otherwise draws itself.
// Questions never block: the provider answers through the callback it was given, either at once or later
// from Poll() (the editor's GUI tick); the editor runs the action the answer completes at its next tick.
// Destroying a provider drops every unanswered question without calling back and leaves no process behind.
// The base class answers every question with "cancelled" and leaves menus and text entries to the editor.
#include <functional>
#include <optional>
#include <string>

#include "kit/WholeFileWrite.h"
#include "kit/graphics/IGraphicsStructs.h"

class IPopupMenu;

class IPromptProvider
{
public:
  struct FileChoice
  {
    std::string path;      // the chosen file
    std::string directory; // its folder
    // How a save may write it: kCreateNew when nothing had that name as the user chose it, so that a file
    // appearing there before the save is not replaced unasked; kReplace once the user agreed to replace it.
    EFileWriteMode writeMode = EFileWriteMode::kReplace;
  };
  using FileDone = std::function<void(std::optional<FileChoice>)>;
  using ColorDone = std::function<void(std::optional<IColor>)>;
  using TextDone = std::function<void(std::optional<std::string>)>;
  // The menu (root or submenu) whose chosen item index was set, or null when dismissed.
  using MenuDone = std::function<void(IPopupMenu*)>;
  using MessageDone = std::function<void(EMsgBoxResult)>;
  // A short message for the user, drawn in the editor (a dialog program is missing, ...).
  using NoticeFunc = std::function<void(const std::string&)>;

  IPromptProvider() = default;
  virtual ~IPromptProvider() = default;
  IPromptProvider(const IPromptProvider&) = delete;
  IPromptProvider& operator=(const IPromptProvider&) = delete;

  // fileName is the name offered, directory the folder the dialog starts in.
  virtual void PromptForFile(const std::string& /*fileName*/, const std::string& /*directory*/,
                             EFileAction /*action*/, const std::string& /*extension*/, FileDone done)
  {
    done(std::nullopt);
  }
  virtual void PromptForColor(const IColor& /*start*/, const std::string& /*title*/, ColorDone done)
  {
    done(std::nullopt);
  }
  virtual void ShowMessageBox(const std::string& /*text*/, const std::string& /*caption*/, EMsgBoxType /*type*/,
                              MessageDone done)
  {
    done(EMsgBoxResult::Cancel);
  }
  // Hands the address to the desktop; false when it could not even be handed on.
  virtual bool OpenURL(const std::string& /*url*/) { return false; }
  // False: not taken, the editor shows its own menu or text entry. True: done will be called.
  virtual bool ChooseFromMenu(IPopupMenu& /*menu*/, const IRECT& /*bounds*/, MenuDone /*done*/) { return false; }
  virtual bool PromptForText(const IText& /*style*/, const IRECT& /*bounds*/, const std::string& /*initial*/,
                             TextDone /*done*/)
  {
    return false;
  }
  // The editor's GUI tick: answers that arrived since are delivered from here.
  virtual void Poll() {}
  // A dialog of the editor's own is open (file, colour, message): the editor takes no input until it closes.
  virtual bool IsDialogOpen() const { return false; }
  // Brings the open dialog to the user's attention (a click on the editor while it is open).
  virtual void RaiseDialog() {}
  // Forgets every unanswered question without calling back (dialogs still open are closed).
  virtual void CancelAll() {}

  void SetNoticeFunc(NoticeFunc f) { mNotice = std::move(f); }

protected:
  void Notice(const std::string& text) const
  {
    if (mNotice)
      mNotice(text);
  }

private:
  NoticeFunc mNotice;
};
