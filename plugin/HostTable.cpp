/*
 * Maps a host's name to an EHost number and an EHost number to a display name. LookUpHost
 * lower-cases the name and returns the host of the first rule in kHostRules whose text occurs
 * anywhere in it. GetHostName indexes kHostDisplayNames by the number itself.
 */
#include "plugin/HostTable.h"

#include <array>
#include <cctype>
#include <string>

namespace
{
// Indexed by EHost value, so entry i must name enum value i; entry 0 is the text for kHostUnknown.
constexpr std::array<const char*, kNumHosts + 1> kHostDisplayNames{
  "Unknown", "Reaper", "Protools", "Cubase", "Nuendo", "Cakewalk", "Vegas", "FL Studio", "Samplitude",
  "Ableton Live", "Tracktion", "n-Track Studio", "Melodyne", "Vst-Scanner", "Aulab", "Forte", "Chainer",
  "Audition", "Orion", "Bias", "Sawstudio", "Logic Pro", "Garageband", "Digital Performer", "Standalone",
  "Audiomulch", "Studio One", "Vst3 Test Host", "Ardour", "Renoise", "OpenMPT", "Wavelab",
  "Wavelab Elements", "TwistedWave", "Bitwig Studio", "WWW", "Reason", "GoldWave", "Waveform", "Audacity",
  "Acoustica", "Plugindoctor", "Izotope RX", "Savihost", "Blue Cat's Vst Host", "Sadie", "SpectraLayers",
  "VSTHost", "VST Plugin Analyser", "Wavosaur", "Mixbus32C", "Kushview Element", "Juce VST Host",
  "NI Komplete Kontrol", "VST3Shell", "UAD Luna Mac", "AudioGridderServer", "VST Live", "Equalizer APO",
  "Architect", "Izotope VST3 Host", "Cantabile 3", "Plugin Buddy", "FinalCut", "DaVinci Resolve",
  "UAD Luna Win"};

// Test order: "vst live" before "live", "wavelab elements" before "wavelab", the catch-alls last.
constexpr HostRule kHostRules[] = {
  {"vst live", kHostVSTLive}, {"reaper", kHostReaper}, {"protools", kHostProtools},
  {"cubase", kHostCubase}, {"nuendo", kHostNuendo}, {"cakewalk", kHostCakewalk}, {"vegas", kHostVegas},
  {"fruity", kHostFLStudio}, {"samplitude", kHostSamplitude}, {"live", kHostAbletonLive},
  {"tracktion", kHostTracktion}, {"ntracks", kHostNTracks}, {"melodyne", kHostMelodyne},
  {"vstmanlib", kHostVSTScanner}, {"aulab", kHostAulab}, {"forte", kHostForte},
  {"chainer", kHostChainer}, {"audition", kHostAudition}, {"orion", kHostOrion}, {"bias", kHostBias},
  {"sawstudio", kHostSAWStudio}, {"logic", kHostLogicPro}, {"garageband", kHostGarageband},
  {"digital", kHostDigitalPerformer}, {"audiomulch", kHostAudioMulch}, {"presonus", kHostStudioOne},
  {"vst3plugintesthost", kHostVST3TestHost}, {"ardour", kHostArdour}, {"renoise", kHostRenoise},
  {"openmpt", kHostOpenMPT}, {"wavelab elements", kHostWavelabElements}, {"wavelab", kHostWavelab},
  {"twistedwave", kHostTwistedWave}, {"bitwig studio", kHostBitwigStudio}, {"reason", kHostReason},
  {"gwvst", kHostGoldWave}, {"waveform", kHostWaveform}, {"audacity", kHostAudacity},
  {"acoustica", kHostAcoustica}, {"plugindoctor", kHostPluginDoctor}, {"izotope rx", kHostiZotopeRX},
  {"savihost", kHostSAVIHost}, {"blue cat's vst host", kHostBlueCat}, {"sadie", kHostSadie},
  {"spectralayers", kHostSpectraLayers}, {"vsthost", kHostVSTHost},
  {"vst plugin analyser", kHostVSTPluginAnalyser}, {"wavosaur", kHostWavosaur},
  {"mixbus32c", kHostMixbus32C}, {"kv_elementfx", kHostKushviewElement}, {"element", kHostKushviewElement},
  {"juce vst host", kHostJuceVSTHost}, {"komplete kontrol", kHostKompleteKontrol},
  {"vst3shell", kHostVST3Shell}, {"com.uaudio.bruno", kHostUADLunaMac},
  {"audiogridderserver", kHostAudioGridderServer}, {"equalizer apo", kHostEqualizerAPO},
  {"architect", kHostArchitect}, {"izotope vst3 host", kHostiZotopeVST3Host},
  {"cantabile 3", kHostCantabile3}, {"plugin buddy", kHostPluginBuddy}, {"finalcut", kHostFinalCut},
  {"dream ii", kHostDaVinciResolve}, {"ua vst3 host", kHostUADLunaWin}, {"standalone", kHostStandalone},
  {"www", kHostWWW}};
} // namespace

// Example: "REAPER64" becomes "reaper64" and matches the rule "reaper", giving kHostReaper.
EHost LookUpHost(const char* name)
{
  // A null name matches no rule.
  if (!name)
    return kHostUnknown;
  std::string lower;
  // Stops at the terminator or after kMaxHostNameLen characters. The cast to unsigned char keeps
  // bytes above 127 from reaching std::tolower as negative values.
  for (std::size_t i = 0; i < kMaxHostNameLen && name[i]; ++i)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
  // Rules are tried in table order and the first hit returns. For example, "VST Live" contains
  // both "vst live" and "live", and gives kHostVSTLive only because that rule comes first.
  for (const HostRule& rule : kHostRules)
    if (lower.find(rule.text) != std::string::npos)
      return rule.host;
  // This covers an empty name and any name that no rule text occurs in.
  return kHostUnknown;
}

const char* GetHostName(int host)
{
  // This covers kHostUninit (-1), kHostUnknown (0) and anything past kNumHosts.
  if (host < 1 || host > kNumHosts)
    return kHostDisplayNames[kHostUnknown];
  // The check above keeps host within 1..kNumHosts, inside the array's kNumHosts + 1 entries.
  return kHostDisplayNames[static_cast<std::size_t>(host)];
}
