#pragma once
#include <cstdint>
#include <vector>

class Random15;

// The procedural sounds of the radio receivers: Morse idents, marker tones,
// squelch noise, the emergency-locator sweep and the tuning tone, mixed into
// looping 16-bit mono buffers of about 15 s at 22,050 samples per second.
// Patterns are signed 8-bit sample tables; a level scales them through a
// precomputed table in steps of 4.

inline constexpr uint32_t kRadioSampleRate = 22050;
inline constexpr uint32_t kRadioBufferSamples = 329868;
inline constexpr uint32_t kRadioBufferBytes = kRadioBufferSamples * 2;
inline constexpr int32_t kRadioSampleLimit = 31000;

struct RadioPattern {
  std::vector<int8_t> samples;
  uint32_t length() const { return static_cast<uint32_t>(samples.size()); }
};

struct RadioTables {
  int16_t scale[64][256] = {};
  RadioPattern ident_tone;   // 22 samples, one 1,002 Hz period
  RadioPattern tuning_tone;  // 20 samples, two 2,205 Hz periods
  RadioPattern noise;        // 44,100 samples
  RadioPattern sweep;        // 44,100 samples, 2,450 Hz falling to 77 Hz every 0.5 s
  RadioPattern outer_marker;
  RadioPattern middle_marker;
  RadioPattern inner_marker;
  // Dots '0' and dashes '1' of the letters A to Z.
  const char* morse[26] = {};
};

// Builds every table once; the noise draws from random.
void BuildRadioTables(RadioTables& tables, Random15& random);

// A procedural buffer: kRadioBufferSamples 16-bit samples over the voice's
// bytes (read and written by copy, since the bytes are a plain byte array).
class RadioBuffer {
 public:
  explicit RadioBuffer(uint8_t* bytes) : bytes_(bytes) {}
  int16_t Get(uint32_t index) const;
  void Set(uint32_t index, int16_t value);
  void Clear();

 private:
  uint8_t* bytes_;
};

// Adds count samples of the pattern at the level (0..255) from start (0
// when start is past the end), limited to +-31,000, wrapping at the end of
// the buffer and of the pattern. Gives the position after the last sample.
uint32_t MixRadioPattern(const RadioTables& tables, RadioBuffer buffer, uint32_t start, uint32_t count,
                         const RadioPattern& pattern, uint8_t level);
// Keys the first four characters of the ident at a place fixed by its
// characters; hiss grows as the signal fades. False (nothing written) below
// a strength of 0.05, without a station or at level 0.
bool WriteRadioMorseIdent(const RadioTables& tables, RadioBuffer buffer, const char* ident, double strength,
                          uint8_t station, uint8_t level);
// Each received marker's pattern over the whole buffer. False (nothing
// written) with no marker or at level 0.
bool WriteRadioMarkerTones(const RadioTables& tables, RadioBuffer buffer, uint8_t outer, uint8_t middle,
                           uint8_t inner, uint8_t level);
// Where the ident's first element starts in the loop.
uint32_t MorseIdentStart(const char* ident);

// The listening matrix: the first 10 rows (listening stations) of the audio
// system's mix, 20 audio sources each.
inline constexpr int kListeningRows = 10;
inline constexpr int kListeningColumns = 20;
using ListeningRow = uint8_t[kListeningColumns];
// mode 0: the column's levels weighted by row; mode 1: the rows that hear it.
double ListenSignature(const ListeningRow* matrix, int column, int mode);
bool IsSourceSelected(const ListeningRow* matrix, int column);
