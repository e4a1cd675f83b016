/*
 * Plays the finished mix on the default OpenAL device through one source fed from a small ring of
 * buffers. Opening the output tries the device, then a context, and records the outcome for later
 * queries; a failure at either step gives null. Once open, the caller asks how many frames fit,
 * which also reclaims played buffers, and then writes that many. Buffers move between the free
 * list and the source's queue.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/LibraryLines.h"

namespace audio {

namespace {

constexpr uint32_t kRate_hz = 44100;
constexpr uint32_t kChannels = 2;
// Four buffers of about 23 ms: enough to ride out a late low-thread pass,
// short enough that a click follows its switch at once.
constexpr int kBufferCount = 4;
constexpr uint32_t kBufferFrames = 1024;

// Atomic, so the outcome can be read from a thread other than the one that opens the output.
std::atomic<OutputState> g_output_state{OutputState::kNotTried};

// One streaming source that plays the finished mix.
class OpenAlOutput : public OutputDevice {
 public:
  // The context must already be current, as the al calls act on the current one. From here on the
  // object owns both device and context.
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alGenSources(1, &source_);
    alGenBuffers(kBufferCount, buffers_);
    for (ALuint buffer : buffers_) free_.push_back(buffer);
  }
  // The order matters: stopping and detaching releases the queued buffers, which cannot be deleted
  // while attached, and the context must go before its device can close.
  ~OpenAlOutput() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBufferCount, buffers_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // Reading the error also clears it, so only the first call after a failure reports it.
  bool ok() const { return alGetError() == AL_NO_ERROR; }
  uint32_t channels() const override { return kChannels; }
  uint32_t sample_rate() const override { return kRate_hz; }

  uint32_t WritableFrames() override {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      free_.push_back(buffer);
    }
    // Always whole buffers: three free ones give 3072 frames.
    return static_cast<uint32_t>(free_.size()) * kBufferFrames;
  }

  void Write(const float* interleaved, uint32_t frames) override {
    std::vector<int16_t> pcm(kBufferFrames * kChannels);
    uint32_t done = 0;
    // Only full buffers are queued: of 2500 frames, 2048 are played and the other 452 are not kept
    // for the next call.
    while (done + kBufferFrames <= frames && !free_.empty()) {
      for (uint32_t i = 0; i < kBufferFrames * kChannels; ++i) {
        // Without the clamp, a mix louder than full scale would not fit in 16 bits.
        const float v = std::clamp(interleaved[done * kChannels + i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(v * 32767.0f);
      }
      const ALuint buffer = free_.back();
      free_.pop_back();
      // OpenAL copies the samples, so pcm can be refilled for the next buffer.
      alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                   kRate_hz);
      alSourceQueueBuffers(source_, 1, &buffer);
      done += kBufferFrames;
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A source that ran dry stops; it starts again with the new buffers.
    if (state != AL_PLAYING) alSourcePlay(source_);
  }

 private:
  ALCdevice* device_;
  ALCcontext* context_;
  ALuint source_ = 0;
  ALuint buffers_[kBufferCount] = {};
  std::vector<ALuint> free_;
};

}  // namespace

std::unique_ptr<OutputDevice> OpenOpenAlOutput() {
  const char* wanted = std::getenv("KVZ27_AUDIO");
  if (wanted && std::strcmp(wanted, "headless") == 0) {
    g_output_state = OutputState::kNotWanted;
    return nullptr;
  }
  ALCdevice* device = nullptr;
  const std::string said = WithLibraryLinesCaught([&device] { device = alcOpenDevice(nullptr); });
  // With a device, or a log level asked for, the libraries' lines go on too.
  if (device || std::getenv("ALSOFT_LOGLEVEL")) {
    std::fwrite(said.data(), 1, said.size(), stderr);
    std::fflush(stderr);
  }
  if (!device) {
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // No output object owns the device and context yet, so both are released by hand here.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  // Drops any earlier error, so that ok() speaks only for the constructor's calls.
  alGetError();
  auto output = std::make_unique<OpenAlOutput>(device, context);
  // On failure the output's destructor closes the context and device.
  if (!output->ok()) {
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  g_output_state = OutputState::kPlaying;
  return output;
}

OutputState LastOutputState() { return g_output_state; }

}  // namespace audio
