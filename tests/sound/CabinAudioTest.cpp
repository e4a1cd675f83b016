// Chimes, streamed announcements and music on the sound system's own
// voices, in a headless mixer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "tests/sound/SoundTestBed.h"
#include "tools/SoundBankWriter.h"

namespace {

// Drives chimes, streamed announcements and music through the sound system in a headless mixer and
// checks them step by step. A test writes recordings below the temporary aircraft folder, loads
// the system with InitWithSounds, puts a file name and an operation into the shared input block,
// then advances time with RunCabinStep. Results are read back from the same inputs, from the
// voices and channel states in cabin_audio_, and from the log. Timing is counted in cabin steps of
// 32 passes: a request is acted on at the first step, cleared at the third and fed with audio at
// the fifth.
class CabinAudioTest : public SoundTestBed {
 protected:
  void InitWithSounds(bool music = true, bool announcements = true) {
    std::string error;
    ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
    if (music) AddSoundSetting("entertainment_music_enabled", "1");
    if (announcements) {
      AddSoundSetting("entertainment_FA_announcements_enabled", "256");
      AddSoundSetting("entertainment_FC_announcements_enabled", "1.4");
    }
    Init();
    sound_->viewType = 1;
    system_->EFISdata_->ARCDUs[0].mode = 1;
    system_->electricsData_->CBs.LeftDC[1][1].powered = 1;
  }
  // Runs updates up to and including the next cabin step (pass counter a
  // multiple of 32).
  void RunCabinStep() {
    while (system_->PassCounter() % 32 != 0) RunUpdates(1);
    // The loop stops with the counter at a multiple of 32 but that pass not yet run; this update
    // runs it. It also moves the counter on, so that the next call advances to a new step instead
    // of ending at once on the same one.
    RunUpdates(1);
  }
  void RunCabinSteps(int n) {
    for (int i = 0; i < n; ++i) RunCabinStep();
  }
  // A mono 16-bit recording below the aircraft folder (a path with '/').
  void WriteRecording(const std::string& relative, double seconds, uint32_t rate = 22050) {
    const StandInSound tone{relative, seconds, 440.0};
    // The default rate is the one the streams play. Another rate still gives a valid WAV file, but
    // the channel ends at its first feed.
    wavfixture::WriteFile(folder_ / relative, WaveFileImage(SynthesiseSound(tone, rate), rate));
  }
  // Clears the whole field first, so nothing of a longer earlier name remains, and copies at most
  // size - 1 bytes, so the last byte stays zero as terminator. A longer text is cut.
  static void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
  }
  // Operation 1 plays. The request byte stays set until the cabin step has handled it, so tests
  // read it back to see whether the request was taken.
  void RequestCockpit(const std::string& file, uint8_t operation) {
    SetText(sound_->inputs.cockpit_request_fileName, soundInputsType::kFileNameChars, file);
    sound_->inputs.cockpit_announcement_request_operation = operation;
  }
  void RequestCockpitOps(const std::string& file, uint8_t operation) {
    SetText(sound_->inputs.cockpitops_announcement_request_fileName, soundInputsType::kFileNameChars, file);
    sound_->inputs.cockpitops_announcement_request_operation = operation;
  }
  // Uses the same operation numbers as the announcements; 1 plays and 3 stops. The folder is
  // written before the operation, as for the file names.
  void RequestMusic(const std::string& folder, uint8_t operation) {
    SetText(sound_->inputs.music_request_folder, soundInputsType::kFolderChars, folder);
    sound_->inputs.music_request_operation = operation;
  }
  SoundVoice& Stream(int i) { return system_->cabin_audio_.streams[i]; }
  SoundVoice& Chime(int i) { return system_->cabin_audio_.chimes[i]; }
  // Starts from -1, which no test expects, so a read that wrote nothing would fail the comparison.
  static float Volume(const SoundVoice& v) {
    float volume = -1;
    v.voice->GetVolume(&volume);
    return volume;
  }
  static uint32_t Queued(const SoundVoice& v) {
    audio::VoiceState state;
    v.voice->GetState(&state);
    return state.buffers_queued;
  }
  AudioPASystemType& Pa() { return system_->Audio_->audioPASystem; }
  static constexpr const char* kMissing = "CSoundSystem: File for disc stream not found ";
};

TEST_F(CabinAudioTest, LoadingTakesTheEnableBytesAndMakesTheVoices) {
  InitWithSounds(true, false);
  // The unary plus turns the byte into an int, so a failed check prints a number and not a
  // character.
  EXPECT_EQ(+sound_->musicEnabled, 1);
  EXPECT_EQ(+sound_->cabinAnnouncementsEnabled, 0);
  EXPECT_EQ(+sound_->cockpitAnnouncementsEnabled, 0);
  EXPECT_EQ(system_->cabin_audio_.music.fileCount, 3);
  ASSERT_NE(Chime(kHeadsetHighLowChime).voice, nullptr);
  EXPECT_EQ(Chime(kHeadsetHighLowChime).voice->sends().size(), 5u);
  EXPECT_EQ(Chime(kHighChime).voice->sends().size(), 1u);
  for (int i = 0; i < kStreamCount; ++i) {
    ASSERT_NE(Stream(i).voice, nullptr);
    // Streams hold 4 s of mono 16-bit sound at 22050 Hz: 22050 x 2 x 4 = 176400 bytes.
    EXPECT_EQ(Stream(i).size, 176400u);
    EXPECT_EQ(Stream(i).voice->sends()[0], system_->group(CSoundSystem::kCabinGroup).voice);
    EXPECT_TRUE(Stream(i).flags & kSoundKeepOnViewChange);
  }
}

TEST_F(CabinAudioTest, ChimesWaitForAnInsideViewThenPlayOnceAndClearTheirRequests) {
  InitWithSounds();
  sound_->viewType = 2;
  Pa().tosoundsystem_H_sound_requested = 1;
  Pa().tosoundsystem_PA_sound_HPN_requested = 1;
  // Baselines: the checks below compare against these counts, so buffers submitted during loading
  // do not matter.
  const uint32_t high = Chime(kHighChime).voice->submit_count();
  const uint32_t low = Chime(kLowChime).voice->submit_count();
  const uint32_t headset = Chime(kHeadsetHighLowChime).voice->submit_count();
  RunCabinSteps(2);
  EXPECT_EQ(+Pa().tosoundsystem_H_sound_requested, 1);
  EXPECT_EQ(Chime(kHighChime).voice->submit_count(), high);
  // View 4 counts as an inside view, so the requests held back under view 2 are served at the next
  // step.
  sound_->viewType = 4;
  RunCabinStep();
  EXPECT_EQ(+Pa().tosoundsystem_H_sound_requested, 0);
  EXPECT_EQ(+Pa().tosoundsystem_PA_sound_HPN_requested, 0);
  EXPECT_EQ(Chime(kHighChime).voice->submit_count(), high + 1);
  EXPECT_EQ(Chime(kHeadsetHighLowChime).voice->submit_count(), headset + 1);
  EXPECT_EQ(Chime(kLowChime).voice->submit_count(), low);
  EXPECT_FLOAT_EQ(Volume(Chime(kHighChime)), 0.5f);
  EXPECT_FLOAT_EQ(Volume(Chime(kHeadsetHighLowChime)), 0.9f);
  // A further step must add no play, since the request byte was cleared with the first one.
  RunCabinStep();
  EXPECT_EQ(Chime(kHighChime).voice->submit_count(), high + 1);
}

TEST_F(CabinAudioTest, AnAnnouncementStreamsItsFileInChunksAndEndsOnItsOwn) {
  InitWithSounds();
  WriteRecording("announcements/fc/welcome.wav", 2.5);
  RequestCockpit("\\announcements\\fc\\welcome.wav", 1);
  RunCabinStep();
  SoundVoice& v = Stream(kCockpitStream);
  EXPECT_TRUE(v.voice->is_started());
  EXPECT_EQ(+sound_->inputs.cockpit_announcement_playing, 1);
  // The voice is started with an empty queue; the playing flag goes up four steps before any sound
  // is queued.
  EXPECT_EQ(Queued(v), 0u);
  RunCabinSteps(2);
  // The request is cleared at the end of the third step that sees it.
  EXPECT_EQ(+sound_->inputs.cockpit_announcement_request_operation, 0);
  EXPECT_EQ(Queued(v), 0u);
  RunCabinStep();
  EXPECT_EQ(Queued(v), 0u);
  RunCabinStep();  // four steps after the request: the first chunks
  EXPECT_EQ(Queued(v), 3u);
  // 2.5 s x 22050 x 2 bytes = 110250: the count already equals the whole recording after the first
  // feed.
  EXPECT_EQ(system_->cabin_audio_.cockpit.byteCount, 110250u);
  EXPECT_FLOAT_EQ(Volume(v), 2.5f);
  int steps = 0;
  // The limit of 40 steps turns a channel that never ends into a failed check instead of an
  // endless loop.
  while (sound_->inputs.cockpit_announcement_playing && steps < 40) {
    RunCabinStep();
    ++steps;
  }
  EXPECT_EQ(+sound_->inputs.cockpit_announcement_playing, 0);
  // About the file's length: 2.5 s is ten steps of 256 ms.
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 12);
  EXPECT_EQ(system_->cabin_audio_.cockpit.stream, nullptr);
  EXPECT_FALSE(v.voice->is_started());
  EXPECT_EQ(LogLines(kMissing), 0);
}

// A script's sound names arrive upper-cased; the files on disk keep their
// own letter case.
TEST_F(CabinAudioTest, AnAnnouncementNamedInUpperCasePlaysItsLowerCaseFile) {
  InitWithSounds();
  WriteRecording("sound/announcement/default/welcome.wav", 1.0);
  RequestCockpit("\\SOUND\\ANNOUNCEMENT\\DEFAULT\\WELCOME.WAV", 1);
  RunCabinStep();
  EXPECT_EQ(+sound_->inputs.cockpit_announcement_playing, 1);
  EXPECT_NE(system_->cabin_audio_.cockpit.stream, nullptr);
  // Four more steps make five in all, the first at which chunks are queued.
  RunCabinSteps(4);
  EXPECT_GT(Queued(Stream(kCockpitStream)), 0u);
  EXPECT_EQ(LogLines(kMissing), 0);
}

TEST_F(CabinAudioTest, AMissingOrOutsideFileEndsTheChannelAsIfItHadPlayedWithOneLine) {
  InitWithSounds();
  // Each file exists, but only by a way out of the aircraft folder: back in
  // through its parent, or in a sibling folder whose name begins with the
  // aircraft folder's.
  WriteRecording("sound/ops.wav", 2.0);
  // Appended as text, not as a path element, so the folder lies beside the aircraft folder and
  // shares the start of its name.
  const std::filesystem::path sibling = folder_.string() + "_sib";
  wavfixture::WriteFile(sibling / "ops.wav", WaveFileImage(SynthesiseSound({"ops", 2.0, 440.0}, 22050), 22050));
  struct Case {
    std::string name;
    const char* line;
  };
  // The second name climbs out and returns by the aircraft folder's own name, and is refused even
  // though it ends on a real file. The third would reach the sibling if it were simply appended to
  // the folder's text; it is reported as not found. The last carries a drive letter.
  const Case cases[] = {
      {"\\nothing\\here.wav", kMissing},
      {"\\..\\" + folder_.filename().string() + "\\sound\\ops.wav", "outside the aircraft folder"},
      {"_sib\\ops.wav", kMissing},
      {"C:\\sound\\ops.wav", "outside the aircraft folder"},
  };
  for (const Case& c : cases) {
    const size_t logged = log_.lines().size();
    RequestCockpitOps(c.name, 1);
    RunCabinStep();
    EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 0) << c.name;
    RunCabinSteps(2);
    EXPECT_EQ(+sound_->inputs.cockpitops_announcement_request_operation, 0) << c.name << ": a waiting script goes on";
    // Eight steps in all, well past the fifth where a good file would be fed, so a late start
    // would show here.
    RunCabinSteps(5);
    EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 0) << c.name;
    EXPECT_FALSE(Stream(kCockpitOpsStream).voice->is_started()) << c.name;
    EXPECT_EQ(Queued(Stream(kCockpitOpsStream)), 0u) << c.name;
    // Exactly one line, although the request stays set for three steps and the file is looked for
    // by a channel that could retry on each of them.
    ASSERT_EQ(log_.lines().size(), logged + 1) << c.name;
    EXPECT_NE(log_.lines().back().find(c.line), std::string::npos) << log_.lines().back();
  }
  // The channel plays the next announcement as ever.
  RequestCockpitOps("\\sound\\ops.wav", 1);
  RunCabinSteps(5);
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 1);
  EXPECT_GT(Queued(Stream(kCockpitOpsStream)), 0u);
  std::error_code ignored;
  // The sibling is not below folder_, so the test removes it itself. The error_code overload keeps
  // a failed removal from throwing.
  std::filesystem::remove_all(sibling, ignored);
}

TEST_F(CabinAudioTest, AFileOfAnotherFormatEndsQuietlyAtTheFirstFeed) {
  InitWithSounds();
  WriteRecording("fast.wav", 2.0, 44100);
  RequestCockpitOps("\\fast.wav", 1);
  // The file opens, so the channel counts as playing for four steps; the format only matters at
  // the fifth, when the first chunks are due.
  RunCabinSteps(4);
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 1);
  RunCabinStep();
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 0);
  EXPECT_EQ(Queued(Stream(kCockpitOpsStream)), 0u);
  EXPECT_EQ(LogLines(kMissing), 0);

  // Shorter than a header: said once, then closed as at its end.
  wavfixture::WriteFile(folder_ / "short.wav", {'R', 'I', 'F', 'F', 0, 0});
  RequestCockpitOps("\\short.wav", 1);
  // Here the fifth step logs the line but leaves the playing flag up; the sixth closes the
  // channel. The other-format file above ends one step earlier and logs nothing.
  RunCabinSteps(5);
  EXPECT_EQ(LogLines(kMissing), 1);
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 1);
  RunCabinStep();
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 0);
  EXPECT_EQ(system_->cabin_audio_.cockpitOps.stream, nullptr);
  EXPECT_EQ(LogLines(kMissing), 1);
}

TEST_F(CabinAudioTest, PauseSilencesAtOnceAndAResumeFeedsAgainFourStepsLater) {
  InitWithSounds();
  // 8 s is 352800 bytes, twice the stream's buffer, so data is left to read after the resume.
  WriteRecording("long.wav", 8.0);
  RequestCockpitOps("\\long.wav", 1);
  RunCabinSteps(6);
  const uint32_t fed = system_->cabin_audio_.cockpitOps.byteCount;
  ASSERT_GT(fed, 0u);
  sound_->inputs.cockpitops_announcement_request_operation = 2;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kCockpitOpsStream)), 0.0f);
  RunCabinSteps(7);
  // Taken after eight paused steps rather than compared with fed, which only shows that feeding
  // had begun before the pause.
  const uint32_t paused_at = system_->cabin_audio_.cockpitOps.byteCount;
  EXPECT_EQ(+sound_->inputs.cockpitops_announcement_playing, 1);
  sound_->inputs.cockpitops_announcement_request_operation = 1;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kCockpitOpsStream)), 2.5f);
  // Together with the resuming step these make four without reading; the fifth reads again, the
  // same delay as for a new announcement.
  RunCabinSteps(3);
  EXPECT_EQ(system_->cabin_audio_.cockpitOps.byteCount, paused_at);
  RunCabinStep();
  EXPECT_GT(system_->cabin_audio_.cockpitOps.byteCount, paused_at);
}

TEST_F(CabinAudioTest, OutsideViewsSilenceTheStreamsAndOtherInsideViewsTheCockpitOperations) {
  InitWithSounds();
  WriteRecording("a.wav", 8.0);
  RequestCockpit("\\a.wav", 1);
  // Written with a forward slash where the line above uses a backslash; both separators reach the
  // same file.
  RequestCockpitOps("/a.wav", 1);
  RunCabinSteps(6);
  // View 4 is inside but not the cockpit view 1: the cockpit announcement stays audible while
  // cockpit operations go silent.
  sound_->viewType = 4;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kCockpitStream)), 2.5f);
  EXPECT_FLOAT_EQ(Volume(Stream(kCockpitOpsStream)), 0.0f);
  sound_->viewType = 2;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kCockpitStream)), 0.0f);
  // The streams run on underneath.
  EXPECT_TRUE(Stream(kCockpitStream).voice->is_started());
  EXPECT_EQ(+sound_->inputs.cockpit_announcement_playing, 1);
}

TEST_F(CabinAudioTest, TheCockpitChannelTakesThePaMicrophoneAndGivesItBack) {
  InitWithSounds();
  ARCDU_type& rcu = system_->EFISdata_->ARCDUs[0];
  rcu.arcdu_MIC_selector_cntr = 2;
  Pa().PA_mode = 1;
  EXPECT_EQ(+sound_->cabinAnnouncementsEnabled, 255);  // "256" saturates
  RunCabinStep();
  // The first step only records the idle state: nothing is pressed.
  EXPECT_EQ(+Pa().inputs_LEFT_PA_MODE_SELECTOR_pressed, 0);
  EXPECT_EQ(+Pa().inputs_FA_PA_MODE_SELECTOR_pressed, 0);
  EXPECT_EQ(+rcu.arcdu_MIC_selector_cntr, 2);

  // With the PA off, the announcement has to switch it on itself, which shows as a pressed mode
  // selector and the microphone selector at 7.
  Pa().PA_mode = 0;
  WriteRecording("pa.wav", 1.0);
  RequestCockpit("\\pa.wav", 1);
  RunCabinStep();
  EXPECT_EQ(+Pa().inputs_LEFT_PA_MODE_SELECTOR_pressed, 1);
  EXPECT_EQ(+rcu.arcdu_MIC_selector_cntr, 7);
  Pa().inputs_LEFT_PA_MODE_SELECTOR_pressed = 0;  // the audio system takes it
  // The test plays the audio system's part, taking the press and reporting PA on. When the
  // announcement ends, the channel presses the selector again and restores the microphone selector
  // to its earlier 2.
  Pa().PA_mode = 1;
  int steps = 0;
  while (sound_->inputs.cockpit_announcement_playing && steps++ < 30) RunCabinStep();
  EXPECT_EQ(+Pa().inputs_LEFT_PA_MODE_SELECTOR_pressed, 1);
  EXPECT_EQ(+rcu.arcdu_MIC_selector_cntr, 2);
}

TEST_F(CabinAudioTest, AChannelThatIsNotEnabledLeavesItsRequestAlone) {
  InitWithSounds(true, false);
  WriteRecording("a.wav", 1.0);
  SetText(sound_->inputs.cabin_request_fileName, soundInputsType::kFileNameChars, "\\a.wav");
  sound_->inputs.cabin_announcement_request_operation = 1;
  // Five steps are enough to tell: an enabled channel would have cleared the request by the third.
  RunCabinSteps(5);
  EXPECT_EQ(+sound_->inputs.cabin_announcement_request_operation, 1);
  EXPECT_FALSE(Stream(kCabinStream).voice->is_started());
}

TEST_F(CabinAudioTest, MusicPlaysTheFolderInOrderWithGapsAndMutesForPa) {
  InitWithSounds();
  MusicChannelState& m = system_->cabin_audio_.music;
  // After nine idle steps the first track starts with the request.
  RunCabinSteps(9);
  RequestMusic("", 1);
  RunCabinStep();
  EXPECT_EQ(+sound_->inputs.music_playing, 1);
  ASSERT_TRUE(Stream(kMusicStream).voice->is_started());
  // The starting track is not fixed, so the later checks are relative to it.
  const uint32_t first = m.index;  // one past the track that plays
  ASSERT_GE(first, 1u);
  ASSERT_LE(first, 3u);
  // Each 4 s track is about 16 steps, then a gap of nine steps.
  std::vector<uint32_t> started;
  int last_start = 0, gap_steps = 0;
  for (int step = 1; step < 120 && started.size() < 3; ++step) {
    const uint32_t before = m.index;
    RunCabinStep();
    // The index moves only when a track is started, which makes its change the start signal.
    // gap_steps is overwritten each time, so it ends as the distance between the second and third
    // starts.
    if (m.index != before) {
      started.push_back(m.index);
      gap_steps = step - last_start;
      last_start = step;
    }
  }
  ASSERT_EQ(started.size(), 3u);
  // The index runs 1 to 3 and wraps: after 1 comes 1 % 3 + 1 = 2, after 3 comes 3 % 3 + 1 = 1.
  EXPECT_EQ(started[0], first % 3 + 1);
  EXPECT_EQ(started[1], started[0] % 3 + 1);
  // A 4 s track lasts 4 / 0.256 = 15.6, so about 16 steps, and the gap adds nine: 25 steps at
  // least, with three allowed for step rounding.
  EXPECT_GE(gap_steps, 16 + 9);
  EXPECT_LE(gap_steps, 16 + 9 + 3);
  EXPECT_EQ(+sound_->inputs.music_request_operation, 0);

  // A passenger-address announcement mutes the music and stops its reading.
  RunCabinSteps(3);
  Pa().PA_mode = 1;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kMusicStream)), 0.0f);
  // Read after the muting step, so whatever that step itself did is not counted against the pause
  // in reading.
  const uint32_t muted_at = m.byteCount;
  RunCabinSteps(4);
  EXPECT_EQ(m.byteCount, muted_at);
  EXPECT_EQ(+sound_->inputs.music_playing, 1);
  Pa().PA_mode = 0;
  RunCabinStep();
  EXPECT_FLOAT_EQ(Volume(Stream(kMusicStream)), 1.0f);

  // Stop: silent at once, flag cleared.
  RequestMusic("", 3);
  RunCabinStep();
  EXPECT_EQ(+sound_->inputs.music_playing, 0);
  EXPECT_FALSE(Stream(kMusicStream).voice->is_started());
  EXPECT_EQ(m.stream, nullptr);
}

TEST_F(CabinAudioTest, MusicFoldersAreListedInsideTheAircraftFolderOnly) {
  InitWithSounds();
  MusicChannelState& m = system_->cabin_audio_.music;
  // More than 255 entries: the first 255 are taken; dot names never.
  std::filesystem::create_directories(folder_ / "sound" / "music" / "many");
  // Numbers from 1000 keep the names at four digits, so name order equals number order and
  // t1000.wav comes first. The files are empty, as listing does not depend on their contents.
  for (int i = 0; i < 300; ++i) wavfixture::WriteFile(folder_ / "sound" / "music" / "many" / ("t" + std::to_string(1000 + i) + ".wav"), {});
  wavfixture::WriteFile(folder_ / "sound" / "music" / "many" / ".hidden", {});
  system_->ScanMusicFolder("\\sound\\music\\many\\");
  ASSERT_EQ(m.fileCount, 255);
  // This also covers the dot name: ".hidden" would sort before "t1000.wav".
  EXPECT_EQ(m.files[0], (folder_ / "sound" / "music" / "many" / "t1000.wav").string());
  // A folder that does not exist, or one out of the aircraft folder (said
  // once): the default. A sibling folder whose name begins with the aircraft
  // folder's is not reached.
  const std::filesystem::path sibling = folder_.string() + "_sib";
  wavfixture::WriteFile(sibling / "music" / "a.wav", {});
  struct Case {
    const char* folder;
    size_t lines;
  };
  // The number is the count of log lines expected: a folder that is merely absent falls back
  // silently, while one that climbs out is reported.
  for (const Case c : {Case{"/no/such/folder/", 0}, Case{"/../../", 1}, Case{"_sib/music/", 0}}) {
    const size_t logged = log_.lines().size();
    system_->ScanMusicFolder(c.folder);
    EXPECT_EQ(m.fileCount, 3) << c.folder;
    EXPECT_EQ(m.files[0], (folder_ / "sound" / "music" / "default" / "track1.wav").string()) << c.folder;
    EXPECT_EQ(log_.lines().size(), logged + c.lines) << c.folder;
  }
  std::error_code ignored;
  std::filesystem::remove_all(sibling, ignored);
}

TEST_F(CabinAudioTest, ASubFolderInTheMusicListIsPassedOver) {
  InitWithSounds();
  MusicChannelState& m = system_->cabin_audio_.music;
  std::filesystem::create_directories(folder_ / "sound" / "music" / "mixed" / "a_folder");
  WriteRecording("sound/music/mixed/b_track.wav", 1.0);
  RunCabinSteps(9);
  RequestMusic("/sound/music/mixed/", 1);
  RunCabinStep();
  // The subfolder is counted as an entry; it is only passed over when its turn to play comes.
  ASSERT_EQ(m.fileCount, 2);
  // Whichever comes first, the track starts again after the folder's turn.
  int starts = 0;
  for (int step = 0; step < 60 && starts < 2; ++step) {
    const bool was_fed = m.byteCount > 0;
    RunCabinStep();
    // A start is byteCount rising from 0, which the folder's turn cannot cause as it has nothing
    // to read. Two starts therefore prove that the list went round past the folder.
    if (!was_fed && m.byteCount > 0 && m.index == 2) ++starts;  // one past the track
  }
  EXPECT_EQ(starts, 2);
  // The folder reads as no file: said once each time its turn comes.
  EXPECT_LE(LogLines(kMissing), 2);
}

TEST_F(CabinAudioTest, WithAnEmptyMusicListAPlayRequestWaits) {
  InitWithSounds();
  std::filesystem::create_directories(folder_ / "sound" / "music" / "empty");
  RequestMusic("/sound/music/empty/", 1);
  RunCabinSteps(5);
  // An existing but empty folder gives an empty list, unlike a missing folder, which falls back to
  // the default tracks.
  EXPECT_EQ(system_->cabin_audio_.music.fileCount, 0);
  EXPECT_EQ(+sound_->inputs.music_request_operation, 1);
  EXPECT_EQ(+sound_->inputs.music_playing, 0);
  EXPECT_FALSE(Stream(kMusicStream).voice->is_started());
}

}  // namespace
