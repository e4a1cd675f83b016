/*
 * Checks how script text turns into parsed lines, threads and slots. The first tests hand single
 * lines to ParseLine; the later ones write files below the install folder, let the system load
 * them by a posted request and inspect the slot found under the key. Includes are merged into the
 * including block and affect whether the script counts as signed. A script that breaks a size
 * limit is refused as a whole, which shows as a key that is not loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/scripting/ScriptTestBed.h"

namespace {

class ScriptParserTest : public ScriptTestBed {
 protected:
  // ParseLine takes a writable buffer, hence the copy of the text. That buffer is gone when the
  // caller reads the result, so ScriptLine has to hold its tokens itself and not point into the
  // text. An include index of -1 stands for a line of the script's own.
  ScriptLine Parse(const std::string& text, int include_index = -1, bool* accepted = nullptr) {
    std::string buffer = text;
    ScriptLine line;
    const bool ok = system->ParseLine(buffer.data(), line, include_index);
    if (accepted) *accepted = ok;
    return line;
  }
};

TEST_F(ScriptParserTest, SplitsLabelOperatorOperandsAndComment) {
  // The text starts in the first column, so its first word is the label. Letters are turned to
  // upper case, which is why $a is found as $A.
  const ScriptLine line = Parse("loop add $a $a 1 ; count up");
  EXPECT_STREQ(line.label, "LOOP");
  EXPECT_EQ(line.op, kOpAdd);
  EXPECT_EQ(line.operandCount, 3);
  EXPECT_STREQ(line.operand[0], "$A");
  EXPECT_STREQ(line.operand[1], "$A");
  EXPECT_STREQ(line.operand[2], "1");
}

TEST_F(ScriptParserTest, QuotesKeepBlanksAndADoubledQuoteLeavesOne) {
  // Quotes keep the blanks but not the letter case.
  ScriptLine line = Parse(" TEXT \"Hello World\" \"say \"\"hi\"\" now\"");
  EXPECT_EQ(line.op, kOpText);
  EXPECT_EQ(line.operandCount, 2);
  EXPECT_STREQ(line.operand[0], "HELLO WORLD");
  EXPECT_STREQ(line.operand[1], "SAY \"HI\" NOW");
  line = Parse(" TEXT \"A;B\"");
  EXPECT_STREQ(line.operand[0], "A") << "a ';' ends the line inside quotes too";
}

TEST_F(ScriptParserTest, LineFormsThatAreSkippedOrCarryNoOperator) {
  // The accepted column is ParseLine's return value, and true does not mean that an operator was
  // found: a lone label or a blank line returns true with kOpNone. Rejected lines leave operator
  // and label empty.
  struct Case {
    const char* text;
    bool accepted;
    uint8_t op;
    const char* label;
    const char* note;
  } cases[] = {
      {"AB", false, kOpNone, "", "two characters"},
      {"", false, kOpNone, "", "empty line"},
      {"; BEGIN", false, kOpNone, "", "comment"},
      {";KZHASH0123", false, kOpNone, "", "signature line"},
      {"\tBEGIN", true, kOpBegin, "", "tab, then operator"},
      {" BEGIN", true, kOpBegin, "", "blank, then operator"},
      {"BEGIN", true, kOpNone, "BEGIN", "operator in the first column is a label"},
      {"HERE", true, kOpNone, "HERE", "label alone"},
      {"   ; nothing", true, kOpNone, "", "blanks and a comment"},
  };
  for (const Case& c : cases) {
    bool accepted = false;
    const ScriptLine line = Parse(c.text, -1, &accepted);
    EXPECT_EQ(accepted, c.accepted) << c.note;
    EXPECT_EQ(line.op, c.op) << c.note;
    EXPECT_STREQ(line.label, c.label) << c.note;
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScriptParserTest, UnknownOperatorIsLoggedAndSkipped) {
  bool accepted = true;
  // The message quotes the line after its conversion to upper case, not as it was written.
  Parse(" jump here", -1, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(log.Count(" JUMP HERE: Operator not recongnized"), 1u);
}

TEST_F(ScriptParserTest, TokensAreCutAndOperandsBeyondTheFifthIgnored) {
  const std::string long_operand(120, 'Z');
  // The line has seven operands. The first keeps 94 of its 120 characters, and the last two, 6 and
  // 7, are dropped without failing the line.
  const ScriptLine line = Parse(" TEXT " + long_operand + " 2 3 4 5 6 7");
  EXPECT_EQ(std::strlen(line.operand[0]), 94u);
  EXPECT_EQ(line.operandCount, 5);
  EXPECT_STREQ(line.operand[4], "5");
}

TEST_F(ScriptParserTest, HashOperandsBindToDescriptorsInAnyLetterCase) {
  const ScriptLine line = Parse(" COPY #demo_->ENGINES[0].pl_in_DGR 1");
  ASSERT_EQ(line.op, kOpCopy);
  // Entry 12 is the one named "Demo_->engines[0].PL_in_dgr"; the spelling in the script differs
  // from it in case alone. The literal 1 is no '#' operand, so its reference stays null.
  EXPECT_EQ(line.ref[0].descriptor, &demo->header.Table()[12]);
  EXPECT_EQ(line.ref[0].id, 0x7100 + 12);
  EXPECT_EQ(line.ref[1].descriptor, nullptr);

  bool accepted = true;
  // An unknown '#' name rejects the line at parse time. The message counts operands from 1, so $A
  // is operand 1 and the bad name operand 2.
  Parse(" COPY $A #Demo_->nothing", -1, &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(log.Count(" COPY $A #DEMO_->NOTHING: KVZ variable in operand 2 not recongnized"), 1u);
}

TEST_F(ScriptParserTest, HashOperandsFailBeforeTheRecordsAreCollected) {
  // Names are looked up in the collected records, so with a count of 0 even a name the demo block
  // has cannot be bound.
  interface_data->recordCount = 0;
  bool accepted = true;
  Parse(" COPY #DEMO_->U8 1", -1, &accepted);
  EXPECT_FALSE(accepted);
}

TEST_F(ScriptParserTest, IncludedLinesCarryTheIncludeSuffixOnLabelsAndGotoTargets) {
  // The suffix "?1" is the include index. It keeps equal labels from different includes apart, and
  // the GOTO target needs the same suffix to find its label.
  ScriptLine line = Parse("loop goto loop", 1);
  EXPECT_STREQ(line.label, "LOOP?1");
  EXPECT_STREQ(line.operand[0], "LOOP?1");
  line = Parse(" goto loop");
  EXPECT_STREQ(line.operand[0], "LOOP");
}

TEST_F(ScriptParserTest, LoadBuildsOneThreadPerBlock) {
  Load(1, "; two blocks\n BEGIN\n COPY $A 1\nHERE\n END\n\n BEGIN\n END\n");
  ScriptSlot* slot = Slot(1);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->threadCount, 2);
  EXPECT_EQ(slot->threads[0].lineCount, 3) << "the label-only line is not stored";
  EXPECT_EQ(slot->threads[1].lineCount, 2);
  EXPECT_EQ(slot->threads[0].running, 0) << "loading starts nothing";
  // $A is the one '$' operand in the file, so there is room for one variable.
  EXPECT_EQ(slot->variableCapacity, 1);
  EXPECT_EQ(slot->isSigned, 1);
}

TEST_F(ScriptParserTest, ScriptWithoutEndOrFileLoadsNothing) {
  // With no END there is no complete block, so nothing is loaded; when complete blocks come before
  // it, as in the next test, an open block is merely dropped.
  Load(1, " BEGIN\n COPY $A 1\n");
  EXPECT_FALSE(IsScriptLoaded(&registry, 1));
  Post(5, 2, Path("missing.mgs"));
  RunPasses(1);
  EXPECT_FALSE(IsScriptLoaded(&registry, 2));
  EXPECT_EQ(system->ScriptCount(), 0);
}

TEST_F(ScriptParserTest, LinesOutsideBlocksAndBlocksWithoutEndAreDropped) {
  Load(1,
       " COPY $X 1\n"  // before the first BEGIN
       " BEGIN\n COPY $A 1\n END\n"
       " COPY $Y 2\n"  // between blocks
       " BEGIN\n COPY $B 1\n END\n"
       " COPY $Z 3\n"  // after the last END
       " BEGIN\n COPY $C 1\n");  // no END
  ScriptSlot* slot = Slot(1);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->threadCount, 2);
  // BEGIN, COPY and END: the stray copies before, between and after the blocks went into neither
  // thread.
  EXPECT_EQ(slot->threads[0].lineCount, 3);
  EXPECT_EQ(slot->threads[1].lineCount, 3);
  // END is the last stored line, so the vector holds nothing behind the closing line of a block.
  for (const ScriptThread& t : slot->threads) EXPECT_EQ(t.lines.back().op, kOpEnd);
}

TEST_F(ScriptParserTest, IncludeMergesTheFileWithItsSuffixAndKeepsTheSignature) {
  WriteFile("scriptLib/common.mgs", "lib COPY $L 7\n GOTO lib\n", true);
  WriteFile("scriptLib/second.mgs", "lib COPY $M 8\n", true);
  // The files were written below "scriptLib", while operands arrive in upper case, so the search
  // for an include has to ignore letter case.
  Load(1, " BEGIN\n INCLUDE /scriptlib/common.mgs\n INCLUDE /SCRIPTLIB/SECOND.MGS\n GOTO LIB?1\n END\n");
  ScriptSlot* slot = Slot(1);
  ASSERT_NE(slot, nullptr);
  const ScriptThread& t = slot->threads[0];
  // BEGIN, two lines from the first include, one from the second, GOTO and END make six. The
  // INCLUDE lines themselves are not stored.
  ASSERT_EQ(t.lineCount, 6);
  EXPECT_STREQ(t.lines[1].label, "LIB?0");
  EXPECT_STREQ(t.lines[2].operand[0], "LIB?0");
  EXPECT_STREQ(t.lines[3].label, "LIB?1");
  EXPECT_STREQ(t.lines[4].operand[0], "LIB?1") << "the script's own GOTO keeps the suffix it carries";
  EXPECT_EQ(slot->isSigned, 1);
}

TEST_F(ScriptParserTest, MissingOrUnsignedIncludeLeavesTheScriptUnsigned) {
  Load(1, " BEGIN\n INCLUDE /scriptLib/none.mgs\n COPY $A 1\n END\n");
  ASSERT_NE(Slot(1), nullptr);
  // A missing include costs its own line and the signature, but the rest of the script still
  // loads.
  EXPECT_EQ(Slot(1)->threads[0].lineCount, 3);
  EXPECT_EQ(Slot(1)->isSigned, 0);

  WriteFile("scriptLib/plain.mgs", " COPY $B 1\n");
  Load(2, " BEGIN\n INCLUDE /scriptLib/plain.mgs\n END\n");
  // The script itself is signed here; the unsigned include is what takes the signature away.
  EXPECT_EQ(Slot(2)->isSigned, 0);
  Load(3, " BEGIN\n END\n", false);
  EXPECT_EQ(Slot(3)->isSigned, 0);
}

TEST_F(ScriptParserTest, ASignatureTheTestCannotReachIsLogged) {
  // A comment line the parser reads but the signature test stops at.
  const std::string comment = ";" + std::string(511, 'C') + "\n";
  // The ';' and 511 more characters make a line of 512, one more than the signature test can read,
  // though the parser still takes it.
  WriteFile("scriptLib/long.mgs", comment + " COPY $B 1\n", true);
  const std::string file = Load(1, " BEGIN\n" + comment + " COPY $A 1\n END\n");
  ASSERT_NE(Slot(1), nullptr);
  EXPECT_EQ(Slot(1)->isSigned, 0);
  EXPECT_EQ(log.Count("Script file " + file + ", line 2: line too long for the signature test, script unsigned"), 1u);

  Load(2, " BEGIN\n INCLUDE /scriptLib/long.mgs\n END\n");
  ASSERT_NE(Slot(2), nullptr);
  EXPECT_EQ(Slot(2)->isSigned, 0);
  // The include is named as it was opened, with the operand's upper case.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
              return line.ends_with("/SCRIPTLIB/LONG.MGS, line 1: line too long for the signature test, script unsigned");
            }),
            1);

  Load(3, " BEGIN\n;" + std::string(510, 'C') + "\n COPY $A 1\n END\n");
  EXPECT_EQ(Slot(3)->isSigned, 1) << "511 characters are read";
}

TEST_F(ScriptParserTest, IncludeOutsideTheInstallFolderIsRefused) {
  // Signed scripts beside the install folder: in its parent, and in a sibling
  // folder whose name begins with the install folder's.
  const std::string sibling = std::filesystem::path(Path("x")).parent_path().filename().string() + "_SIB";
  // Both files are signed and hold one line, so including either would leave the slot signed with
  // three lines instead of unsigned with two.
  WriteFile("../outside.mgs", " COPY $B 1\n", true);
  WriteFile("../" + sibling + "/X.MGS", " COPY $B 1\n", true);
  struct Case {
    const char* operand;
    size_t logged;  // "INCLUDE file outside the install folder" lines
  };
  const Case cases[] = {
      {"/../OUTSIDE.MGS", 1},
      {"/LIB/../../OUTSIDE.MGS", 1},
      {"_SIB/X.MGS", 0},  // joined with a separator: a missing file below the folder
      {"C:/X.MGS", 1},
  };
  int32_t key = 1;
  for (const Case& c : cases) {
    const size_t before = log.Count(std::string("INCLUDE file outside the install folder: ") + c.operand);
    Load(key, std::string(" BEGIN\n INCLUDE ") + c.operand + "\n END\n");
    ASSERT_NE(Slot(key), nullptr) << c.operand;
    EXPECT_EQ(Slot(key)->threads[0].lineCount, 2) << c.operand << ": nothing included";
    EXPECT_EQ(Slot(key)->isSigned, 0) << c.operand;
    EXPECT_EQ(log.Count(std::string("INCLUDE file outside the install folder: ") + c.operand), before + c.logged)
        << c.operand;
    ++key;
  }
  // Both lie outside the folder TearDown removes, so they have to be deleted here.
  std::filesystem::remove(Path("../outside.mgs"));
  std::filesystem::remove_all(Path("../" + sibling));
}

TEST_F(ScriptParserTest, FilesBreakingABoundAreLoadErrorsNamingFileAndLine) {
  // The line of 5000 digits fails the whole load instead of being cut, as the 120-character
  // operand was.
  const std::string file = Load(1, " BEGIN\n COPY $A " + std::string(5000, '1') + "\n END\n");
  EXPECT_FALSE(IsScriptLoaded(&registry, 1));
  EXPECT_EQ(log.Count("Script file " + file + ", line 2: line too long, script not loaded"), 1u);

  std::string big;
  for (int i = 0; i < CScriptingSystem::kMaxScriptLines + 1; ++i) big += " BEGIN\n";
  big += " END\n";
  Load(2, big);
  EXPECT_FALSE(IsScriptLoaded(&registry, 2));

  std::string blocks;
  // Each block is valid by itself; one more than kMaxThreads makes the script fail instead of
  // loading the first blocks.
  for (int i = 0; i < ScriptPassOneCounts::kMaxThreads + 1; ++i) blocks += " BEGIN\n END\n";
  Load(3, blocks);
  EXPECT_FALSE(IsScriptLoaded(&registry, 3));
  EXPECT_EQ(system->ScriptCount(), 0);
}

}  // namespace

namespace {

TEST_F(ScriptParserTest, LinesReadAreBoundedAcrossTheScriptAndItsIncludes) {
  // Comment lines count: they are read like any other.
  std::string comments;
  // The limit concerns lines read, not lines stored: these comments add nothing to a thread but
  // use up the allowance.
  for (int i = 0; i < 60000; ++i) comments += ";\n";
  WriteFile("scriptLib/comments.mgs", comments, true);
  Load(1, " BEGIN\n INCLUDE /SCRIPTLIB/COMMENTS.MGS\n END\n");
  ASSERT_TRUE(IsScriptLoaded(&registry, 1)) << "one include within the bound";
  EXPECT_EQ(Slot(1)->isSigned, 1);

  // The second include reaches the bound on its line 39,997 (three lines of the
  // script and the first include's 60,001 with its signature before it).
  Load(2, " BEGIN\n INCLUDE /SCRIPTLIB/COMMENTS.MGS\n INCLUDE /SCRIPTLIB/COMMENTS.MGS\n END\n");
  // The line that fails is number 3 + 60,001 + 39,997 = 100,001 of those read, although each file
  // alone stays below that.
  EXPECT_FALSE(IsScriptLoaded(&registry, 2));
  // The message names the include that was being read at that moment, not the script that asked
  // for it.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
              return line.ends_with("/SCRIPTLIB/COMMENTS.MGS, line 39997: script too large, script not loaded");
            }),
            1)
      << (log.lines.empty() ? "" : log.lines.back());
}

TEST_F(ScriptParserTest, OnlyRegularFilesAreRead) {
  std::filesystem::create_directories(Path("folder.mgs"));
  Post(5, 1, Path("folder.mgs"));
  RunPasses(1);
  // Reading /dev/zero never reaches an end, so the kind of file must be tested before the first
  // read or the load would hang.
  Post(5, 2, "/dev/zero");
  RunPasses(1);
  EXPECT_EQ(system->ScriptCount(), 0);
  EXPECT_FALSE(VerifyScriptSignature("/dev/zero"));
}

}  // namespace
