#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sound/SoundVoice.h"

// A recording read from its file as it plays. A file that could not be
// opened is still a stream: it reads nothing and never ends (a name that
// holds something else than a file, a folder or a FIFO, ends at once). The
// announcement channels keep no such stream (they end at once); the music
// channel keeps one for a listed file that has gone, until it is stopped.
class DiscStream {
 public:
  explicit DiscStream(const std::string& path);
  ~DiscStream();
  DiscStream(const DiscStream&) = delete;
  DiscStream& operator=(const DiscStream&) = delete;

  // Bytes read, 0 at the end or without a file.
  size_t Read(void* buffer, size_t bytes);
  bool AtEnd() const;
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  bool is_no_file_ = false;
};

// The voices of the cabin audio.
enum ChimeVoice : int { kHighChime, kLowChime, kHighLowChime, kHeadsetHighLowChime, kChimeCount };
enum StreamVoice : int { kMusicStream, kCabinStream, kCockpitStream, kCockpitOpsStream, kStreamCount };

// One announcement channel.
struct AnnouncementChannelState {
  uint8_t active = 0;
  uint8_t paused = 0;
  uint16_t startDelay = 0;  // [32-pass steps]
  uint8_t lastOperation = 0;
  // As after a step that saw no request, so that a request posted before
  // the first step is cleared like any other.
  uint8_t requestCountdown = 3;
  std::unique_ptr<DiscStream> stream;
  uint32_t byteCount = 0;  // sample bytes submitted; 0 until the header is read
  uint8_t lastActive = 255;  // 255: none yet
  uint8_t savedMicSelector = 0;  // the cockpit channel only
};

struct MusicChannelState {
  static constexpr int kMaxFiles = 255;

  std::string files[kMaxFiles];
  uint16_t fileCount = 0;
  uint32_t index = 0;
  uint8_t playing = 0;
  uint8_t paused = 0;
  uint16_t gap = 0;  // [32-pass steps] 0..100
  uint8_t lastOperation = 0;
  // As after a step that saw no request, so that a request posted before
  // the first step is cleared like any other.
  uint8_t requestCountdown = 3;
  uint8_t lastMute = 0;
  std::unique_ptr<DiscStream> stream;
  uint32_t byteCount = 0;
};

// What the chimes, announcements and music keep inside the sound system.
struct CabinAudioState {
  static constexpr uint32_t kStreamRate_hz = 22050;
  static constexpr uint32_t kSlotBytes = 44100;  // one second of 16-bit mono
  static constexpr int kSlots = 4;
  static constexpr int kMaxQueued = 3;

  SoundVoice chimes[kChimeCount];
  SoundVoice streams[kStreamCount];
  AnnouncementChannelState cockpit;
  AnnouncementChannelState cockpitOps;
  AnnouncementChannelState cabin;
  MusicChannelState music;
};
