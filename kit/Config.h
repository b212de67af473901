#pragma once
// What a plug-in tells the kit about itself at construction.
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0; // major << 16 | minor << 8 | bugfix
  int uniqueID = 0;      // four characters, the first in the high byte
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = true;
  int plugType = 0; // 0 effect, 1 instrument, 2 MIDI effect
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
};

// Four characters packed with the first in the high byte ('VT65' style IDs).
constexpr int MakeFourCC(const char (&s)[5])
{
  return (static_cast<unsigned char>(s[0]) << 24) | (static_cast<unsigned char>(s[1]) << 16) |
         (static_cast<unsigned char>(s[2]) << 8) | static_cast<unsigned char>(s[3]);
}
