// The editor window: the make-graphics and layout functions, and resizing.
#include "plugin/Orvalen3.h"

#include "kit/graphics/IGraphics.h"

int Orvalen3::AttachControlIndex(IGraphics* g, std::unique_ptr<IControl> control, int tag, const std::string& group)
{
  g->AttachControl(std::move(control), tag, group);
  return GetLastControlIndex(g);
}

int Orvalen3::GetLastControlIndex(IGraphics* g) const { return g->NControls() - 1; }

void Orvalen3::LayoutEditor(IGraphics*) {}

void Orvalen3::ResizeEditor() {}
