// Editor and export work served by the idle tick. Each does nothing until the editor and
// the export are built; they replace these bodies.
#include "plugin/Orvalen3.h"

void Orvalen3::RefreshEditor() {}
void Orvalen3::ResizeEditor() {}
void Orvalen3::ShowAboutBox() {}
void Orvalen3::OpenUpdateCheckPage() {}
void Orvalen3::UpdateReadouts(bool) {}
void Orvalen3::UpdateMeterControls() {}
void Orvalen3::MarkGraphDirty() {}
void Orvalen3::ResetGraphView() {}
bool Orvalen3::PopupMenuShowing() const { return false; }
void Orvalen3::UpdateGraphSettings() {}
void Orvalen3::EnableTooltips(bool) {}
void Orvalen3::HandleEditorAction(int) {}
