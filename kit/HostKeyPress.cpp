#include "kit/HostKeyPress.h"

#include <array>

#include "kit/graphics/Utf8.h"

namespace
{
enum EHostModifier { kHostShift = 1, kHostAlt = 2, kHostCommand = 4, kHostControl = 8 };

// The interfaces' virtual keys from 1 on, as ours; keys we have no code for are kVK_NONE.
constexpr std::array<int, 56> kVirtualKeys = {
  kVK_BACK, kVK_TAB, kVK_NONE /* clear */, kVK_RETURN, kVK_NONE /* pause */, kVK_ESCAPE, kVK_SPACE,
  kVK_NEXT, kVK_END, kVK_HOME, kVK_LEFT, kVK_UP, kVK_RIGHT, kVK_DOWN, kVK_PRIOR, kVK_NEXT,
  kVK_NONE /* select */, kVK_NONE /* print */, kVK_RETURN /* enter */, kVK_NONE /* snapshot */, kVK_INSERT,
  kVK_DELETE, kVK_NONE /* help */, kVK_0, kVK_0 + 1, kVK_0 + 2, kVK_0 + 3, kVK_0 + 4, kVK_0 + 5, kVK_0 + 6,
  kVK_0 + 7, kVK_0 + 8, kVK_9, kVK_NONE, kVK_NONE, kVK_NONE, kVK_NONE, kVK_NONE, kVK_NONE /* numpad * + , - . / */,
  kVK_F1, kVK_F1 + 1, kVK_F1 + 2, kVK_F1 + 3, kVK_F1 + 4, kVK_F1 + 5, kVK_F1 + 6, kVK_F1 + 7, kVK_F1 + 8,
  kVK_F1 + 9, kVK_F1 + 10, kVK_F12, kVK_NONE /* num lock */, kVK_NONE /* scroll */, kVK_SHIFT, kVK_CONTROL,
  kVK_MENU};
} // namespace

IKeyPress HostKeyPress(char32_t character, int virtualKey, int modifiers)
{
  IKeyPress k;
  k.S = (modifiers & kHostShift) != 0;
  k.C = (modifiers & (kHostCommand | kHostControl)) != 0;
  k.A = (modifiers & kHostAlt) != 0;
  if (virtualKey >= 1 && virtualKey <= int(kVirtualKeys.size()))
    k.VK = kVirtualKeys[std::size_t(virtualKey - 1)];
  if (k.VK == kVK_NONE && character < 0x80)
  {
    // Letters and digits by their upper-case ASCII, as the window names them.
    if (character >= 'a' && character <= 'z')
      k.VK = kVK_A + int(character - 'a');
    else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
      k.VK = int(character);
    else if (character == ' ')
      k.VK = kVK_SPACE;
  }
  // Control combinations and control characters type nothing.
  if (character >= 0x20 && character != 0x7F && !k.C)
    k.utf8 = utf8::Encode(character);
  return k;
}
