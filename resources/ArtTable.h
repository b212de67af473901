#pragma once
// The editor's bitmap art: file name, size of one frame in base units, frame count and pictogram.
// Frames are stacked vertically and drawn at double resolution.
enum class EGlyph
{
  Play, Reset, Sync, Write, MeterGraph, Settings, SaveCsv, SaveLog, SetIL, SetSL, SetML, Limiter, Previous, Next,
  Menu, Update, FullCompact, Resize, Scroll, Led, HeaderOverlay, FooterOverlay
};

struct ArtSpec
{
  const char* file;
  int w, h, frames;
  EGlyph glyph;
};

inline constexpr ArtSpec kArtTable[] = {
  {"play.png", 30, 30, 2, EGlyph::Play},
  {"reset.png", 30, 30, 2, EGlyph::Reset},
  {"trans_sync.png", 30, 30, 2, EGlyph::Sync},
  {"write.png", 30, 30, 2, EGlyph::Write},
  {"meter_graph.png", 30, 30, 2, EGlyph::MeterGraph},
  {"settings.png", 30, 30, 2, EGlyph::Settings},
  {"save_rec.png", 30, 30, 2, EGlyph::SaveCsv},
  {"save_log.png", 30, 30, 2, EGlyph::SaveLog},
  {"button_setil.png", 30, 30, 2, EGlyph::SetIL},
  {"button_setsl.png", 30, 30, 2, EGlyph::SetSL},
  {"button_setml.png", 30, 30, 2, EGlyph::SetML},
  {"button_lim.png", 30, 30, 2, EGlyph::Limiter},
  {"button_previous.png", 16, 22, 2, EGlyph::Previous},
  {"button_next.png", 16, 22, 2, EGlyph::Next},
  {"pluginmenu.png", 24, 24, 2, EGlyph::Menu},
  {"iconupdateavailable.png", 12, 24, 2, EGlyph::Update},
  {"full_compact_state.png", 30, 30, 2, EGlyph::FullCompact},
  {"button_resize.png", 16, 16, 2, EGlyph::Resize},
  {"scroll.png", 30, 30, 2, EGlyph::Scroll},
  {"readoutLED.png", 10, 10, 4, EGlyph::Led},
  // As wide as the widest editor, so the header has no seam at any width.
  {"ovl_top.png", 2496, 48, 1, EGlyph::HeaderOverlay},
  {"ovl_matchlimiter.png", 304, 78, 1, EGlyph::FooterOverlay},
};
