// The editor's commands above the host parameters, the about box and the update check.
#include "plugin/Orvalen3.h"

void Orvalen3::ShowAboutBox() {}
void Orvalen3::OpenUpdateCheckPage() {}
bool Orvalen3::PopupMenuShowing() const { return false; }
void Orvalen3::EnableTooltips(bool) {}
void Orvalen3::HandleEditorAction(int) {}
