#pragma once

#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;
class BufferedFileSource;

// Reads an audio file through libsndfile, one block of planar doubles at a time. Samples are
// decoded in larger chunks than the blocks handed out, and a regular file is read in large pieces.
class SoundFileReader
{
public:
  SoundFileReader();
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  // False with a one-line reason when the file is missing, unreadable or not audio.
  bool Open(const std::string& path, std::string& error);

  int Channels() const { return mChannels; }
  double SampleRate() const { return mSampleRate; }
  long long Frames() const { return mFrames; }
  // The frames a WAV file's data chunk declares, which may be more than it holds; -1 when the
  // file declares none that can be checked (tools/WavDataChunk.h).
  long long DeclaredFrames() const { return mDeclaredFrames; }

  // Reads up to maxFrames frames into planar[channel][0..n). Returns n; 0 at the end; -1 on a read error.
  // planar must hold Channels() buffers of at least maxFrames samples. Samples that are not
  // finite (NaN, infinite) read as silence and are counted.
  long long Read(std::vector<std::vector<double>>& planar, long long maxFrames);

  // Samples read so far that were not finite, and where the first one was (frame, 0-based channel).
  long long NonFiniteSamples() const { return mNonFinite; }
  long long FirstNonFiniteFrame() const { return mFirstNonFiniteFrame; }
  int FirstNonFiniteChannel() const { return mFirstNonFiniteChannel; }

private:
  struct Closer
  {
    void operator()(sf_private_tag* file) const;
  };
  std::unique_ptr<BufferedFileSource> mSource; // outlives mFile, which reads through it
  std::unique_ptr<sf_private_tag, Closer> mFile;
  // Fills the chunk; false on a read error. An empty chunk is the end of the file.
  bool Refill();
  void Deinterleave(const double* src, long long frames, std::vector<std::vector<double>>& planar, long long to);

  std::vector<double> mInterleaved; // the chunk, interleaved
  long long mChunkFrames = 0;       // frames in the chunk
  long long mChunkPos = 0;          // frames of it handed out
  bool mAtEnd = false;
  int mChannels = 0;
  double mSampleRate = 0.0;
  long long mFrames = 0;
  long long mDeclaredFrames = -1;
  long long mFramesRead = 0;
  long long mNonFinite = 0;
  long long mFirstNonFiniteFrame = -1;
  int mFirstNonFiniteChannel = -1;
};
