#include "tools/SoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "engine/MeasuredSample.h"
#include "tools/BufferedFileSource.h"
#include "tools/WavDataChunk.h"

void SoundFileReader::Closer::operator()(sf_private_tag* file) const
{
  sf_close(file);
}

SoundFileReader::SoundFileReader() = default;
SoundFileReader::~SoundFileReader() = default;

bool SoundFileReader::Open(const std::string& path, std::string& error)
{
  mFile.reset();
  mSource.reset();
  SF_INFO info{};
  SNDFILE* file = nullptr;
  if (auto source = BufferedFileSource::Open(path))
  {
    file = sf_open_virtual(&BufferedFileSource::Callbacks(), SFM_READ, &info, source.get());
    if (file)
      mSource = std::move(source);
  }
  // Anything the buffered way does not open (not a regular file, a format known only by its
  // name's ending) opens as it always did, with libsndfile's own reason when it cannot.
  if (!file)
  {
    info = SF_INFO{};
    file = sf_open(path.c_str(), SFM_READ, &info);
  }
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
  // libsndfile reads what a WAV file holds, whatever its header says; the header is read here.
  mDeclaredFrames = -1;
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (mSource && (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64))
  {
    const BufferedFileSource& source = *mSource;
    mDeclaredFrames = DeclaredWavFrames(
      [&source](int64_t offset, void* buffer, int64_t count) { return source.ReadAt(offset, buffer, count); },
      source.Size());
  }
  return true;
}

bool SoundFileReader::Refill()
{
  // About 256 KB of samples, and at least one frame; no more than the file says it holds, so a
  // short file clears no more than it reads (a wrong count only costs more refills).
  constexpr long long kChunkSamples = 32768;
  const long long frames = std::clamp(mFrames, 1LL, std::max(1LL, kChunkSamples / mChannels));
  mInterleaved.resize(static_cast<size_t>(frames * mChannels));
  const sf_count_t got = sf_readf_double(mFile.get(), mInterleaved.data(), frames);
  mChunkPos = 0;
  mChunkFrames = 0;
  if (got < 0 || sf_error(mFile.get()) != SF_ERR_NO_ERROR || (mSource && mSource->Failed()))
    return false;
  mChunkFrames = got;
  mAtEnd = got == 0;
  return true;
}

void SoundFileReader::Deinterleave(const double* src, long long frames, std::vector<std::vector<double>>& planar,
                                   long long to)
{
  const long long samples = frames * mChannels;
  // The usual case, no sample to replace, is checked for the whole span without a branch per sample.
  if (AllMeasured(src, static_cast<int32_t>(samples)))
  {
    if (mChannels == 1)
      std::copy(src, src + frames, planar[0].data() + to);
    else
      for (int c = 0; c < mChannels; ++c)
      {
        double* out = planar[static_cast<size_t>(c)].data() + to;
        for (long long f = 0; f < frames; ++f)
          out[f] = src[f * mChannels + c];
      }
    mFramesRead += frames;
    return;
  }
  for (long long f = 0; f < frames; ++f)
    for (int c = 0; c < mChannels; ++c)
    {
      const double x = src[f * mChannels + c];
      if (std::isfinite(x))
      {
        planar[static_cast<size_t>(c)][static_cast<size_t>(to + f)] = x;
        continue;
      }
      // A broken float file must not poison the measurement.
      planar[static_cast<size_t>(c)][static_cast<size_t>(to + f)] = 0.0;
      if (mNonFinite++ == 0)
      {
        mFirstNonFiniteFrame = mFramesRead + f;
        mFirstNonFiniteChannel = c;
      }
    }
  mFramesRead += frames;
}

long long SoundFileReader::Read(std::vector<std::vector<double>>& planar, long long maxFrames)
{
  if (!mFile || maxFrames <= 0)
    return 0;
  // A block spans chunks where it must, so blocks are full up to the file's end as before.
  long long done = 0;
  while (done < maxFrames)
  {
    if (mChunkPos == mChunkFrames)
    {
      if (mAtEnd)
        break;
      if (!Refill())
        return -1;
      continue;
    }
    const long long n = std::min(maxFrames - done, mChunkFrames - mChunkPos);
    Deinterleave(mInterleaved.data() + mChunkPos * mChannels, n, planar, done);
    mChunkPos += n;
    done += n;
  }
  return done;
}
