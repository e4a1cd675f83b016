#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stand-in for the audio engine the sound system plays through: a graph of
// source voices (sample buffers queued and played at a volume and frequency
// ratio), submix voices (mix their inputs, one volume and output matrix
// each) and one mastering voice (the device). Everything is mixed here, by
// our own mixer; a device, when one opens, only receives the finished mix.
// Without a device nothing is mixed unless a test renders the mix: Advance
// only moves the playing voices on in time, so voices end in time and their
// played-sample counts grow as the module's ticks pass, at the cost of
// setting a few positions rather than of mixing 44.1 kHz of sound no one
// hears.
//
// The engine is not thread-safe: the sound system makes every call from its
// own thread, and tests render on theirs.
namespace audio {

class AudioEngine;
class Effect;

using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kNotInitialised = static_cast<Result>(0x800401F0u);
inline constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
// A call the voice's state or creation flags do not allow.
inline constexpr Result kInvalidCall = static_cast<Result>(0x88960001u);
// No output device with the given index.
inline constexpr Result kDeviceInvalidated = static_cast<Result>(0x88960004u);

#pragma pack(push, 1)
// The format header of a sample stream: the 16 bytes of a WAV file's format
// chunk and the size of the extra bytes that follow it for non-PCM formats.
struct WaveFormat {
  uint16_t format_tag;  // 1 PCM integer, 3 IEEE float
  uint16_t channels;
  uint32_t samples_per_second;
  uint32_t bytes_per_second;
  uint16_t block_align;
  uint16_t bits_per_sample;
  uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatFloat = 3;

// Creation flags of a source voice.
inline constexpr uint32_t kVoiceNoPitch = 0x0002;  // frequency ratio fixed at 1
inline constexpr uint32_t kVoiceNoSampleRateConversion = 0x0004;
inline constexpr uint32_t kVoiceUseFilter = 0x0008;

// Buffer flags and loop count.
inline constexpr uint32_t kEndOfStream = 0x0040;
inline constexpr uint32_t kLoopInfinite = 255;

inline constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
inline constexpr float kMaxFrequencyRatio = 1024.0f;

// One queued buffer. The samples are not copied: they must stay in place
// while the buffer is queued (a synthesiser may rewrite them in place).
struct Buffer {
  uint32_t flags = 0;
  uint32_t audio_bytes = 0;
  const uint8_t* audio_data = nullptr;
  uint32_t play_begin = 0;   // first sample frame played
  uint32_t play_length = 0;  // frames; 0 to the end
  uint32_t loop_begin = 0;
  uint32_t loop_length = 0;  // frames; 0 to the end of the played region
  uint32_t loop_count = 0;   // 0 no loop, kLoopInfinite without end
  void* context = nullptr;
};

struct VoiceState {
  void* current_buffer_context = nullptr;
  uint32_t buffers_queued = 0;
  uint64_t samples_played = 0;  // frames consumed since creation, at the source rate
};

struct VoiceDetails {
  uint32_t creation_flags = 0;
  uint32_t input_channels = 0;
  uint32_t input_sample_rate = 0;
};

struct DeviceDetails {
  std::string display_name;
  uint32_t output_channels = 2;
  uint32_t output_sample_rate = 44100;
  uint32_t channel_mask = 0x3;  // speaker positions, front left and right
};

enum class FilterType : uint8_t { kLowPass, kBandPass, kHighPass, kNotch };
struct FilterParameters {
  FilterType type = FilterType::kLowPass;
  float frequency = 1.0f;  // 2 sin(pi f / rate); 1.0 lets everything through
  float one_over_q = 1.0f;
};

enum class VoiceKind : uint8_t { kMastering, kSubmix, kSource };

class Voice {
 public:
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  VoiceKind kind() const { return kind_; }
  uint32_t id() const { return id_; }  // creation number, from 1

  Result SetVolume(float volume);
  void GetVolume(float* volume) const { *volume = volume_; }
  // Gains from each of this voice's channels into each of the destination's,
  // row-major by destination channel: matrix[d * source_channels + s].
  Result SetOutputMatrix(Voice* destination, uint32_t source_channels, uint32_t destination_channels,
                         const float* matrix);
  Result GetOutputMatrix(const Voice* destination, uint32_t source_channels, uint32_t destination_channels,
                         float* matrix) const;
  Result SetFilterParameters(const FilterParameters& parameters);
  void GetFilterParameters(FilterParameters* parameters) const { *parameters = filter_; }
  // Effects run in order on the voice's input before its volume. The chain
  // takes over the effects.
  Result SetEffectChain(std::vector<std::unique_ptr<Effect>> chain);
  Result SetEffectParameters(uint32_t effect_index, const void* parameters, uint32_t bytes);
  size_t EffectCount() const { return effects_.size(); }
  void GetVoiceDetails(VoiceDetails* details) const;
  const std::vector<Voice*>& sends() const { return send_targets_; }
  // Removes the voice from the engine and frees it; the pointer is dead after.
  void DestroyVoice();

 protected:
  friend class AudioEngine;
  Voice(AudioEngine* engine, VoiceKind kind, uint32_t id, uint32_t channels, uint32_t rate, uint32_t flags);
  virtual ~Voice();

  struct Send {
    Voice* target = nullptr;
    std::vector<float> matrix;  // empty: the default mapping
    // No gain is infinite or NaN, so a silent output adds nothing.
    bool finite_gains = true;
  };
  // Applies effects, filter and volume to frames x channels interleaved
  // samples in place. Returns true when every sample comes out as 0.
  bool ProcessInput(float* samples, uint32_t frames);
  // No effect and no filter with anything left in it: processing silence
  // would give silence.
  bool IsAtRest() const;
  // Adds this voice's output (frames x channels) into every send target's
  // input; an output of zeros adds nothing through finite gains.
  void MixIntoSends(const float* samples, uint32_t frames, bool is_zero = false);
  // Sets the mix bus to frames of +0, which it mostly is already.
  void ClearInput(uint32_t frames);

  AudioEngine* engine_;
  VoiceKind kind_;
  uint32_t id_;
  uint32_t channels_;
  uint32_t rate_;
  uint32_t flags_;
  float volume_ = 1.0f;
  FilterParameters filter_;
  float filter_low_[8] = {};
  float filter_band_[8] = {};
  std::vector<Send> sends_;
  std::vector<Voice*> send_targets_;
  std::vector<std::unique_ptr<Effect>> effects_;
  std::vector<float> input_;  // mix bus of submix and mastering voices
  bool input_is_silent_ = false;  // input_ holds only +0
};

class MasteringVoice : public Voice {
 public:
  uint32_t channels() const { return channels_; }
  uint32_t sample_rate() const { return rate_; }

 private:
  friend class AudioEngine;
  using Voice::Voice;
};

class SubmixVoice : public Voice {
 private:
  friend class AudioEngine;
  using Voice::Voice;
};

class SourceVoice : public Voice {
 public:
  Result Start(uint32_t flags = 0);
  Result Stop(uint32_t flags = 0);
  Result SubmitSourceBuffer(const Buffer& buffer);
  Result FlushSourceBuffers();
  void GetState(VoiceState* state) const;
  Result SetFrequencyRatio(float ratio);
  void GetFrequencyRatio(float* ratio) const { *ratio = ratio_; }

  bool is_started() const { return started_; }
  const WaveFormat& format() const { return format_; }
  float max_frequency_ratio() const { return max_ratio_; }
  uint32_t submit_count() const { return submit_count_; }

 private:
  friend class AudioEngine;
  SourceVoice(AudioEngine* engine, uint32_t id, const WaveFormat& format, uint32_t flags, float max_ratio);

  struct Queued {
    Buffer buffer;
    double position = 0;  // frames into the buffer
    uint32_t loops_done = 0;
  };
  // Reads up to frames output frames at the given step (source frames per
  // output frame) into out (frames x channels); returns the frames produced.
  // out null: only moves through the queue as far.
  uint32_t Pull(float* out, uint32_t frames, double step);
  float Sample(const Buffer& buffer, uint32_t frame, uint32_t channel) const;

  WaveFormat format_;
  float max_ratio_;
  float ratio_ = 1.0f;
  bool started_ = false;
  std::deque<Queued> queue_;
  uint64_t samples_played_ = 0;
  double played_fraction_ = 0;
  uint32_t submit_count_ = 0;
};

// An effect in a voice's chain: processes frames x channels samples in place.
class Effect {
 public:
  virtual ~Effect() = default;
  virtual Result SetParameters(const void* parameters, uint32_t bytes) = 0;
  virtual void Process(float* samples, uint32_t frames, uint32_t channels, uint32_t sample_rate) = 0;
};

// One recorded engine call, for tests: the operation's name, the voice it was
// made on (0 for the engine) and its numeric arguments.
struct AudioCall {
  std::string operation;  // "CreateSourceVoice", "SetVolume", "SetFrequencyRatio", "Start", ...
  uint32_t voice = 0;
  std::vector<double> arguments;
};

// Where the finished mix goes; the OpenAL output is one.
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  virtual uint32_t channels() const = 0;
  virtual uint32_t sample_rate() const = 0;
  // Frames the device can take now without blocking.
  virtual uint32_t WritableFrames() = 0;
  virtual void Write(const float* interleaved, uint32_t frames) = 0;
};

class AudioEngine {
 public:
  // device null: the headless mixer, with one stereo 44.1 kHz output.
  explicit AudioEngine(std::unique_ptr<OutputDevice> device = nullptr);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  Result GetDeviceCount(uint32_t* count) const;
  Result GetDeviceDetails(uint32_t index, DeviceDetails* details) const;
  // channels and rate 0: the device's.
  Result CreateMasteringVoice(MasteringVoice** voice, uint32_t channels = 0, uint32_t rate = 0, uint32_t flags = 0,
                              uint32_t device_index = 0);
  // sends null: the mastering voice.
  Result CreateSubmixVoice(SubmixVoice** voice, uint32_t channels, uint32_t rate, uint32_t flags = 0,
                           uint32_t processing_stage = 0, const std::vector<Voice*>* sends = nullptr);
  Result CreateSourceVoice(SourceVoice** voice, const WaveFormat& format, uint32_t flags = 0,
                           float max_frequency_ratio = 2.0f, const std::vector<Voice*>* sends = nullptr);

  bool has_device() const { return device_ != nullptr; }
  MasteringVoice* mastering_voice() const { return master_; }

  // Mixes frames of output (mastering channels, interleaved) and advances
  // every started voice by that time. out null: the voices are advanced
  // exactly as far and nothing is mixed (no effect or filter runs).
  void Render(float* out, uint32_t frames);
  // Lets time pass: with a device, tops its queue up with the mix; without
  // one, moves the playing voices on by that many milliseconds, unmixed.
  void Advance(uint32_t milliseconds);

  // What tests see. Recording is on unless switched off (the module's own
  // engine does not record).
  void set_recording(bool on) { recording_ = on; }
  const std::vector<AudioCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  std::vector<AudioCall> CallsOf(const std::string& operation) const;
  std::vector<SourceVoice*> SourceVoices() const;
  std::vector<SubmixVoice*> SubmixVoices() const;
  // The next call of that operation fails with the result (tests of the
  // callers' failure paths).
  void FailNext(const std::string& operation, Result result = kFail);

 private:
  friend class Voice;
  friend class SourceVoice;
  void Record(const std::string& operation, uint32_t voice, std::vector<double> arguments);
  Result InjectedFailure(const std::string& operation);
  Result CheckSends(const std::vector<Voice*>* sends) const;
  void Attach(Voice* voice, const std::vector<Voice*>* sends);
  void Remove(Voice* voice);
  // Mixes one block of at most kBlockFrames frames.
  void MixBlock(float* out, uint32_t frames);

  std::unique_ptr<OutputDevice> device_;
  MasteringVoice* master_ = nullptr;
  std::vector<Voice*> voices_;  // creation order
  uint32_t next_id_ = 1;
  std::vector<AudioCall> calls_;
  bool recording_ = true;
  std::vector<std::pair<std::string, Result>> failures_;
  double pending_frames_ = 0;
  std::vector<float> scratch_;
  std::vector<float> device_mix_;
};

// Creates the engine the way the module starts its sound: over the OpenAL
// output when a device opens, else headless. Tests replace the factory; one
// that returns null stands for an engine that cannot be created.
using EngineFactory = std::function<std::unique_ptr<AudioEngine>()>;
std::unique_ptr<AudioEngine> XAudio2Create();
void SetEngineFactory(EngineFactory factory);  // empty restores the default

// The OpenAL output, or null when no device opens (or OpenAL is not wanted:
// environment KVZ27_AUDIO=headless). Without a device the sound libraries'
// complaints about the missing card are not passed on (unless the user set
// ALSOFT_LOGLEVEL, asking for OpenAL's log): the state below says it once.
std::unique_ptr<OutputDevice> OpenOpenAlOutput();

// What the last OpenOpenAlOutput found.
enum class OutputState { kNotTried, kPlaying, kNoDevice, kNotWanted };
OutputState LastOutputState();

}  // namespace audio
