/*
 * Mixes queued audio buffers through a graph of voices into one mastering voice, and either writes
 * the result to an output device or only moves time on. Advance decides how many frames are due,
 * Render cuts them into blocks, and MixBlock pulls each started source, runs its effects, filter
 * and volume, and adds it to the input buses of its send targets. Submixes follow, then the
 * master. The engine owns the voices in voices_, whose creation order also sets the mixing order.
 * A master has to exist before other voices can be made. Calls are recorded, and some can be made
 * to fail on request.
 */
#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace audio {

namespace {

// The most frames MixBlock gets at once; a request for 600 is mixed as 256, 256 and 88.
constexpr uint32_t kBlockFrames = 256;
// Matches the bound of the channel loop in the filter of ProcessInput, so a voice accepted here
// has each of its channels filtered.
constexpr uint32_t kMaxChannels = 8;
constexpr uint32_t kMinRate_hz = 1000;
constexpr uint32_t kMaxRate_hz = 200000;

uint32_t BytesPerSample(const WaveFormat& format) { return format.bits_per_sample / 8u; }

bool IsPlayableFormat(const WaveFormat& format) {
  if (format.channels == 0 || format.channels > kMaxChannels) return false;
  if (format.samples_per_second < kMinRate_hz || format.samples_per_second > kMaxRate_hz) return false;
  const bool pcm = format.format_tag == kFormatPcm &&
                   (format.bits_per_sample == 8 || format.bits_per_sample == 16 || format.bits_per_sample == 24 ||
                    format.bits_per_sample == 32);
  const bool flt = format.format_tag == kFormatFloat && format.bits_per_sample == 32;
  if (!pcm && !flt) return false;
  // Pull and Sample find frames by block_align, so it has to agree with the sample size: 16-bit
  // stereo needs exactly 4.
  return format.block_align == format.channels * BytesPerSample(format);
}

// Gain from source channel s into destination channel d when no matrix was
// set: mono goes to every output channel, otherwise channel to channel.
float DefaultGain(uint32_t source_channels, uint32_t s, uint32_t d) {
  if (source_channels == 1) return 1.0f;
  // Without a matrix, a stereo voice feeding a mono bus adds only its channel 0, and a stereo
  // voice feeding a wider bus leaves the further channels alone.
  return s == d ? 1.0f : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- Voice

Voice::Voice(AudioEngine* engine, VoiceKind kind, uint32_t id, uint32_t channels, uint32_t rate, uint32_t flags)
    : engine_(engine), kind_(kind), id_(id), channels_(channels), rate_(rate), flags_(flags) {}

Voice::~Voice() = default;

Result Voice::SetVolume(float volume) {
  // Recorded before the check, so the call list also holds refused calls; the other setters do the
  // same.
  engine_->Record("SetVolume", id_, {volume});
  if (!std::isfinite(volume)) return kInvalidArg;
  volume_ = volume;
  return kOk;
}

// A null destination means the first send. The gains are laid out by destination channel, with
// gain d * source_channels + s going from source s to destination d.
Result Voice::SetOutputMatrix(Voice* destination, uint32_t source_channels, uint32_t destination_channels,
                              const float* matrix) {
  std::vector<double> args{double(destination ? destination->id() : 0), double(source_channels),
                           double(destination_channels)};
  Send* found = nullptr;
  for (Send& send : sends_)
    if (!destination || send.target == destination) {
      found = &send;
      break;
    }
  // The matrix is read only once its size is known to be the send's.
  const bool valid = matrix && found && source_channels == channels_ && destination_channels == found->target->channels_;
  if (valid)
    for (uint32_t i = 0; i < source_channels * destination_channels; ++i) args.push_back(matrix[i]);
  engine_->Record("SetOutputMatrix", id_, std::move(args));
  if (!valid) return kInvalidArg;
  found->matrix.assign(matrix, matrix + source_channels * destination_channels);
  // Remembered so that MixIntoSends can skip silent blocks: zero times an infinite or NaN gain is
  // NaN, so such a send has to be mixed even when its input is silent.
  found->finite_gains =
      std::all_of(found->matrix.begin(), found->matrix.end(), [](float gain) { return std::isfinite(gain); });
  return kOk;
}

Result Voice::GetOutputMatrix(const Voice* destination, uint32_t source_channels, uint32_t destination_channels,
                              float* matrix) const {
  for (const Send& send : sends_) {
    if (destination && send.target != destination) continue;
    if (source_channels != channels_ || destination_channels != send.target->channels_) return kInvalidArg;
    // A send without a matrix reports the gains the mixer would use, so stereo to stereo reads
    // back as 1, 0, 0, 1.
    for (uint32_t d = 0; d < destination_channels; ++d)
      for (uint32_t s = 0; s < source_channels; ++s)
        matrix[d * source_channels + s] =
            send.matrix.empty() ? DefaultGain(source_channels, s, d) : send.matrix[d * source_channels + s];
    return kOk;
  }
  return kInvalidArg;
}

Result Voice::SetFilterParameters(const FilterParameters& parameters) {
  engine_->Record("SetFilterParameters", id_,
                  {double(static_cast<int>(parameters.type)), parameters.frequency, parameters.one_over_q});
  if (!(flags_ & kVoiceUseFilter)) return kInvalidCall;
  // The ranges are tested in the positive and then negated, so a NaN fails them too.
  if (!(parameters.frequency >= 0 && parameters.frequency <= 1) ||
      !(parameters.one_over_q > 0 && parameters.one_over_q <= 1.5f))
    return kInvalidArg;
  filter_ = parameters;
  return kOk;
}

Result Voice::SetEffectChain(std::vector<std::unique_ptr<Effect>> chain) {
  engine_->Record("SetEffectChain", id_, {double(chain.size())});
  // The voice takes ownership, and the effects of the previous chain are destroyed with their
  // state.
  effects_ = std::move(chain);
  return kOk;
}

Result Voice::SetEffectParameters(uint32_t effect_index, const void* parameters, uint32_t bytes) {
  engine_->Record("SetEffectParameters", id_, {double(effect_index), double(bytes)});
  if (effect_index >= effects_.size()) return kInvalidArg;
  return effects_[effect_index]->SetParameters(parameters, bytes);
}

void Voice::GetVoiceDetails(VoiceDetails* details) const {
  details->creation_flags = flags_;
  details->input_channels = channels_;
  details->input_sample_rate = rate_;
}

void Voice::DestroyVoice() {
  engine_->Record("DestroyVoice", id_, {});
  // Remove deletes this voice, so no member may be touched after the call.
  engine_->Remove(this);
}

// Tells whether silent input is sure to give silent output, which lets MixBlock leave a submix
// out. Effects may still be sounding from earlier input, so a voice with a chain does not count as
// at rest.
bool Voice::IsAtRest() const {
  if (!effects_.empty()) return false;
  if (!(flags_ & kVoiceUseFilter) || filter_.frequency >= 1.0f) return true;
  // A filter whose state is all +0 gives +0 for +0 and stays so.
  const auto is_plus_zero = [](float x) { return x == 0.0f && !std::signbit(x); };
  return std::all_of(std::begin(filter_low_), std::end(filter_low_), is_plus_zero) &&
         std::all_of(std::begin(filter_band_), std::end(filter_band_), is_plus_zero);
}

// Works in place in the order effects, filter, volume. It returns true only for a voice at volume
// 0 whose samples all came out as zero; a silent block at any other volume returns false and is
// mixed as usual.
bool Voice::ProcessInput(float* samples, uint32_t frames) {
  for (auto& effect : effects_) effect->Process(samples, frames, channels_, rate_);
  // A state-variable filter per channel, in the coefficient form the
  // filter parameters are given in.
  if ((flags_ & kVoiceUseFilter) && filter_.frequency < 1.0f) {
    const float f = filter_.frequency;
    const float q = filter_.one_over_q;
    for (uint32_t i = 0; i < frames; ++i) {
      for (uint32_t c = 0; c < channels_ && c < 8; ++c) {
        float& x = samples[i * channels_ + c];
        // low uses the band value of the previous sample. With f 0.5, q 1, a cleared state and two
        // inputs of 1, the first gives low 0, high 1, band 0.5, and the second gives low 0.25,
        // high 0.25, band 0.625.
        const float low = filter_low_[c] + f * filter_band_[c];
        const float high = x - low - q * filter_band_[c];
        const float band = f * high + filter_band_[c];
        // The state is kept whatever the filter type, so a change of type carries on from the same
        // state.
        filter_low_[c] = low;
        filter_band_[c] = band;
        switch (filter_.type) {
          case FilterType::kLowPass: x = low; break;
          case FilterType::kBandPass: x = band; break;
          case FilterType::kHighPass: x = high; break;
          case FilterType::kNotch: x = low + high; break;
        }
      }
    }
  }
  if (volume_ != 1.0f)
    for (uint32_t i = 0; i < frames * channels_; ++i) samples[i] *= volume_;
  if (volume_ != 0.0f) return false;
  // A muted voice: only a sample that was not finite leaves something.
  return std::all_of(samples, samples + frames * channels_, [](float x) { return x == 0.0f; });
}

void Voice::ClearInput(uint32_t frames) {
  const size_t size = size_t{frames} * channels_;
  // A bus still silent from the last block is not refilled unless its size changed, as it does for
  // a shorter final block. This relies on each writer of input_ clearing input_is_silent_.
  if (!input_is_silent_ || input_.size() != size) input_.assign(size, 0.0f);
  input_is_silent_ = true;
}

// Adds to the targets' buses and does not overwrite them, so ClearInput must have sized them for
// the same frame count in this block.
void Voice::MixIntoSends(const float* samples, uint32_t frames, bool is_zero) {
  for (const Send& send : sends_) {
    // Zeros times a finite gain, added to a bus that never holds -0, leave it
    // as it was.
    if (is_zero && send.finite_gains) continue;
    Voice* target = send.target;
    const uint32_t dc = target->channels_;
    target->input_is_silent_ = false;
    float* in = target->input_.data();
    for (uint32_t d = 0; d < dc; ++d) {
      for (uint32_t s = 0; s < channels_; ++s) {
        const float gain = send.matrix.empty() ? DefaultGain(channels_, s, d) : send.matrix[d * channels_ + s];
        // An absent path costs nothing this way; a NaN gain does not equal 0 and is still mixed.
        if (gain == 0.0f) continue;
        for (uint32_t i = 0; i < frames; ++i) in[i * dc + d] += gain * samples[i * channels_ + s];
      }
    }
  }
}

// ---------------------------------------------------------------- SourceVoice

SourceVoice::SourceVoice(AudioEngine* engine, uint32_t id, const WaveFormat& format, uint32_t flags, float max_ratio)
    : Voice(engine, VoiceKind::kSource, id, format.channels, format.samples_per_second, flags),
      format_(format),
      max_ratio_(max_ratio) {}

Result SourceVoice::Start(uint32_t flags) {
  engine_->Record("Start", id_, {double(flags)});
  started_ = true;
  return kOk;
}

Result SourceVoice::Stop(uint32_t flags) {
  engine_->Record("Stop", id_, {double(flags)});
  // The queue and the position in it are kept, so a later Start goes on where the voice stopped.
  started_ = false;
  return kOk;
}

Result SourceVoice::SubmitSourceBuffer(const Buffer& buffer) {
  engine_->Record("SubmitSourceBuffer", id_,
                  {double(buffer.audio_bytes), double(buffer.loop_count), double(buffer.flags), double(buffer.play_begin)});
  // A failure asked for by FailNext comes before the checks, so it is used up even by a buffer
  // that would have been refused.
  if (Result injected = engine_->InjectedFailure("SubmitSourceBuffer"); injected != kOk) return injected;
  // Only whole frames are taken: with 4-byte frames, 10 bytes are refused.
  if (!buffer.audio_data || buffer.audio_bytes == 0 || buffer.audio_bytes % format_.block_align != 0)
    return kInvalidArg;
  const uint32_t total = buffer.audio_bytes / format_.block_align;
  if (buffer.play_begin >= total) return kInvalidArg;
  if (buffer.play_length != 0 && buffer.play_begin + buffer.play_length > total) return kInvalidArg;
  if (buffer.loop_count > kLoopInfinite) return kInvalidArg;
  ++submit_count_;
  Queued queued;
  // Only the description is copied. Sample reads through audio_data while the buffer plays, so the
  // caller has to keep the audio alive until the buffer has left the queue.
  queued.buffer = buffer;
  queued.position = buffer.play_begin;
  queue_.push_back(queued);
  return kOk;
}

Result SourceVoice::FlushSourceBuffers() {
  engine_->Record("FlushSourceBuffers", id_, {});
  // The buffer being played stays while the voice runs, as it does on the
  // platform; once stopped, every buffer goes.
  if (started_ && !queue_.empty())
    queue_.erase(queue_.begin() + 1, queue_.end());
  else
    queue_.clear();
  return kOk;
}

void SourceVoice::GetState(VoiceState* state) const {
  state->current_buffer_context = queue_.empty() ? nullptr : queue_.front().buffer.context;
  state->buffers_queued = static_cast<uint32_t>(queue_.size());
  // Runs on across buffers; stopping or flushing does not set it back.
  state->samples_played = samples_played_;
}

Result SourceVoice::SetFrequencyRatio(float ratio) {
  engine_->Record("SetFrequencyRatio", id_, {ratio});
  if (flags_ & kVoiceNoPitch) return kInvalidCall;
  if (!std::isfinite(ratio)) return kInvalidArg;
  // A finite ratio outside the range is limited, not refused: 5 on a voice made with a maximum of
  // 2 plays at 2. MixBlock works out its step from this for each block.
  ratio_ = std::clamp(ratio, kMinFrequencyRatio, max_ratio_);
  return kOk;
}

float SourceVoice::Sample(const Buffer& buffer, uint32_t frame, uint32_t channel) const {
  const uint8_t* p = buffer.audio_data + size_t{frame} * format_.block_align + channel * BytesPerSample(format_);
  switch (format_.bits_per_sample) {
    // 8-bit samples are unsigned around 128, so 0 becomes -1 and 128 becomes 0.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word and are shifted back down so that the sign
      // spreads: FF FF FF becomes -1, not 16777215.
      const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default: {
      if (format_.format_tag == kFormatFloat) {
        float f;
        std::memcpy(&f, p, 4);
        // A NaN or infinite sample is taken as silence, because it would otherwise stay in the
        // filter state and spoil what follows.
        return std::isfinite(f) ? f : 0.0f;
      }
      int32_t v;
      std::memcpy(&v, p, 4);
      return float(v) / 2147483648.0f;
    }
  }
}

// Resamples the queue into out, moving step source frames for each output frame, and returns how
// many frames it made. Fewer than asked means the queue ran dry. A null out moves positions, loops
// and counters on without reading audio.
uint32_t SourceVoice::Pull(float* out, uint32_t frames, double step) {
  uint32_t produced = 0;
  while (produced < frames && !queue_.empty()) {
    Queued& q = queue_.front();
    const Buffer& b = q.buffer;
    const uint32_t total = b.audio_bytes / format_.block_align;
    const uint32_t play_end = b.play_length ? b.play_begin + b.play_length : total;
    // loop_count counts repeats: with 2, the loop stretch is heard three times, and after that
    // playing goes on to play_end.
    const bool looping = b.loop_count != 0 && (b.loop_count == kLoopInfinite || q.loops_done < b.loop_count);
    // Limited so that a loop start beyond the played part still names a real frame;
    // SubmitSourceBuffer makes sure play_end is at least 1.
    const uint32_t loop_begin = std::min(b.loop_begin, play_end - 1);
    const uint32_t loop_end = b.loop_length ? std::min(loop_begin + b.loop_length, play_end) : play_end;
    const uint32_t end = looping ? loop_end : play_end;
    if (q.position >= end) {
      if (looping) {
        // The overshoot is carried into the next round to keep the pitch steady: in a loop from
        // 100 to 200, position 200.5 becomes 100.5.
        q.position = loop_begin + (q.position - end);
        // A step longer than the loop can land past its end again: in a loop from 10 to 12,
        // position 14.5 gives 12.5, so it restarts at 10.
        if (q.position >= end) q.position = loop_begin;
        if (b.loop_count != kLoopInfinite) ++q.loops_done;
        continue;
      }
      // This ends the life of q and b. The next buffer begins at its own play_begin, without the
      // overshoot of this one.
      queue_.pop_front();
      continue;
    }
    // The frames left before the end of this stretch: frame i sits at
    // start + i * step, the same product whether or not samples are read, so
    // time passed without a listener leaves every voice where mixing would.
    const double start = q.position;
    const uint32_t wanted = frames - produced;
    const double estimate = std::ceil((end - start) / step);
    // From 0.5 to an end of 4 in steps of 1.5 the estimate is 3, for positions 0.5, 2 and 3.5. It
    // is compared as a double before the cast, since a tiny step can make it too large for 32
    // bits. The loops below correct a rounding error of the division.
    uint32_t count = estimate < double(wanted) ? static_cast<uint32_t>(std::max(estimate, 1.0)) : wanted;
    while (count > 1 && start + (count - 1) * step >= end) --count;
    while (count < wanted && start + count * step < end) ++count;
    if (out) {
      for (uint32_t i = 0; i < count; ++i) {
        const double position = start + i * step;
        const auto frame = static_cast<uint32_t>(position);
        const double frac = position - frame;
        // The next frame for interpolation: the loop start when looping on.
        const uint32_t next = frame + 1 < end ? frame + 1 : (looping ? loop_begin : frame);
        float* o = out + size_t{produced + i} * channels_;
        for (uint32_t c = 0; c < channels_; ++c) {
          const float a = Sample(b, frame, c);
          const float n = Sample(b, next, c);
          o[c] = a + static_cast<float>(frac) * (n - a);
        }
      }
    }
    q.position = start + count * step;
    produced += count;
  }
  // Played samples count at the source rate, whole frames only.
  played_fraction_ += produced * step;
  // The rest is carried to the next call: 3 frames at step 0.5 make 1.5, so 1 is counted and 0.5
  // is kept.
  const auto whole = static_cast<uint64_t>(played_fraction_);
  samples_played_ += whole;
  played_fraction_ -= static_cast<double>(whole);
  return produced;
}

// ---------------------------------------------------------------- AudioEngine

AudioEngine::AudioEngine(std::unique_ptr<OutputDevice> device) : device_(std::move(device)) {}

AudioEngine::~AudioEngine() {
  // Deleted directly and not through DestroyVoice, which would erase from voices_ during this
  // loop. Voice pointers still held by callers end here.
  for (Voice* voice : voices_) delete voice;
  voices_.clear();
}

void AudioEngine::Record(const std::string& operation, uint32_t voice, std::vector<double> arguments) {
  if (!recording_) return;
  // Tests look at what was called; a long run keeps only the recent calls.
  if (calls_.size() >= 100000) calls_.erase(calls_.begin(), calls_.begin() + 50000);
  calls_.push_back(AudioCall{operation, voice, std::move(arguments)});
}

// Uses up the oldest matching entry, so two FailNext calls for one operation fail its next two
// calls in the order given.
Result AudioEngine::InjectedFailure(const std::string& operation) {
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->first == operation) {
      const Result result = it->second;
      failures_.erase(it);
      return result;
    }
  }
  return kOk;
}

void AudioEngine::FailNext(const std::string& operation, Result result) { failures_.emplace_back(operation, result); }

std::vector<AudioCall> AudioEngine::CallsOf(const std::string& operation) const {
  std::vector<AudioCall> found;
  for (const AudioCall& call : calls_)
    if (call.operation == operation) found.push_back(call);
  return found;
}

std::vector<SourceVoice*> AudioEngine::SourceVoices() const {
  std::vector<SourceVoice*> found;
  for (Voice* voice : voices_)
    if (voice->kind() == VoiceKind::kSource) found.push_back(static_cast<SourceVoice*>(voice));
  return found;
}

std::vector<SubmixVoice*> AudioEngine::SubmixVoices() const {
  std::vector<SubmixVoice*> found;
  for (Voice* voice : voices_)
    if (voice->kind() == VoiceKind::kSubmix) found.push_back(static_cast<SubmixVoice*>(voice));
  return found;
}

Result AudioEngine::GetDeviceCount(uint32_t* count) const {
  *count = 1;
  return kOk;
}

Result AudioEngine::GetDeviceDetails(uint32_t index, DeviceDetails* details) const {
  if (index != 0) return kInvalidArg;
  *details = DeviceDetails{};
  details->display_name = device_ ? "OpenAL output" : "headless mixer";
  if (device_) {
    details->output_channels = device_->channels();
    details->output_sample_rate = device_->sample_rate();
  }
  return kOk;
}

Result AudioEngine::CreateMasteringVoice(MasteringVoice** voice, uint32_t channels, uint32_t rate, uint32_t flags,
                                         uint32_t device_index) {
  Record("CreateMasteringVoice", 0, {double(channels), double(rate), double(flags), double(device_index)});
  *voice = nullptr;
  if (Result injected = InjectedFailure("CreateMasteringVoice"); injected != kOk) return injected;
  if (device_index != 0) return kDeviceInvalidated;
  // One master at a time; once it is destroyed, Remove clears master_ and another can be made.
  if (master_) return kInvalidCall;
  DeviceDetails device;
  GetDeviceDetails(0, &device);
  // With a device the mix is made in its format, so no conversion is needed
  // on the way out.
  if (device_ || channels == 0) channels = device.output_channels;
  if (device_ || rate == 0) rate = device.output_sample_rate;
  // Checked after the device's values were put in, so an output format outside the limits is
  // refused too.
  if (channels == 0 || channels > kMaxChannels || rate < kMinRate_hz || rate > kMaxRate_hz) return kInvalidArg;
  master_ = new MasteringVoice(this, VoiceKind::kMastering, next_id_++, channels, rate, flags);
  voices_.push_back(master_);
  *voice = master_;
  return kOk;
}

// A target has to be a submix or master already in voices_. A voice can therefore feed only voices
// made before it, and MixBlock relies on this when it walks the submixes backwards.
Result AudioEngine::CheckSends(const std::vector<Voice*>* sends) const {
  if (!master_) return kInvalidCall;
  if (!sends) return kOk;
  for (Voice* target : *sends) {
    if (!target || target->kind() == VoiceKind::kSource) return kInvalidArg;
    if (std::find(voices_.begin(), voices_.end(), target) == voices_.end()) return kInvalidArg;
  }
  return kOk;
}

// A null list sends the voice to the master, while an empty list leaves it with no sends, so it
// plays without being heard. send_targets_ mirrors sends_, and Remove has to trim both.
void AudioEngine::Attach(Voice* voice, const std::vector<Voice*>* sends) {
  if (sends) {
    for (Voice* target : *sends) voice->sends_.push_back(Voice::Send{target, {}});
  } else {
    voice->sends_.push_back(Voice::Send{master_, {}});
  }
  for (const Voice::Send& send : voice->sends_) voice->send_targets_.push_back(send.target);
  voices_.push_back(voice);
}

Result AudioEngine::CreateSubmixVoice(SubmixVoice** voice, uint32_t channels, uint32_t rate, uint32_t flags,
                                      uint32_t processing_stage, const std::vector<Voice*>* sends) {
  // The processing stage is only recorded; the order of mixing comes from the order of creation.
  Record("CreateSubmixVoice", 0, {double(channels), double(rate), double(flags), double(processing_stage)});
  *voice = nullptr;
  if (Result injected = InjectedFailure("CreateSubmixVoice"); injected != kOk) return injected;
  if (Result r = CheckSends(sends); r != kOk) return r;
  if (channels == 0 || channels > kMaxChannels || rate < kMinRate_hz || rate > kMaxRate_hz) return kInvalidArg;
  auto* submix = new SubmixVoice(this, VoiceKind::kSubmix, next_id_++, channels, rate, flags);
  Attach(submix, sends);
  *voice = submix;
  return kOk;
}

Result AudioEngine::CreateSourceVoice(SourceVoice** voice, const WaveFormat& format, uint32_t flags,
                                      float max_frequency_ratio, const std::vector<Voice*>* sends) {
  Record("CreateSourceVoice", 0,
         {double(format.format_tag), double(format.channels), double(format.samples_per_second),
          double(format.bits_per_sample), double(flags), max_frequency_ratio});
  *voice = nullptr;
  if (Result injected = InjectedFailure("CreateSourceVoice"); injected != kOk) return injected;
  if (Result r = CheckSends(sends); r != kOk) return r;
  if (!IsPlayableFormat(format)) return kInvalidArg;
  // A NaN fails this form of the test too, which matters because the value becomes the upper limit
  // in SetFrequencyRatio.
  if (!(max_frequency_ratio >= kMinFrequencyRatio && max_frequency_ratio <= kMaxFrequencyRatio)) return kInvalidArg;
  auto* source = new SourceVoice(this, next_id_++, format, flags, max_frequency_ratio);
  Attach(source, sends);
  *voice = source;
  return kOk;
}

// Unlinks the voice everywhere before deleting it, so no send is left pointing at freed memory.
// Voices that fed it lose that send and get no other in its place, even when a new master is made
// later.
void AudioEngine::Remove(Voice* voice) {
  if (voice == master_) master_ = nullptr;
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
  // A destroyed voice can no longer be a send target.
  for (Voice* other : voices_) {
    auto& sends = other->sends_;
    sends.erase(std::remove_if(sends.begin(), sends.end(), [voice](const Voice::Send& s) { return s.target == voice; }),
                sends.end());
    auto& targets = other->send_targets_;
    targets.erase(std::remove(targets.begin(), targets.end(), voice), targets.end());
  }
  delete voice;
}

void AudioEngine::MixBlock(float* out, uint32_t frames) {
  const uint32_t out_channels = master_ ? master_->channels_ : 2;
  // Without a master the output is silence for two channels, and the sources do not move on in
  // their buffers.
  if (!master_) {
    if (out) std::fill(out, out + size_t{frames} * out_channels, 0.0f);
    return;
  }
  const double out_rate = master_->rate_;
  if (!out) {
    // Nobody listens: the voices move on in time and nothing is mixed.
    for (Voice* voice : voices_) {
      if (voice->kind() != VoiceKind::kSource) continue;
      auto* source = static_cast<SourceVoice*>(voice);
      // The same test and step as in the mixing pass below, so a source ends at the same position
      // either way. Effects and filters are not run here, and their state stays as it was.
      if (!source->started_ || source->queue_.empty()) continue;
      source->Pull(nullptr, frames, double(source->ratio_) * source->rate_ / out_rate);
    }
    return;
  }
  // All buses are cleared before the first source is mixed, since a source may add to any of them.
  for (Voice* voice : voices_)
    if (voice->kind() != VoiceKind::kSource) voice->ClearInput(frames);

  std::vector<float>& buffer = scratch_;
  // Sources first, then submixes from the last created back, so a submix
  // that feeds another made before it has its input complete in time.
  for (Voice* voice : voices_) {
    if (voice->kind() != VoiceKind::kSource) continue;
    auto* source = static_cast<SourceVoice*>(voice);
    if (!source->started_ || source->queue_.empty()) continue;
    // Zeroed first because Pull may stop short when the queue runs out, and the rest of the block
    // has to be silence.
    buffer.assign(size_t{frames} * source->channels_, 0.0f);
    // A 22050 Hz source at ratio 1 into a 44100 Hz master gives 0.5, so each source frame lasts
    // two output frames.
    const double step = double(source->ratio_) * source->rate_ / out_rate;
    const uint32_t produced = source->Pull(buffer.data(), frames, step);
    if (produced == 0) continue;
    // Run over the whole block even when fewer frames were produced, so effects and filter also
    // work through the silence after the end.
    const bool is_zero = source->ProcessInput(buffer.data(), frames);
    source->MixIntoSends(buffer.data(), frames, is_zero);
  }
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it) {
    Voice* voice = *it;
    if (voice->kind() != VoiceKind::kSubmix) continue;
    // Nothing reached a submix at rest: its output is silence, and its bus
    // stays as ClearInput left it.
    const bool adds_nothing =
        std::all_of(voice->sends_.begin(), voice->sends_.end(), [](const Voice::Send& send) { return send.finite_gains; });
    if (voice->input_is_silent_ && voice->IsAtRest() && adds_nothing) continue;
    // ProcessInput writes into the bus itself, so even a bus that got no input may now hold sound
    // and must be cleared for the next block.
    voice->input_is_silent_ = false;
    const bool is_zero = voice->ProcessInput(voice->input_.data(), frames);
    voice->MixIntoSends(voice->input_.data(), frames, is_zero);
  }
  // The master's output is the mix itself, signs of zeros included.
  master_->input_is_silent_ = false;
  // Applies the master's own effects, filter and volume. The result is not needed, because the
  // master's bus is copied out and not sent on.
  master_->ProcessInput(master_->input_.data(), frames);
  if (out) std::copy(master_->input_.begin(), master_->input_.end(), out);
}

void AudioEngine::Render(float* out, uint32_t frames) {
  const uint32_t channels = master_ ? master_->channels_ : 2;
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t n = std::min(kBlockFrames, frames - done);
    // out moves on by whole interleaved frames; a null out stays null for each block.
    MixBlock(out ? out + size_t{done} * channels : nullptr, n);
    done += n;
  }
}

// With a device, milliseconds is not used. Without one, it is the only clock, and the voices move
// on unheard.
void AudioEngine::Advance(uint32_t milliseconds) {
  if (device_) {
    // The device's own clock paces the mix: top up what it has played.
    const uint32_t frames = device_->WritableFrames();
    // The device has no room, so the voices stay where they are until it has played some more.
    if (frames == 0) return;
    std::vector<float>& mix = device_mix_;
    mix.assign(size_t{frames} * device_->channels(), 0.0f);
    Render(mix.data(), frames);
    device_->Write(mix.data(), frames);
    return;
  }
  if (!master_) return;
  // The fraction of a frame is kept so that short ticks do not lose time: at 44100 Hz, 15 ms is
  // 661.5 frames, giving 661 now and 662 on the next tick.
  pending_frames_ += double(milliseconds) * master_->rate_ / 1000.0;
  const auto frames = static_cast<uint32_t>(pending_frames_);
  pending_frames_ -= frames;
  Render(nullptr, frames);
}

// ---------------------------------------------------------------- factory

namespace {
EngineFactory& Factory() {
  // A local static is built on first use, so a factory can be set even while other static objects
  // are still being constructed.
  static EngineFactory factory;
  return factory;
}
}  // namespace

// Replaces the factory for later calls; an empty one brings back the OpenAL engine.
void SetEngineFactory(EngineFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<AudioEngine> XAudio2Create() {
  // An engine from the factory is returned as it comes, with its recording setting untouched; only
  // the engine built below has recording switched off.
  if (Factory()) return Factory()();
  auto engine = std::make_unique<AudioEngine>(OpenOpenAlOutput());
  engine->set_recording(false);
  return engine;
}

}  // namespace audio
