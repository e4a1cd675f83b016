/*
 * Builds short 8-bit patterns for the radio sounds and adds them into 16-bit loop buffers.
 * BuildRadioTables has to run first, since the writers take their patterns, Morse codes and level
 * scaling from RadioTables. The Morse and marker writers choose patterns and positions and leave
 * the adding, wrapping and limiting to MixRadioPattern. They never clear the buffer, so sounds
 * overlay each other and the caller clears it beforehand. The two functions at the end reduce a
 * column of the listening matrix to a number or a yes or no, from which a caller can tell whether
 * a rewrite is needed.
 */
#include "sound/RadioSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "framework/Random.h"
#include "framework/Units.h"

namespace {

using units::kTwoPi;

// The four lengths are whole multiples of the 22-sample ident tone: 101, 303, 100 and 302 periods.
// A dot or dash therefore ends on a complete period, without a step in the waveform, and a dash is
// three dots long.
constexpr uint32_t kDotSamples = 2222;
constexpr uint32_t kDashSamples = 6666;
constexpr uint32_t kElementGap = 2200;
constexpr uint32_t kLetterGap = 6644;
constexpr int kIdentCharacters = 4;

// Indexed by letter minus 'A', so the entries have to stay in alphabetical order.
constexpr const char* kMorse[26] = {
    "01",   "1000", "1010", "100",  "0",    "0010", "110",  "0000", "00",   "0111", "101",  "0100", "11",
    "10",   "111",  "0110", "1101", "010",  "000",  "1",    "001",  "0001", "011",  "1001", "1011", "1100",
};

// The clamp keeps the result within int8_t for a wave sum beyond 1; 0.5 gives 62, since the
// fraction is cut towards zero.
int8_t Trunc125(double v) { return static_cast<int8_t>(std::trunc(125.0 * std::clamp(v, -1.0, 1.0))); }

// The length should be a whole number of periods, or the pattern clicks where it repeats.
RadioPattern Sine(uint32_t length, double period) {
  RadioPattern p;
  p.samples.resize(length);
  for (uint32_t k = 0; k < length; ++k) p.samples[k] = Trunc125(std::sin(kTwoPi * k / period));
  return p;
}

// One marker: a period table keyed into tone, fade and silence. The read
// index into the period table moves on tone and fade samples only.
struct KeyRange {
  // Both bounds are inclusive. With end 7538, span 647, gain 4 and offset 3, sample 6891 has g = 1
  // and F = 4 / 4 = 1, while sample 7537 has g = 1 / 647 and F of about 0.002, so the fade joins
  // the tone without a jump.
  uint32_t first, last;
  enum Kind { kTone, kFade, kZero } kind;
  double fade_end, fade_span, fade_gain, fade_offset;  // g = (end - i) / span, F = gain g / (g + offset)
};

template <class Wave>
RadioPattern Marker(double frequency, uint32_t period_length, Wave wave, uint32_t length,
                    std::initializer_list<KeyRange> ranges) {
  // The period table should hold whole cycles: 400 Hz over 441 samples at 22,050 per second is
  // exactly 8 cycles.
  const double w = kTwoPi * frequency / kRadioSampleRate;
  std::vector<int8_t> period(period_length);
  for (uint32_t k = 0; k < period_length; ++k) period[k] = Trunc125(wave(k * w));
  RadioPattern p;
  p.samples.assign(length, 0);
  // The index carries over from range to range, so a fade continues the phase of its tone. In the
  // middle marker the first burst uses 7538 samples, and the second resumes at 7538 % 171 = 14.
  uint32_t m = 0;
  for (const KeyRange& r : ranges) {
    for (uint32_t i = r.first; i <= r.last && i < length; ++i) {
      if (r.kind == KeyRange::kZero) continue;
      double value = period[m];
      if (r.kind == KeyRange::kFade) {
        const double g = (r.fade_end - i) / r.fade_span;
        value = std::trunc(value * (r.fade_gain * g / (g + r.fade_offset)));
      }
      p.samples[i] = static_cast<int8_t>(value);
      m = (m + 1) % period_length;
    }
  }
  return p;
}

uint32_t Advance(uint32_t position, uint32_t by) {
  // A position past the end goes to 0 and the excess is dropped: 329000 + 2200 gives 0, not 1332.
  const uint32_t next = position + by;
  return next >= kRadioBufferSamples ? 0 : next;
}

}  // namespace

void BuildRadioTables(RadioTables& t, Random15& random) {
  // The largest product, -128 * 63 * 4 = -32256, still fits int16_t.
  for (int level = 0; level < 64; ++level)
    for (int b = 0; b < 256; ++b)
      t.scale[level][b] = static_cast<int16_t>(static_cast<int8_t>(static_cast<uint8_t>(b)) * level * 4);

  t.ident_tone = Sine(22, 22.0);
  t.tuning_tone = Sine(20, 10.0);

  t.noise.samples.resize(44100);
  for (int8_t& s : t.noise.samples) s = static_cast<int8_t>(random.Next() % 230 - 115);

  t.sweep.samples.resize(44100);
  uint32_t j = 0;
  for (uint32_t k = 0; k < 44100; ++k) {
    // The counter runs from 0 to d, a period of d + 1 samples, and d grows from 8 to 284 before it
    // starts over.
    const uint32_t d = (k % 11050) / 40 + 8;
    if (++j > d) j = 0;
    t.sweep.samples[k] = j > d / 2 ? -26 : 0;
  }

  using K = KeyRange;
  // The ranges of each marker follow one another without gaps and end at the length minus 1.
  t.outer_marker = Marker(
      400.0, 441,
      [](double x) { return 0.85 * std::sin(x) + 0.1 * std::sin(3 * x) + 0.05 * std::sin(5 * x) + 0.02 * std::sin(9 * x); },
      10995,
      {{0, 8243, K::kTone, 0, 1, 0, 0}, {8244, 10614, K::kFade, 10615, 2380, 6, 5}, {10615, 10994, K::kZero, 0, 1, 0, 0}});
  t.middle_marker = Marker(
      1290.0, 171,
      [](double x) { return 0.6 * std::sin(x) + 0.4 * std::sin(3 * x) + 0.2 * std::sin(5 * x) + 0.15 * std::sin(7 * x); },
      13744,
      {{0, 6890, K::kTone, 0, 1, 0, 0},
       {6891, 7537, K::kFade, 7538, 647, 4, 3},
       {7538, 9256, K::kZero, 0, 1, 0, 0},
       {9257, 11633, K::kTone, 0, 1, 0, 0},
       {11634, 12280, K::kFade, 12281, 647, 4, 3},
       {12281, 13743, K::kZero, 0, 1, 0, 0}});
  t.inner_marker = Marker(
      3000.0, 147, [](double x) { return 0.9 * std::sin(x); }, 3665,
      {{0, 1819, K::kTone, 0, 1, 0, 0}, {1820, 1884, K::kFade, 1885, 65, 4, 3}, {1885, 3664, K::kZero, 0, 1, 0, 0}});

  for (int i = 0; i < 26; ++i) t.morse[i] = kMorse[i];
}

int16_t RadioBuffer::Get(uint32_t index) const {
  int16_t value;
  // The index is not checked; the caller keeps it below kRadioBufferSamples.
  std::memcpy(&value, bytes_ + 2u * index, 2);
  return value;
}

void RadioBuffer::Set(uint32_t index, int16_t value) { std::memcpy(bytes_ + 2u * index, &value, 2); }

void RadioBuffer::Clear() { std::memset(bytes_, 0, kRadioBufferBytes); }

uint32_t MixRadioPattern(const RadioTables& tables, RadioBuffer buffer, uint32_t start, uint32_t count,
                         const RadioPattern& pattern, uint8_t level) {
  uint32_t position = start >= kRadioBufferSamples ? 0 : start;
  const uint32_t length = pattern.length();
  if (length == 0) return position;
  // Levels 0 to 3 select row 0, which adds silence but still moves the position; 255 selects row
  // 63, a factor of 252.
  const int16_t* row = tables.scale[level / 4];
  uint32_t index = 0;
  for (uint32_t n = 0; n < count; ++n) {
    // The sum is taken in 32 bits because 31000 + 31500 would not fit 16.
    const int32_t sum = buffer.Get(position) + row[static_cast<uint8_t>(pattern.samples[index])];
    buffer.Set(position, static_cast<int16_t>(std::clamp(sum, -kRadioSampleLimit, kRadioSampleLimit)));
    if (++position == kRadioBufferSamples) position = 0;
    if (++index == length) index = 0;
  }
  return position;
}

uint32_t MorseIdentStart(const char* ident) {
  // The product and its scaling wrap as 32-bit two's-complement numbers.
  uint32_t product = 1;
  // "A" gives 65 * 9999 = 649935, which leaves 320067 after the remainder; an empty ident starts
  // at 9999. Taking the magnitude in 64 bits covers the lowest 32-bit value too.
  for (int i = 0; i < kIdentCharacters && ident[i] != 0; ++i)
    product *= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ident[i])));
  const auto scaled = static_cast<int32_t>(product * 9999u);
  return static_cast<uint32_t>(std::llabs(int64_t{scaled}) % kRadioBufferSamples);
}

bool WriteRadioMorseIdent(const RadioTables& tables, RadioBuffer buffer, const char* ident, double strength,
                          uint8_t station, uint8_t level) {
  // A strength that is no number counts as no signal.
  if (!(strength >= 0.05) || station == 0 || level == 0) return false;
  const double x = std::min(strength, 1.0);
  // At level 255 and strength 0.5 the tone gets 127 and the hiss 12. Above a strength of about
  // 0.84 the hiss falls below 4 and selects the silent row.
  const auto tone = static_cast<uint8_t>(std::trunc(level * x));
  const auto hiss = static_cast<uint8_t>(std::trunc(level * (1.0 - x) * 0.1));
  uint32_t d = MorseIdentStart(ident);
  for (int i = 0; i < kIdentCharacters && ident[i] != 0; ++i) {
    const char c = ident[i];
    if (c >= 'A' && c <= 'Z') {
      for (const char* element = tables.morse[c - 'A']; element && *element; ++element) {
        const uint32_t n = *element == '1' ? kDashSamples : kDotSamples;
        // The returned position is ignored so that the hiss lies over the same samples as the
        // tone; the second call moves d on.
        MixRadioPattern(tables, buffer, d, n, tables.ident_tone, tone);
        d = MixRadioPattern(tables, buffer, d, n, tables.noise, hiss);
        d = Advance(d, kElementGap);
      }
    }
    // Added after characters without a code as well, so a digit or blank leaves a pause.
    d = Advance(d, kLetterGap);
  }
  return true;
}

bool WriteRadioMarkerTones(const RadioTables& tables, RadioBuffer buffer, uint8_t outer, uint8_t middle,
                           uint8_t inner, uint8_t level) {
  if ((outer == 0 && middle == 0 && inner == 0) || level == 0) return false;
  if (outer) MixRadioPattern(tables, buffer, 0, kRadioBufferSamples, tables.outer_marker, level);
  if (middle) MixRadioPattern(tables, buffer, 0, kRadioBufferSamples, tables.middle_marker, level);
  if (inner) MixRadioPattern(tables, buffer, 0, kRadioBufferSamples, tables.inner_marker, level);
  return true;
}

double ListenSignature(const ListeningRow* matrix, int column, int mode) {
  double sum = 0.0;
  for (int r = 0; r < kListeningRows; ++r) {
    // Level 100 in row 2 adds 500 in mode 0 and 5 in mode 1. The row weights, 3 to 12, make a
    // change of row visible and let row 0 count.
    const uint8_t level = matrix[r][column];
    if (mode == 0)
      sum += level * (r + 3);
    else if (level != 0)
      sum += r + 3;
  }
  return sum;
}

bool IsSourceSelected(const ListeningRow* matrix, int column) {
  // The ten rows all count, including those that feed none of the radio sends.
  for (int r = 0; r < kListeningRows; ++r)
    if (matrix[r][column] != 0) return true;
  return false;
}
