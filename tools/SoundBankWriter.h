#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Stand-in recordings for the sound banks: short tones and noise of about
// the length of the real sounds, 16-bit mono PCM WAVE files, so that the
// sound system plays real sequences with real durations.

// One stand-in sound: a file below the sound folder (with '\' or '/'
// separators) and what it sounds like.
struct StandInSound {
  std::string file;
  double seconds;
  double tone_hz;  // 0: noise
};

// Every sound the event bank, the TCAS voice, the switch clicks and the
// engine bank load.
std::vector<StandInSound> StandInSounds();

// The samples of one sound at the given rate, faded in and out.
std::vector<int16_t> SynthesiseSound(const StandInSound& sound, uint32_t sample_rate);

// A whole WAVE file image: RIFF header, "fmt " chunk (PCM, one channel,
// 16 bits) and "data" chunk.
std::vector<uint8_t> WaveFileImage(const std::vector<int16_t>& samples, uint32_t sample_rate);

// Writes every stand-in sound below sound_folder, creating the subfolders;
// false with a text naming the file on the first failure.
bool WriteStandInSounds(const std::string& sound_folder, std::string* error);
