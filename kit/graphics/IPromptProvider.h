#pragma once
// Every modal question the editor asks (file, colour, text entry, menu choice, message box, URL).
// The window installs the desktop's answers; tests install scripted ones. Calls return at once with the
// answer: nothing blocks. The base class answers every question with "cancelled".
#include <optional>
#include <string>

#include "kit/graphics/IGraphicsStructs.h"

class IPopupMenu;

class IPromptProvider
{
public:
  virtual ~IPromptProvider() = default;

  // On confirmation fileName holds the full path and directory the chosen file's folder.
  virtual bool PromptForFile(std::string& /*fileName*/, std::string& /*directory*/, EFileAction /*action*/,
                             const std::string& /*extension*/)
  {
    return false;
  }
  virtual bool PromptForColor(IColor& /*color*/, const std::string& /*title*/) { return false; }
  virtual std::optional<std::string> PromptForText(const IText& /*style*/, const IRECT& /*bounds*/,
                                                   const std::string& /*initial*/)
  {
    return std::nullopt;
  }
  // Returns the menu (root or a submenu) whose chosen item index was set, or null when dismissed.
  virtual IPopupMenu* ChooseFromMenu(IPopupMenu& /*menu*/, const IRECT& /*bounds*/) { return nullptr; }
  virtual EMsgBoxResult ShowMessageBox(const std::string& /*text*/, const std::string& /*caption*/,
                                       EMsgBoxType /*type*/)
  {
    return EMsgBoxResult::Cancel;
  }
  virtual bool OpenURL(const std::string& /*url*/) { return false; }
};
