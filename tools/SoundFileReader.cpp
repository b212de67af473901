#include "tools/SoundFileReader.h"

#include <sndfile.h>

#include <cmath>

void SoundFileReader::Closer::operator()(sf_private_tag* file) const
{
  sf_close(file);
}

SoundFileReader::SoundFileReader() = default;
SoundFileReader::~SoundFileReader() = default;

bool SoundFileReader::Open(const std::string& path, std::string& error)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    error = "cannot read \"" + path + "\": " + sf_strerror(nullptr);
    return false;
  }
  mFile.reset(file);
  if (info.channels < 1 || info.samplerate < 1)
  {
    error = "\"" + path + "\" has no audio channels or no sample rate";
    mFile.reset();
    return false;
  }
  mChannels = info.channels;
  mSampleRate = info.samplerate;
  mFrames = info.frames;
  return true;
}

long long SoundFileReader::Read(std::vector<std::vector<double>>& planar, long long maxFrames)
{
  if (!mFile || maxFrames <= 0)
    return 0;
  mInterleaved.resize(static_cast<size_t>(maxFrames) * mChannels);
  const sf_count_t got = sf_readf_double(mFile.get(), mInterleaved.data(), maxFrames);
  if (got < 0 || sf_error(mFile.get()) != SF_ERR_NO_ERROR)
    return -1;
  for (sf_count_t f = 0; f < got; ++f)
    for (int c = 0; c < mChannels; ++c)
    {
      const double x = mInterleaved[static_cast<size_t>(f) * mChannels + c];
      if (std::isfinite(x))
      {
        planar[c][f] = x;
        continue;
      }
      // A broken float file must not poison the measurement.
      planar[c][f] = 0.0;
      if (mNonFinite++ == 0)
      {
        mFirstNonFiniteFrame = mFramesRead + f;
        mFirstNonFiniteChannel = c;
      }
    }
  mFramesRead += got;
  return got;
}
