#include <AL/al.h>
#include <AL/alc.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace audio {

namespace {

constexpr uint32_t kRate_hz = 44100;
constexpr uint32_t kChannels = 2;
// Four buffers of about 23 ms: enough to ride out a late low-thread pass,
// short enough that a click follows its switch at once.
constexpr int kBufferCount = 4;
constexpr uint32_t kBufferFrames = 1024;

std::atomic<OutputState> g_output_state{OutputState::kNotTried};

// Runs open with the process's standard error going to a temporary file and
// returns what was written there meanwhile: the ALSA library and OpenAL
// print a dozen lines when they find no card, and the caller decides
// whether anyone needs them.
template <class Open>
std::string WithStandardErrorCaught(Open open) {
  std::fflush(stderr);
  std::FILE* caught = std::tmpfile();
  const int saved = caught ? ::dup(STDERR_FILENO) : -1;
  if (saved < 0 || ::dup2(::fileno(caught), STDERR_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    if (caught) std::fclose(caught);
    open();
    return {};
  }
  open();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(caught);
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, caught)) > 0;) text.append(chunk, n);
  std::fclose(caught);
  return text;
}

// Writes the caught text back to standard error, less the sound libraries'
// own lines when drop_library_lines is set: any other thread's lines of the
// moment go on as they were written.
void PassOn(const std::string& text, bool drop_library_lines) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + at, end - at);
    const bool is_library_line = line.starts_with("ALSA lib ") || line.starts_with("AL lib: ");
    if (!(drop_library_lines && is_library_line)) std::fwrite(line.data(), 1, line.size(), stderr);
    at = end;
  }
  std::fflush(stderr);
}

// One streaming source that plays the finished mix.
class OpenAlOutput : public OutputDevice {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alGenSources(1, &source_);
    alGenBuffers(kBufferCount, buffers_);
    for (ALuint buffer : buffers_) free_.push_back(buffer);
  }
  ~OpenAlOutput() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBufferCount, buffers_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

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
    return static_cast<uint32_t>(free_.size()) * kBufferFrames;
  }

  void Write(const float* interleaved, uint32_t frames) override {
    std::vector<int16_t> pcm(kBufferFrames * kChannels);
    uint32_t done = 0;
    while (done + kBufferFrames <= frames && !free_.empty()) {
      for (uint32_t i = 0; i < kBufferFrames * kChannels; ++i) {
        const float v = std::clamp(interleaved[done * kChannels + i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(v * 32767.0f);
      }
      const ALuint buffer = free_.back();
      free_.pop_back();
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
  const std::string said = WithStandardErrorCaught([&device] { device = alcOpenDevice(nullptr); });
  // With a device everything said goes on as it would have.
  PassOn(said, !device && !std::getenv("ALSOFT_LOGLEVEL"));
  if (!device) {
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  alGetError();
  auto output = std::make_unique<OpenAlOutput>(device, context);
  if (!output->ok()) {
    g_output_state = OutputState::kNoDevice;
    return nullptr;
  }
  g_output_state = OutputState::kPlaying;
  return output;
}

OutputState LastOutputState() { return g_output_state; }

}  // namespace audio
