/*
 * Runs short scripts through the interpreter and checks what each operator does, when it does it
 * and what it logs. A test starts a script under a number, advances it a fixed count of steps and
 * then reads the variables, the thread position, the sound requests or the screen text. A thread
 * mostly runs one line per step, so the step counts are part of what is tested. Some faulty lines
 * are logged and passed over, while others hold the thread and log again on every step. Sound,
 * parts and saved variables are checked through the structures and ini files they write to.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <string>

#include "platform/win32/PrivateProfile.h"
#include "blocks/EFISSystemData.h"
#include "tests/scripting/ScriptTestBed.h"

namespace {

using ScriptInterpreterTest = ScriptTestBed;

// Wraps lines into one block.
std::string Block(const std::string& lines) { return " BEGIN\n" + lines + " END\n"; }

TEST_F(ScriptInterpreterTest, BeginRunsOnTheFirstStepAndEndStopsOnTheSecond) {
  Start(1, Block(""));
  EXPECT_EQ(Thread(1).current, 0);
  Steps(1);
  EXPECT_EQ(Thread(1).current, 1);
  EXPECT_EQ(Thread(1).running, 1);
  Steps(1);
  EXPECT_EQ(Thread(1).current, 0);
  EXPECT_EQ(Thread(1).running, 0);
}

TEST_F(ScriptInterpreterTest, AThreadStopsWhenItStepsPastItsLastLine) {
  Start(1, Block(" COPY $A 1\n"));
  ScriptThread& t = Thread(1);
  // The vector and its count must shrink together, or the thread would look for a line that no
  // longer exists.
  t.lines.pop_back();  // as if the END were missing
  --t.lineCount;
  Steps(2);
  EXPECT_EQ(t.running, 0);
  EXPECT_EQ(t.current, 0);
  EXPECT_EQ(Number(1, "A"), 1);
}

TEST_F(ScriptInterpreterTest, ArithmeticOperators) {
  struct Case {
    const char* line;
    double expected;
    const char* note;
  } cases[] = {
      {"ADD $R 1 2 3 4", 10, "sum"},
      {"SUB $R 10 3 2", 5, "difference"},
      {"MUL $R 2 3 4", 24, "product"},
      {"DIV $R 8 0 2", 4, "a zero divisor is skipped"},
      {"DIV $R 8 -2", 8, "a negative divisor is skipped"},
      {"AND $R 6 3", 2, "bitwise and"},
      {"OR $R 4 1", 5, "bitwise or"},
      {"AND $R 2.7 0", 2, "A itself is truncated"},
      {"OR $R -3 0", -3, "non-positive sources are skipped"},
  };
  // Each case gets its own script number, so an R left by an earlier case cannot hide a failure.
  int key = 1;
  for (const Case& c : cases) {
    Start(key, Block(std::string(" ") + c.line + "\n"));
    // One step for BEGIN and one for the operator. In the row "AND $R 2.7 0" the result 2 also
    // shows that the zero is skipped, as a true bitwise AND with 0 would give 0.
    Steps(2);
    EXPECT_DOUBLE_EQ(Number(key, "R"), c.expected) << c.note;
    ++key;
  }
}

TEST_F(ScriptInterpreterTest, OperandCountErrorsNameTheLineAndTheThreadGoesOn) {
  Start(1, Block(" COPY $A\n ADD $A 1\n DELAY\n GOTO A B\n COPY $OK 1\n"));
  // BEGIN, four faulty lines and the last COPY take one step each. OK is set only if none of the
  // four holds the thread.
  Steps(6);
  EXPECT_EQ(log.Count("Error in line 2COPY needs 2 operands"), 1u);
  EXPECT_EQ(log.Count("Error in line 3ADD needs >2 operands"), 1u);
  EXPECT_EQ(log.Count("Error in line 4DELAY needs 1 operand"), 1u);
  EXPECT_EQ(log.Count("Error in line 5GOTO needs 1 or 4 operands"), 1u);
  EXPECT_EQ(Number(1, "OK"), 1);
}

TEST_F(ScriptInterpreterTest, DelayHoldsForItsMillisecondsAtNominalSteps) {
  struct Case {
    const char* delay;
    int held_steps;
  } cases[] = {{"1000", 8}, {"100", 1}, {"0", 0}, {"-5", 0}};
  int key = 1;
  for (const Case& c : cases) {
    Start(key, Block(std::string(" DELAY ") + c.delay + "\n COPY $D 1\n"));
    // BEGIN and the first run of DELAY take two steps, then come the held ones. The COPY must run
    // on the very next step, so a delay that is one step too long or too short fails.
    Steps(2 + c.held_steps);
    EXPECT_EQ(Variable(key, "D"), nullptr) << c.delay;
    Steps(1);
    EXPECT_NE(Variable(key, "D"), nullptr) << c.delay;
    ++key;
  }
  // The second DELAY starts from the count the first left behind.
  Start(key, Block(" DELAY 250\n DELAY 250\n COPY $D 1\n"));
  // D appears on the sixth step. BEGIN, both DELAY lines and the COPY use four of the six, so the
  // two delays together hold for only two steps.
  Steps(2 + 2 + 1);
  EXPECT_EQ(Variable(key, "D"), nullptr);
  Steps(1);
  EXPECT_NE(Variable(key, "D"), nullptr);
}

// The bitwise rows fit a result cut to its low eight bits: 300 & 256 is 256, which leaves 0 and
// does not jump, while 257 & 1 is 1 and does.
TEST_F(ScriptInterpreterTest, GotoConditions) {
  struct Case {
    const char* a;
    const char* op;
    const char* b;
    bool jumps;
  } cases[] = {
      {"300", "&", "256", false}, {"257", "&", "1", true},  {"1", "<", "2", true},   {"2", "<=", "2", true},
      {"2", "<>", "2", false},    {"3", "==", "3", true},   {"3", "=", "4", false},  {"5", ">", "4", true},
      {"4", ">=", "5", false},    {"0", "&&", "1", false},  {"0", "||", "1", true},  {"256", "|", "0", false},
  };
  int key = 1;
  for (const Case& c : cases) {
    // The label line follows directly after the untaken path, so HALT keeps a script that did not
    // jump from setting R to 1 later.
    Start(key, Block(std::string(" GOTO YES ") + c.a + " \"" + c.op + "\" " + c.b +
                     "\n COPY $R 0\n HALT\nYES COPY $R 1\n"));
    Steps(3);
    EXPECT_EQ(Number(key, "R"), c.jumps ? 1 : 0) << c.a << c.op << c.b;
    ++key;
  }
  Start(key, Block(" COPY $OP \"<\"\n GOTO YES 1 $OP 2\n COPY $R 0\n HALT\nYES COPY $R 1\n"));
  // The extra COPY that fills OP needs one step more than the cases above.
  Steps(4);
  EXPECT_EQ(Number(key, "R"), 1) << "a variable carries the comparison";
  Start(++key, Block(" GOTO YES 1 ?? 2\n COPY $R 0\n HALT\nYES COPY $R 1\n"));
  // An unknown comparison counts as not met: the thread goes on to the next line and R becomes 0.
  Steps(3);
  EXPECT_EQ(Number(key, "R"), 0);
  EXPECT_EQ(log.Count("Error in line 2GOTO condition not valid"), 1u);
}

TEST_F(ScriptInterpreterTest, GotoToAMissingLabelRunsAgainAndLogsEveryStep) {
  Start(1, Block(" GOTO NOWHERE\n"));
  // One step for BEGIN and three on the same GOTO, hence three log entries and a position that
  // stays at 1.
  Steps(4);
  EXPECT_EQ(Thread(1).current, 1);
  EXPECT_EQ(log.Count("Error in line 2, label not found"), 3u);
}

TEST_F(ScriptInterpreterTest, GotoTakesTheFirstOfTwoEqualLabels) {
  Start(1, Block(" GOTO TWICE\nTWICE COPY $R 1\n HALT\nTWICE COPY $R 2\n"));
  Steps(3);
  EXPECT_EQ(Number(1, "R"), 1);
}

TEST_F(ScriptInterpreterTest, ForLoopsCountWithAnExclusiveEnd) {
  struct Case {
    const char* head;
    double sum, count, last;
  } cases[] = {{"0 1 3", 3, 3, 3}, {"5 -2 0", 9, 3, -1}, {"3 1 3", 0, 0, 3}};
  int key = 1;
  for (const Case& c : cases) {
    Start(key, Block(std::string(" FOR $I ") + c.head + "\n ADD $S $S $I\n ADD $C $C 1\n NEXT\n COPY $AFTER 1\n"));
    // More steps than any of the loops needs. The check that the script has ended shows that no
    // loop runs forever.
    Steps(60);
    EXPECT_FALSE(IsScriptRunning(&registry, key)) << c.head;
    // Number gives -999 for a variable that was never created, as here where the body is skipped
    // and S is never written. Comparing pointers is enough to find that row, because c refers to
    // the array itself.
    EXPECT_EQ(Number(key, "S"), c.head == cases[2].head ? -999 : c.sum) << c.head;
    // The counter keeps the first value that failed the test: 5, 3 and 1 run the body, and -1
    // stays.
    EXPECT_EQ(Number(key, "I"), c.last) << c.head;
    EXPECT_EQ(Number(key, "AFTER"), 1) << c.head;
    ++key;
  }
}

TEST_F(ScriptInterpreterTest, NestedLoopsReturnToTheirOwnFor) {
  Start(1, Block(" FOR $I 0 1 2\n FOR $J 0 1 3\n ADD $C $C 1\n NEXT\n NEXT\n"));
  Steps(80);
  EXPECT_FALSE(IsScriptRunning(&registry, 1));
  // The inner loop must start again from 0 on each outer turn: 2 * 3 = 6. If a NEXT went back to
  // the wrong FOR, the count would differ.
  EXPECT_EQ(Number(1, "C"), 6);
}

TEST_F(ScriptInterpreterTest, UnmatchedForAndNextAreLoggedAndPassedOver) {
  // The first FOR has an empty range and needs a NEXT to skip to. The only NEXT stands before it
  // and does not count, as the search goes forward.
  Start(1, Block(" NEXT\n FOR $I 0 1 0\n COPY $OK 1\n FOR $J 0 1\n"));
  Steps(6);
  EXPECT_EQ(log.Count("Error in line 2NEXT couldn't find a FOR operator it wanted so much"), 1u);
  EXPECT_EQ(log.Count("Error in line 3FOR couldn't find the NEXT operator it wanted so much"), 1u);
  EXPECT_EQ(log.Count("Error in line 5FOR needs 4 operands"), 1u);
  EXPECT_EQ(Number(1, "OK"), 1);
}

TEST_F(ScriptInterpreterTest, SoundPostsOnceAndWaitsForTheChannel) {
  sound->cockpitAnnouncementsEnabled = 1;
  // The COCKPIT channel works only with its announcements enabled and this mode set. Without both,
  // the wait would end at once and the holds below would not be tested.
  GetEFISSystemData(&registry)->ARCDUs[0].mode = 1;
  Start(1, Block(" SOUND COCKPIT /sound/call.wav WAITTOFINISH\n COPY $D 1\n"));
  Steps(2);
  auto& in = sound->inputs;
  EXPECT_STREQ(in.cockpit_request_fileName, "/SOUND/CALL.WAV");
  EXPECT_EQ(in.cockpit_announcement_request_operation, 1);
  Steps(2);
  EXPECT_EQ(Thread(1).current, 1) << "held while the request is pending";
  // The test plays the sound system here: it takes the request and reports the sound as playing.
  // The thread must stay held through this change from pending to playing.
  in.cockpit_announcement_request_operation = 0;
  in.cockpit_announcement_playing = 1;
  Steps(2);
  EXPECT_EQ(in.cockpit_announcement_request_operation, 0) << "a waiting line posts nothing more";
  EXPECT_EQ(Thread(1).current, 1);
  in.cockpit_announcement_playing = 0;
  Steps(2);
  EXPECT_EQ(Number(1, "D"), 1);
}

TEST_F(ScriptInterpreterTest, WholeNumbersBeyond32BitsKeepTheirValueCopiedAndSaved) {
  std::filesystem::create_directories(Path("scriptLib"));
  // 3000000000 does not fit a signed 32-bit integer, and the SUB line gives the same size below
  // zero.
  Start(1, Block(" ADD $B 3000000000 0\n COPY $C $B\n COPY $!SAVED $B\n SUB $!SAVED2 0 $B\n"));
  Steps(5);
  EXPECT_EQ(Number(1, "B"), 3e9);
  EXPECT_EQ(Number(1, "C"), 3e9);
  EXPECT_EQ(Text(1, "C"), "3000000000");
  // The values are read from the ini file only after this request has been handled by a pass.
  Post(3, 1, "");
  RunPasses(1);
  char text[64];
  win32::GetPrivateProfileStringA("VARS", "s1_1_$!SAVED", "absent", text, sizeof text, Path("scriptLib/scriptVars.ini").c_str());
  EXPECT_STREQ(text, "3000000000");
  win32::GetPrivateProfileStringA("VARS", "s1_1_$!SAVED2", "absent", text, sizeof text, Path("scriptLib/scriptVars.ini").c_str());
  EXPECT_STREQ(text, "-3000000000");
  // Loaded again, the saved value comes back whole.
  Load(1, Block(" COPY $R $!SAVED\n"));
  // No step has run since Load, so the value comes from the file and not from the COPY line.
  EXPECT_EQ(Number(1, "!SAVED"), 3e9);
}

TEST_F(ScriptInterpreterTest, WaitOnAChannelThatDoesNotWorkEndsAtOnce) {
  // A channel that does not work neither plays nor clears its request; the
  // playing flag it last wrote stays as it was.
  EFISSystemData* efis = GetEFISSystemData(&registry);
  struct Case {
    const char* destination;
    uint8_t cockpit_enabled, cabin_enabled, arcdu_mode;
    bool waits;
  } cases[] = {
      {"COCKPIT", 0, 1, 1, false},    {"COCKPIT", 1, 0, 0, false}, {"COCKPIT", 1, 0, 1, true},
      {"CABIN", 1, 0, 1, false},      {"CABIN", 0, 1, 0, false},   {"CABIN", 0, 1, 2, true},
      {"COCKPITOPS", 0, 0, 0, true},  // works always
  };
  int32_t key = 1;
  for (const Case& c : cases) {
    sound->inputs = soundInputsType{};
    // Both flags stay set for the whole case, so a channel that does wait never gets past its
    // line. COCKPITOPS has no flag set here and is held by its own request, which nothing clears.
    sound->inputs.cockpit_announcement_playing = sound->inputs.cabin_announcement_playing = 1;
    sound->cockpitAnnouncementsEnabled = c.cockpit_enabled;
    sound->cabinAnnouncementsEnabled = c.cabin_enabled;
    efis->ARCDUs[0].mode = c.arcdu_mode;
    // The log keeps entries from earlier cases, so each case compares with the count before it
    // started.
    const size_t logged = log.Count("Error in line 2SOUND channel switched off, not waiting");
    Start(key, Block(std::string(" SOUND ") + c.destination + " /sound/call.wav WAITTOFINISH\n COPY $D 1\n"));
    // Enough for BEGIN, SOUND, COPY and END when the line does not wait.
    Steps(4);
    EXPECT_EQ(Number(key, "D"), c.waits ? -999.0 : 1.0) << c.destination << " " << int(c.arcdu_mode);
    EXPECT_EQ(log.Count("Error in line 2SOUND channel switched off, not waiting"), logged + (c.waits ? 0 : 1))
        << c.destination;
    Post(3, key, "");
    RunPasses(1);
    ++key;
  }
}

TEST_F(ScriptInterpreterTest, SoundDestinationFromAVariableAndTheOtherChannels) {
  Start(1, Block(" COPY $DEST COCKPIT\n SOUND $DEST a.wav\n SOUND CABIN b.wav\n SOUND COCKPITOPS c.wav\n"));
  // Without WAITTOFINISH each SOUND line posts its request and moves on, so three requests fit in
  // three steps.
  Steps(5);
  EXPECT_STREQ(sound->inputs.cockpit_request_fileName, "A.WAV");
  EXPECT_STREQ(sound->inputs.cabin_request_fileName, "B.WAV");
  EXPECT_STREQ(sound->inputs.cockpitops_announcement_request_fileName, "C.WAV");
  EXPECT_EQ(sound->inputs.cockpitops_announcement_request_operation, 1);
}

TEST_F(ScriptInterpreterTest, BadSoundDestinationHoldsTheLineAndLogsEveryStep) {
  Start(1, Block(" SOUND GALLEY a.wav\n"));
  Steps(4);
  EXPECT_EQ(Thread(1).current, 1);
  EXPECT_EQ(log.Count("Error in line 2SOUND destination not recognized"), 3u);
}

TEST_F(ScriptInterpreterTest, SoundAndMusicPathsStayBelowTheAircraftFolder) {
  // "/music/../../x" goes down one folder and up two, which ends above the starting point. Both
  // lines are logged and passed over rather than held, so D is still set.
  Start(1, Block(" SOUND CABIN ../../secret.wav\n MUSIC PLAY /music/../../x\n COPY $D 1\n"));
  Steps(4);
  EXPECT_EQ(sound->inputs.cabin_announcement_request_operation, 0);
  EXPECT_EQ(sound->inputs.music_request_operation, 0);
  EXPECT_EQ(log.Count("Error in line 2SOUND file outside the aircraft folder"), 1u);
  EXPECT_EQ(log.Count("Error in line 3MUSIC folder outside the aircraft folder"), 1u);
  EXPECT_EQ(Number(1, "D"), 1);
}

TEST_F(ScriptInterpreterTest, MusicOperations) {
  Start(1, Block(" MUSIC PLAY /music/jazz\n MUSIC STOP\n MUSIC\n"));
  Steps(2);
  EXPECT_STREQ(sound->inputs.music_request_folder, "/MUSIC/JAZZ");
  EXPECT_EQ(sound->inputs.music_request_operation, 1);
  Steps(1);
  EXPECT_STREQ(sound->inputs.music_request_folder, "");
  EXPECT_EQ(sound->inputs.music_request_operation, 3);
  // A MUSIC line without operands holds the thread: three steps give three messages, and the
  // position stays at index 3.
  Steps(3);
  EXPECT_EQ(Thread(1).current, 3);
  EXPECT_EQ(log.Count("Error in line 4MUSIC needs 1 or 2 operands"), 3u);

  Start(2, Block(" MUSIC LOUDER\n"));
  Steps(2);
  EXPECT_EQ(log.Count("Error in line 2MUSIC operation not recognized"), 1u);
  EXPECT_EQ(Thread(2).current, 1);
}

TEST_F(ScriptInterpreterTest, HaltStopsOnlyItsOwnThread) {
  // One file with two blocks makes two threads. The second loops without end, so the script still
  // counts as running after the first has halted.
  Start(1, " BEGIN\n HALT\n END\n BEGIN\nLOOP ADD $N $N 1\n GOTO LOOP\n END\n");
  Steps(6);
  EXPECT_EQ(Thread(1, 0).running, 0);
  EXPECT_EQ(Thread(1, 1).running, 1);
  EXPECT_TRUE(IsScriptRunning(&registry, 1));
}

TEST_F(ScriptInterpreterTest, TextIsCutTo255CharactersAndClearedByTheTimer) {
  const std::string word(90, 'W');
  // Five words of 90 letters are joined without spaces into 450 characters, of which 255 stay. The
  // long DELAY keeps the script running while the timer is watched.
  Start(1, Block(" TEXT " + word + " " + word + " " + word + " " + word + " " + word + "\n DELAY 10000\n"));
  Steps(2);
  EXPECT_EQ(std::string(block->strOutput.text), std::string(255, 'W'));
  Steps(2);
  EXPECT_NE(+block->strOutput.text[0], '\0');
  Steps(1);
  EXPECT_EQ(+block->strOutput.text[0], '\0') << "emptied at the end of the third step after the one that wrote it";

  // The spaces in the result come from the quoted pieces, as the operands themselves are joined
  // without any.
  Start(2, Block(" TEXT \"GEAR \" 3 \" GREEN\"\n"));
  Steps(2);
  EXPECT_STREQ(block->strOutput.text, "GEAR 3 GREEN");
}

TEST_F(ScriptInterpreterTest, PartOperatorsGiveNeutralResultsWithoutAPartStore) {
  // F starts at 9, so reading 0 afterwards proves that GETFAILFLAG wrote its neutral result and
  // did not just leave the variable alone.
  Start(1, Block(" COPY $F 9\n GETFAILFLAG STARTER_1 $F\n CALCULATEFAILURE STARTER_1 $C\n"
                 " SETFAILFLAG STARTER_1 1\n REPLACEPART STARTER_1 IFFAILED\n GETFAILFLAG STARTER_1 #Demo_->u8\n"
                 " GETFAILFLAG STARTER_1\n REPLACEPART STARTER_1\n"));
  Steps(10);
  EXPECT_EQ(Number(1, "F"), 0);
  EXPECT_EQ(Number(1, "C"), 0);
  EXPECT_EQ(log.Count("Error in line KVZ Var not referenced"), 1u);
  EXPECT_EQ(log.Count("Error in line 8GETFAILFLAG needs 2 operands"), 1u);
  EXPECT_EQ(log.Count("Error in line 9REPLACEPART needs 2 or 3 operands"), 1u);
}

TEST_F(ScriptInterpreterTest, PartOperatorsReachThePartStoreOfTheLivery) {
  // The last word of the title matches the ending of the texture folder, and that folder receives
  // maintState.ini. Title, folder and parts file are all in place before the script starts.
  std::snprintf(states->aircraftTitle, sizeof states->aircraftTitle, "%s", "Regional Turboprop ABC");
  std::filesystem::create_directories(Path("Texture.ABC"));
  std::ofstream(Path("partsLifecycle.ini")) << "[METAPARTSINFO]\nSTARTER_1=RANDOM,FLIGHTHOURS,3000\n";
  Start(1, Block(" SETFAILFLAG STARTER_1 1\n GETFAILFLAG STARTER_1 $F\n"));
  Steps(4);
  EXPECT_EQ(Number(1, "F"), 1);
  char text[16];
  // Reads the file directly, because the script's own GETFAILFLAG would not show whether the flag
  // reached the disk.
  win32::GetPrivateProfileStringA("FAILFLAG", "STARTER_1", "absent", text, sizeof text,
                                  Path("Texture.ABC/maintState.ini").c_str());
  EXPECT_STREQ(text, "1");
}

}  // namespace
