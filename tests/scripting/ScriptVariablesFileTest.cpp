/*
 * Checks that script variables survive an unload. Names beginning "$!" go to scriptVars.ini in
 * scriptLib, those beginning "$@" to the one in the livery's Texture folder, and plain ones to
 * neither. The tests run a script to its end, unload it and read the files, or load a script again
 * under the same file name and key and look at the variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/PrivateProfile.h"
#include "tests/scripting/ScriptTestBed.h"
#include "tests/support/ReplacementWatch.h"

namespace {

class ScriptVariablesFileTest : public ScriptTestBed {
 protected:
  void SetUp() override {
    ScriptTestBed::SetUp();
    std::filesystem::create_directories(Path("scriptLib"));
    std::filesystem::create_directories(Path("Texture.ABC"));
    // The title's ending, ABC, selects the folder Texture.ABC created above.
    SetTitle("KVZ27 Regional ABC");
  }
  void SetTitle(const char* title) { std::snprintf(states->aircraftTitle, sizeof states->aircraftTitle, "%s", title); }
  std::string Read(const std::string& file, const std::string& key) {
    char value[256];
    win32::GetPrivateProfileStringA("VARS", key.c_str(), "<none>", value, sizeof value, Path(file).c_str());
    return value;
  }
  void Unload(int32_t key) {
    Post(3, key, "");
    RunPasses(1);
  }
  // Seven lines at one per step, hence the Steps(7) in the tests. The ADD stores 0.25 + 0.25 =
  // 0.5.
  const std::string script =
      " BEGIN\n COPY $!COUNT 3\n ADD $@HALF 0.25 0.25\n COPY $!WORD HELLO\n COPY $@NEG -2\n COPY $LOCAL 1\n END\n";
  const std::string reader = " BEGIN\n COPY $R $!COUNT\n COPY $!WORD $!WORD\n COPY $@HALF $@HALF\n END\n";
};

TEST_F(ScriptVariablesFileTest, UnloadWritesPersistedVariablesToTheirFiles) {
  Start(14080, script);
  Steps(7);
  // The watches have to exist before the unload, since that is when the files are written.
  ReplacementWatch global_watch(Path("scriptLib")), livery_watch(Path("Texture.ABC"));
  ASSERT_TRUE(global_watch.ok() && livery_watch.ok());
  Unload(14080);
  // Each file is saved once, with all of its variables.
  EXPECT_EQ(global_watch.Replacements("scriptVars.ini"), 1);
  EXPECT_EQ(livery_watch.Replacements("scriptVars.ini"), 1);
  // The entry name is built from the file name without extension, the key and the operand with its
  // '$'.
  EXPECT_EQ(Read("scriptLib/scriptVars.ini", "s14080_14080_$!COUNT"), "3");
  EXPECT_EQ(Read("scriptLib/scriptVars.ini", "s14080_14080_$!WORD"), "HELLO");
  EXPECT_EQ(Read("Texture.ABC/scriptVars.ini", "s14080_14080_$@HALF"), "0.500000");
  EXPECT_EQ(Read("Texture.ABC/scriptVars.ini", "s14080_14080_$@NEG"), "-2");
  EXPECT_EQ(Read("scriptLib/scriptVars.ini", "s14080_14080_$LOCAL"), "<none>");
}

TEST_F(ScriptVariablesFileTest, TheSameScriptUnderTheSameKeyGetsItsValuesBack) {
  Start(5, script);
  Steps(7);
  Unload(5);
  // The file now holds other code, yet the values return: they are tied to file name and key, not
  // to the contents.
  WriteFile("s5.mgs", reader, true);
  Post(5, 5, Path("s5.mgs"));
  RunPasses(1);
  // The script is loaded but not started, so the values were filled in by the load itself.
  EXPECT_EQ(Number(5, "!COUNT"), 3);
  EXPECT_EQ(Text(5, "!WORD"), "HELLO");
  EXPECT_EQ(Number(5, "@HALF"), 0.5);

  // Another key starts again from nothing.
  Post(5, 6, Path("s5.mgs"));
  RunPasses(1);
  EXPECT_EQ(Text(6, "!COUNT"), "0");
}

TEST_F(ScriptVariablesFileTest, ANegativeValueComesBackAsTextThatReadsAsItsNumber) {
  Start(5, script);
  Steps(7);
  Unload(5);
  WriteFile("s5.mgs", " BEGIN\n COPY $R $@NEG\n END\n", true);
  Start(5, " BEGIN\n COPY $R $@NEG\n END\n");
  // Loading restores the text "-2" and leaves the number at 0. The COPY evaluates the operand from
  // its text, so $R gets the right number after BEGIN and one more step.
  EXPECT_EQ(Number(5, "@NEG"), 0) << "stored with number 0";
  Steps(2);
  EXPECT_EQ(Number(5, "R"), -2);
}

TEST_F(ScriptVariablesFileTest, AShortTitleHasNoLiveryFile) {
  SetTitle("KVZ27 ABC");
  Start(5, script);
  Steps(7);
  Unload(5);
  EXPECT_EQ(Read("scriptLib/scriptVars.ini", "s5_5_$!COUNT"), "3");
  EXPECT_FALSE(std::filesystem::exists(Path("Texture.ABC/scriptVars.ini")));
  EXPECT_FALSE(std::filesystem::exists(Path("Texture.ABC/../scriptVars.ini")));
}

TEST_F(ScriptVariablesFileTest, ALiveryCodeNamingAnotherFolderHasNoLiveryFile) {
  // Put behind "Texture.", the ending "/.." would lead back to the install folder itself, so the
  // file is looked for there.
  SetTitle("KVZ27 Regional/..");
  Start(5, script);
  Steps(7);
  Unload(5);
  EXPECT_FALSE(std::filesystem::exists(Path("scriptVars.ini")));
}

TEST_F(ScriptVariablesFileTest, TeardownSavesEveryLoadedScript) {
  Start(1, script);
  Steps(7);
  // Destroys the system with the script still loaded and no unload posted; the reset in TearDown
  // then has nothing left to do.
  system.reset();
  EXPECT_EQ(Read("scriptLib/scriptVars.ini", "s1_1_$!COUNT"), "3");
}

}  // namespace
