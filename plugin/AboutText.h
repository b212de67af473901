#pragma once
// The about box: facts about the build and the running instance, one line each.
#include <string>

struct AboutFacts
{
  std::string maker;
  std::string pluginName;
  std::string version;
  std::string buildDate; // the compiler's form, "Jan  5 2027"
  std::string buildTime;
  std::string api;  // "VST3", "VST2", "AAX"
  std::string arch; // "x64"
  std::string host; // display name, "Unknown" when not identified
  int inputsConnected = 0;
  int outputsConnected = 0;
  int inputChannels = 0; // channels the build offers on each side
  int outputChannels = 0;
  int latency = 0; // samples, as the host was told
  double sampleRate = 0.0;
  int blockSize = 0;
};

// Every line ends with "\n".
std::string MakeAboutText(const AboutFacts& facts);
