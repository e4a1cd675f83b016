/*
 * Checks how the scripting system serves requests posted in its shared block and how scripts keep
 * their place and variables. A request is a command, a key and a file name; the next pass carries
 * it out and sets the command back to 0. The commands used here are 1 to start, 2 to stop, 3 to
 * unload, 4 to restart and 5 to load without starting. ScriptTestBed supplies the helpers that
 * write script files, post requests and step the threads.
 */
#include "scripting/CScriptingSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/PrivateProfile.h"

#include "tests/scripting/ScriptTestBed.h"

namespace {

using CScriptingSystemTest = ScriptTestBed;

// A thread that counts in $N and keeps running.
const char* kCounter = " BEGIN\nLOOP ADD $N $N 1\n GOTO LOOP\n END\n";

TEST_F(CScriptingSystemTest, ConstructionRegistersTheInstanceAndPreparesTheBlock) {
  EXPECT_EQ(registry.getObject("Scripting System instance"), system.get());
  EXPECT_EQ(+block->listRequestKey, -1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+block->scExchangeVar.sequence[i], 28 - i);
  EXPECT_EQ(system->RateDivider(), 1);
  system.reset();
  EXPECT_EQ(registry.getObject("Scripting System instance"), nullptr);
  // With the instance gone from the registry the query functions answer false, as they do for a
  // null registry.
  EXPECT_FALSE(IsScriptLoaded(&registry, 1));
  EXPECT_FALSE(IsScriptRunning(nullptr, 1));
}

TEST_F(CScriptingSystemTest, StopThenStartResumesAndRestartBeginsAgain) {
  Start(1, kCounter);
  Steps(7);  // BEGIN, then three rounds of ADD and GOTO
  EXPECT_EQ(Number(1, "N"), 3);
  Post(2, 1, "");
  RunPasses(1);
  EXPECT_FALSE(IsScriptRunning(&registry, 1));
  const uint16_t stopped_at = Thread(1).current;
  // Steps given to a stopped script change nothing, so N stays at 3.
  Steps(4);
  EXPECT_EQ(Number(1, "N"), 3);
  Post(1, 1, Slot(1)->fileName);  // same file: resumes, loads nothing
  RunPasses(1);
  EXPECT_EQ(Thread(1).current, stopped_at);
  // The thread stopped after a GOTO, so two steps are one more ADD and GOTO: N goes from 3 to 4.
  Steps(2);
  EXPECT_EQ(Number(1, "N"), 4);

  Post(4, 1, "");
  RunPasses(1);
  EXPECT_EQ(Thread(1).current, 0);
  EXPECT_TRUE(IsScriptRunning(&registry, 1));
  EXPECT_EQ(Number(1, "N"), 4) << "variables stay";
}

TEST_F(CScriptingSystemTest, StartWithAnotherFileReloadsAndStartsAtTheTop) {
  Start(1, kCounter);
  Steps(3);
  const std::string other = WriteFile("other.mgs", " BEGIN\n COPY $M 5\n END\n", true);
  Post(1, 1, other);
  RunPasses(1);
  EXPECT_STREQ(Slot(1)->fileName, other.c_str());
  EXPECT_EQ(Thread(1).current, 0);
  EXPECT_TRUE(IsScriptRunning(&registry, 1));
  Steps(2);
  EXPECT_EQ(Number(1, "M"), 5);
}

// The old script is removed before the new file is read, so a file without END leaves key 1 empty.
// Script 2 then moves up in the table and must not be started in its place.
TEST_F(CScriptingSystemTest, FailedReloadRemovesTheOldScriptAndStartsNothing) {
  Start(1, kCounter);
  Load(2, kCounter);
  const std::string broken = WriteFile("broken.mgs", " BEGIN\n");
  Post(1, 1, broken);
  RunPasses(1);
  EXPECT_FALSE(IsScriptLoaded(&registry, 1));
  EXPECT_TRUE(IsScriptLoaded(&registry, 2));
  EXPECT_FALSE(IsScriptRunning(&registry, 2));
  EXPECT_EQ(+block->requestCommand, 0);
}

TEST_F(CScriptingSystemTest, BackslashesInTheRequestReadAsSlashes) {
  const std::string file = Load(1, kCounter);
  std::string windows = file;
  for (char& c : windows)
    if (c == '/') c = '\\';
  Post(1, 1, windows);
  RunPasses(1);
  // The slashes are converted before the names are compared, so this counts as the file already
  // loaded. The conversion is done in the request itself, as the last expectation shows.
  EXPECT_STREQ(Slot(1)->fileName, file.c_str());
  EXPECT_TRUE(IsScriptRunning(&registry, 1));
  EXPECT_STREQ(block->requestFile, file.c_str());
}

TEST_F(CScriptingSystemTest, UnloadingTheMiddleScriptKeepsTheOthersInOrderAndSavesItsVariables) {
  std::filesystem::create_directories(Path("scriptLib"));
  Load(1, kCounter);
  Start(2, " BEGIN\n COPY $!KEPT 42\n END\n");
  // Runs BEGIN and COPY, so the variable has its value before the unload saves it.
  Steps(2);
  Load(3, kCounter);
  Post(3, 2, "");
  RunPasses(1);
  ASSERT_EQ(system->ScriptCount(), 2);
  EXPECT_EQ(system->slot(0).key, 1);
  EXPECT_EQ(system->slot(1).key, 3);
  char value[256];
  win32::GetPrivateProfileStringA("VARS", "s2_2_$!KEPT", "none", value, sizeof value,
                                  Path("scriptLib/scriptVars.ini").c_str());
  EXPECT_STREQ(value, "42");
  Post(3, 99, "");  // no such key: nothing happens
  RunPasses(1);
  EXPECT_EQ(system->ScriptCount(), 2);
}

TEST_F(CScriptingSystemTest, ScriptsThatEndStayLoaded) {
  Start(1, " BEGIN\n END\n");
  Steps(1);
  EXPECT_TRUE(IsScriptRunning(&registry, 1));
  Steps(1);
  EXPECT_FALSE(IsScriptRunning(&registry, 1));
  EXPECT_TRUE(IsScriptLoaded(&registry, 1));
  EXPECT_EQ(Thread(1).current, 0);
}

// A request that cannot be served must still be cleared, because other posters wait while a
// command is pending.
TEST_F(CScriptingSystemTest, UnknownCommandsAndKeysAreClearedWithoutEffect) {
  Load(1, kCounter);
  for (uint8_t command : {2, 4, 9}) {
    Post(command, 7, "");
    RunPasses(1);
    EXPECT_EQ(+block->requestCommand, 0) << int{command};
  }
  EXPECT_EQ(system->ScriptCount(), 1);
  Post(9, 1, "");
  RunPasses(1);
  EXPECT_FALSE(IsScriptRunning(&registry, 1));
}

TEST_F(CScriptingSystemTest, TheSeventeenthScriptIsRefused) {
  for (int key = 1; key <= CScriptingSystem::kMaxSlots; ++key) Load(key, kCounter);
  EXPECT_EQ(system->ScriptCount(), CScriptingSystem::kMaxSlots);
  const std::string file = Load(100, kCounter);
  EXPECT_FALSE(IsScriptLoaded(&registry, 100));
  EXPECT_EQ(log.Count("Script table full, not loaded: " + file), 1u);
  // The reload frees key 5's own slot first and then adds the script at the end, so it fits in a
  // full table but moves to the last slot.
  Post(5, 5, WriteFile("again.mgs", kCounter));  // a reload under a loaded key still fits
  RunPasses(1);
  EXPECT_EQ(system->slot(CScriptingSystem::kMaxSlots - 1).key, 5);
}

// The list gathers FMSLIST lines from both BEGIN blocks, with names in upper case. c.wav has no
// mark, and the first MUSIC PLAY names no file, so /music/first is taken. Destinations read CABIN
// as 2, COCKPIT as 1 and another word as 0.
TEST_F(CScriptingSystemTest, SoundListHoldsTheMarkedLinesAndTheFirstMusicFile) {
  Load(AnnouncementsScriptKey,
       " BEGIN\n"
       " MUSIC PLAY\n"
       " SOUND CABIN /sound/a.wav FMSLIST\n"
       " SOUND COCKPIT /sound/b.wav WAITTOFINISH FMSLIST\n"
       " SOUND CABIN /sound/c.wav WAITTOFINISH\n"
       " END\n BEGIN\n"
       " MUSIC PLAY /music/first\n"
       " MUSIC PLAY /music/second\n"
       " SOUND ELSEWHERE /sound/d.wav FMSLIST\n"
       " END\n");
  block->listRequestKey = AnnouncementsScriptKey;
  RunPasses(1);
  EXPECT_EQ(+block->listRequestKey, -1);
  EXPECT_EQ(+block->listKey, AnnouncementsScriptKey);
  ASSERT_EQ(+block->listCount, 3);
  char** files = *ScriptListFileHandles::Resolve(block->listFiles) ? ScriptListFileHandles::Resolve(block->listFiles)
                                                                     : nullptr;
  const uint8_t* destinations = ScriptListDestinationHandles::Resolve(block->listDestinations);
  ASSERT_NE(files, nullptr);
  EXPECT_STREQ(files[0], "/SOUND/A.WAV");
  EXPECT_STREQ(files[1], "/SOUND/B.WAV");
  EXPECT_STREQ(files[2], "/SOUND/D.WAV");
  EXPECT_EQ(destinations[0], 2);
  EXPECT_EQ(destinations[1], 1);
  EXPECT_EQ(destinations[2], 0);
  EXPECT_STREQ(ScriptListMusicHandles::Resolve(block->listMusicFile), "/MUSIC/FIRST");

  block->listRequestKey = 555;  // not loaded: the list stays
  RunPasses(1);
  // listKey follows the request even when the key is not loaded, so it does not tell whose lines
  // the list holds.
  EXPECT_EQ(+block->listKey, 555);
  EXPECT_EQ(+block->listCount, 3);

  Load(2, " BEGIN\n MUSIC PLAY /music/x\n SOUND CABIN /sound/e.wav\n END\n");
  block->listRequestKey = 2;
  RunPasses(1);
  // A loaded script without marked lines empties the list, unlike the unknown key above.
  EXPECT_EQ(+block->listCount, 0);
  EXPECT_EQ(+block->listFiles, 0u);
  EXPECT_EQ(+block->listMusicFile, 0u) << "no music file without list lines";
}

}  // namespace
