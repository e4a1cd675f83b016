#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpRecordFloats.h"
#include "framework/InterfaceSystem.h"
#include "framework/SaveState.h"
#include "platform/win32/PrivateProfile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/GmtWriteInProgress.h"
#include "tests/support/LogCapture.h"

namespace {

#pragma pack(push, 1)
struct DemoBlock {
  uint16_t word;
  double value;
  uint8_t hidden;  // not part of a situation
  char text[8];
  IcpTableHeader header;
};
#pragma pack(pop)

// The state callback pair of a component with 5 bytes of private state.
uint8_t g_state[5];
int g_load_calls_with_buffer = 0;
uint16_t SaveDemo(void* buffer, uint32_t, CProp*) {
  std::memcpy(buffer, g_state, sizeof g_state);
  return sizeof g_state;
}
uint16_t LoadDemo(void* buffer, uint32_t, CProp*) {
  if (buffer) {
    ++g_load_calls_with_buffer;
    std::memcpy(g_state, buffer, sizeof g_state);
  }
  return sizeof g_state;
}

// A component that only resets on a load: it wants no bytes.
int g_reset_told = 0;
uint16_t LoadReset(void* buffer, uint32_t, CProp*) {
  if (!buffer) ++g_reset_told;
  return 0;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Kneeboard(const std::string& flt, const std::string& key) {
  char value[256];
  win32::GetPrivateProfileStringA("Kneeboard", key.c_str(), "", value, sizeof value, flt.c_str());
  return value;
}

class SituationFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    states = GetStatesSystemData(&reg);
    states->settingsRead = 1;
    block = static_cast<DemoBlock*>(AllocateZeroedBlock(sizeof(DemoBlock), "Demo System data"));
    IcpTableBuilder b;
    ICP_ADD(b, block->word, 0, 0, "Demo_->word", "unsigned short");
    ICP_ADD(b, block->value, 0, 0, "Demo_->value", "double");
    ICP_ADD(b, block->hidden, 0, ICP_NO_SITUATION, "Demo_->hidden", "unsigned char");
    ICP_ADD(b, block->text, 0, ICP_EXCLUDED, "Demo_->text", "char [8]");
    b.Install(block->header, 0x7000);
    RegisterBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);
    reg.addObject("SAVESTATE DEMO", reinterpret_cast<void*>(&SaveDemo));
    reg.addObject("LOADSTATE DEMO", reinterpret_cast<void*>(&LoadDemo));
    reg.addObject("LOADSTATE RESET", reinterpret_cast<void*>(&LoadReset));
    exchange = std::make_unique<InterfaceSystem>(&reg);
    data = GetInterfaceSystemData(&reg);
    g_load_calls_with_buffer = 0;
    g_reset_told = 0;
    base = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const char* ext : {".kz1", ".kz2", ".kzp", ".FLT", ".kz1.tmp", ".kz2.tmp", ".FLT.tmp"})
      std::remove((base + ext).c_str());
  }
  void TearDown() override {
    exchange.reset();
    ReleaseBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);
    ReleaseStatesSystemData(&reg);
  }
  void Request(const std::string& name, uint8_t control) {
    std::snprintf(data->situationFileName, sizeof data->situationFileName, "%s", name.c_str());
    data->situationTag = kSituationTag;
    data->situationControl = control;
    exchange->Run(0);
  }
  void SetValues(uint16_t word, double value, uint8_t hidden, const char* text, uint8_t state) {
    block->word = word;
    block->value = value;
    block->hidden = hidden;
    std::memset(block->text, 0, sizeof block->text);
    std::strncpy(block->text, text, sizeof block->text);
    std::memset(g_state, state, sizeof g_state);
  }
  // A ".kz1" holding the demo word only, as a save of this block would start.
  static std::string WordRecord(uint16_t value) {
    return std::string("\x00\x70\x02\x00\x00\x00", 6) + std::string(1, char(value & 0xFF)) +
           std::string(1, char(value >> 8));
  }

  CProp reg;
  StatesSystemData* states = nullptr;
  DemoBlock* block = nullptr;
  std::unique_ptr<InterfaceSystem> exchange;
  InterfaceSystemData* data = nullptr;
  std::string base;
};

}  // namespace

TEST_F(SituationFilesTest, SaveThenLoadRestoresEveryDescribedVariableByteForByte) {
  SetValues(0xBEEF, 12.5, 3, "abc", 0x11);
  Request(base, 1);
  EXPECT_EQ(+data->situationControl, 0);

  const std::string kz1 = Slurp(base + ".kz1");
  ASSERT_GE(kz1.size(), 2u);
  EXPECT_EQ(kz1.substr(0, 2), std::string("\xFD\x84", 2));
  // The demo block's records follow the states block's; "hidden" is left out,
  // the excluded text is written.
  const std::string word_record = std::string("\x00\x70\x02\x00\x00\x00\xEF\xBE", 8);
  EXPECT_NE(kz1.find(word_record), std::string::npos);
  EXPECT_EQ(kz1.find(std::string("\x02\x70", 2)), std::string::npos);
  EXPECT_NE(kz1.find(std::string("\x03\x70\x08\x00\x00\x00" "abc", 9)), std::string::npos);
  EXPECT_EQ(Slurp(base + ".kz2"), std::string("\xFD\x84", 2) + std::string(5, '\x11'));
  EXPECT_EQ(Kneeboard(base + ".FLT", "radiomsg0"), base);
  EXPECT_EQ(Kneeboard(base + ".FLT", "radiomsgkind0"), "0");

  SetValues(1, -1.0, 9, "zzzzzzz", 0x22);
  Request(base, 2);
  EXPECT_EQ(+block->word, 0xBEEF);
  EXPECT_EQ(+block->value, 12.5);
  EXPECT_EQ(+block->hidden, 9);
  EXPECT_EQ(std::string(block->text, 8), std::string("abc\0\0\0\0\0", 8));
  EXPECT_EQ(g_state[0], 0x11);
  EXPECT_EQ(g_load_calls_with_buffer, 1);
}

TEST_F(SituationFilesTest, TheGmtDateIsSavedWholeWhileAWriteOfItIsUnderWay) {
  WriteGmtTime(*states, LastSecondOf2026());
  ReadDuringGmtWrite(*states, FirstSecondOf2027(), offsetof(StatesTimeType, month), [&] { Request(base, 1); });

  // The value of the described variable of that id (time_GMT.year, month, day).
  const std::string kz1 = Slurp(base + ".kz1");
  auto saved = [&](uint8_t id, uint8_t size) {
    const std::string head{char(id), '\x05', char(size), '\0', '\0', '\0'};
    const size_t at = kz1.find(head);
    if (at == std::string::npos || kz1.size() < at + head.size() + size) return -1;
    int value = 0;
    for (int i = size - 1; i >= 0; --i) value = value * 256 + static_cast<uint8_t>(kz1[at + head.size() + i]);
    return value;
  };
  const int date = saved(2, 2) * 10000 + saved(3, 1) * 100 + saved(4, 1);
  EXPECT_TRUE(date == 20261231 || date == 20270101) << date;
}

TEST_F(SituationFilesTest, SaveTakesTheFirstFreeKneeboardSlotOrTheLast) {
  const std::string flt = base + ".FLT";
  win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "a", flt.c_str());
  win32::WritePrivateProfileStringA("Kneeboard", "radiomsg1", "b", flt.c_str());
  Request(base, 1);
  EXPECT_EQ(Kneeboard(flt, "radiomsg2"), base);
  for (int i = 0; i < 10; ++i)
    win32::WritePrivateProfileStringA("Kneeboard", ("radiomsg" + std::to_string(i)).c_str(), "x", flt.c_str());
  Request(base, 1);
  EXPECT_EQ(Kneeboard(flt, "radiomsg9"), base);
  EXPECT_EQ(Kneeboard(flt, "radiomsg8"), "x");
}

TEST_F(SituationFilesTest, PreviousFlightLoadsTheLatestKneeboardSituation) {
  const std::string saved = base + "_saved";
  SetValues(42, 0, 0, "", 0);
  Request(saved, 1);
  const std::string previous = base + " Previous flight";
  Spit(previous + ".kz1", std::string("\xFD\x84", 2) + WordRecord(7));
  win32::WritePrivateProfileStringA("Kneeboard", "radiomsg3", saved.c_str(), (previous + ".FLT").c_str());
  block->word = 0;
  Request(previous, 2);
  EXPECT_EQ(+block->word, 42);
}

TEST_F(SituationFilesTest, LoadWithoutFilesOrEntriesDoesNothing) {
  block->word = 5;
  Request(base, 2);
  EXPECT_EQ(+block->word, 5);
  EXPECT_EQ(g_load_calls_with_buffer, 0);
}

TEST_F(SituationFilesTest, ForeignTagIgnoresBothFiles) {
  Spit(base + ".kz1", std::string("\x01\x02", 2) + WordRecord(7));
  Spit(base + ".kz2", std::string("\xFD\x84", 2) + std::string(5, '\x33'));
  LogCapture log;
  Request(base, 2);
  EXPECT_EQ(+block->word, 0);
  EXPECT_EQ(g_load_calls_with_buffer, 0);
  EXPECT_TRUE(log.Contains("situation file of another kind"));
}

TEST_F(SituationFilesTest, TruncatedRecordAppliesNothingPastTheDamage) {
  // A good word record, then a value record cut short inside its bytes.
  Spit(base + ".kz1", std::string("\xFD\x84", 2) + WordRecord(7) + std::string("\x01\x70\x08\x00\x00\x00\x01\x02", 8));
  Spit(base + ".kz2", std::string("\xFD\x84", 2) + std::string(5, '\x33'));
  block->value = 3.0;
  LogCapture log;
  Request(base, 2);
  EXPECT_EQ(+block->word, 7);
  EXPECT_EQ(+block->value, 3.0);
  EXPECT_EQ(g_load_calls_with_buffer, 0);
  EXPECT_EQ(g_reset_told, 0) << "the state file beside a damaged one is not read";
  EXPECT_TRUE(log.Contains("situation file truncated"));
}

TEST_F(SituationFilesTest, HandMadeRecordOfAVariableOutsideSituationsLeavesItUntouched) {
  // "hidden" (id 0x7002) is flagged as no part of a situation; the word record after it still applies.
  Spit(base + ".kz1", std::string("\xFD\x84", 2) + std::string("\x02\x70\x01\x00\x00\x00\x05", 7) + WordRecord(7));
  block->hidden = 9;
  Request(base, 2);
  EXPECT_EQ(+block->hidden, 9);
  EXPECT_EQ(+block->word, 7);
}

TEST_F(SituationFilesTest, ShortStateFileNeverHandsACallbackFewerBytesThanItAsked) {
  Spit(base + ".kz1", std::string("\xFD\x84", 2) + WordRecord(7));
  Spit(base + ".kz2", std::string("\xFD\x84\x33\x33", 4));
  std::memset(g_state, 0, sizeof g_state);
  LogCapture log;
  Request(base, 2);
  EXPECT_EQ(+block->word, 7);
  EXPECT_EQ(g_load_calls_with_buffer, 0);
  EXPECT_EQ(g_state[0], 0);
  EXPECT_EQ(g_reset_told, 1) << "a component that wants no bytes is still told of the load";
  EXPECT_TRUE(log.Contains("situation state file truncated"));
}

TEST_F(SituationFilesTest, SaveOnAFullDiskKeepsThePreviousFilesAndReportsTheFailure) {
  // Any file of the save on a full disk: the save is reported failed with one
  // line naming that file; the situation pair stays as the previous save left it.
  for (const char* full : {".kz1", ".kz2", ".FLT"}) {
    SCOPED_TRACE(full);
    SetValues(1, 1.0, 0, "", 0x11);
    Request(base, 1);
    ASSERT_EQ(+data->situationResult, 1);
    const std::string kz1 = Slurp(base + ".kz1"), kz2 = Slurp(base + ".kz2"), flt = Slurp(base + ".FLT");
    ASSERT_FALSE(kz1.empty());
    ASSERT_FALSE(kz2.empty());

    SetValues(2, 2.0, 0, "", 0x22);
    FillDiskFor(base + full);
    LogCapture log;
    Request(base, 1);
    const bool is_flt = std::string(full) == ".FLT";
    EXPECT_EQ(+data->situationResult, is_flt ? kSituationSavedWithoutFlightFile : kSituationNotSaved);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(base + full), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("No space left on device"), std::string::npos) << log.lines()[0];
    if (std::string(full) != ".FLT") {
      EXPECT_EQ(Slurp(base + ".kz1"), kz1);
      EXPECT_EQ(Slurp(base + ".kz2"), kz2);
    }
    EXPECT_EQ(Slurp(base + ".FLT"), flt);
    for (const char* ext : {".kz1", ".kz2", ".FLT"}) EXPECT_EQ(TemporariesOf(base + ext), 0) << ext;
    for (const char* ext : {".kz1", ".kz2", ".FLT"}) std::remove((base + ext).c_str());
  }
}

// A FIFO at any of a save's names is refused as a target, with one line
// naming it, at once: written in place it would block the save for ever.
TEST_F(SituationFilesTest, SaveOverAFifoIsRefusedWithOneLogLine) {
  for (const char* ext : {".kz1", ".kz2", ".kzp", ".FLT"}) {
    SCOPED_TRACE(ext);
    for (const char* e : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + e).c_str());
    ASSERT_EQ(::mkfifo((base + ext).c_str(), 0600), 0);
    SetValues(1, 1.0, 0, "", 0x11);
    LogCapture log;
    Request(base, 1);
    const bool is_flt = std::string(ext) == ".FLT";
    EXPECT_EQ(+data->situationResult, is_flt ? kSituationSavedWithoutFlightFile : kSituationNotSaved);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string said = is_flt ? "situation saved to " + base + ".kz1 and .kz2, its flight file not, " + base + ext
                                    : "situation not saved, " + base + ext;
    EXPECT_NE(log.lines()[0].find(said + ": "), std::string::npos) << log.lines()[0];
    struct stat st {};
    EXPECT_TRUE(::lstat((base + ext).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO stays";
    for (const char* e : {".kz1", ".kz2", ".kzp", ".FLT"}) EXPECT_EQ(TemporariesOf(base + e), 0) << e;
  }
  for (const char* e : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + e).c_str());
}

// A flight file larger than any the host writes (sparse, so it costs no
// disk) is a load error naming it, and a save leaves its bytes as they were.
TEST_F(SituationFilesTest, AFlightFileLargerThanTheBoundIsALoadErrorAndIsNotWrittenOver) {
  const std::string saved = base + "_saved", flt = base + ".FLT";
  SetValues(42, 0, 0, "", 0);
  Request(saved, 1);
  win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", saved.c_str(), flt.c_str());
  const uintmax_t size = win32::kMaxProfileFileBytes + 1;
  ASSERT_EQ(::truncate(flt.c_str(), static_cast<off_t>(size)), 0);
  const std::string head = Slurp(flt).substr(0, 64);

  block->word = 0;
  {
    LogCapture log;
    Request(base, 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "InterfaceSystem: flight file larger than 1 MiB, not read " + flt + " ");
  }
  EXPECT_EQ(+block->word, 0) << "the kneeboard's situation is not found";

  LogCapture log;
  Request(base, 1);
  EXPECT_EQ(+data->situationResult, kSituationSavedWithoutFlightFile);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "InterfaceSystem: situation saved to " + base + ".kz1 and .kz2, its flight file not, " + flt +
                                ": cannot write: File too large ");
  EXPECT_EQ(std::filesystem::file_size(flt), size);
  EXPECT_EQ(Slurp(flt).substr(0, 64), head);
  EXPECT_EQ(TemporariesOf(flt), 0);
  for (const std::string& name : {saved + ".kz1", saved + ".kz2", saved + ".kzp", saved + ".FLT"})
    std::remove(name.c_str());
}

TEST_F(SituationFilesTest, RequestWaitsUntilTheSettingsWereRead) {
  states->settingsRead = 0;
  Request(base, 1);
  EXPECT_EQ(+data->situationControl, 1);
  EXPECT_TRUE(Slurp(base + ".kz1").empty());
  states->settingsRead = 1;
  exchange->Run(0);
  EXPECT_EQ(+data->situationControl, 0);
  EXPECT_FALSE(Slurp(base + ".kz1").empty());
}

// A save stopped at any step of its writes and renames, as a killed process
// stops, leaves files that load as one save: the previous one or the new one,
// never new variables with the previous engine state.
TEST_F(SituationFilesTest, ASaveStoppedAtAnyStepLoadsAsThePreviousSaveOrTheNew) {
  struct Stopped {};
  int stopped_saves = 0, loaded_new = 0;
  for (int stop_at = 1; stop_at < 100; ++stop_at) {
    SCOPED_TRACE(stop_at);
    for (const char* ext : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + ext).c_str());
    SetValues(1, 1.0, 0, "", 0x11);
    Request(base, 1);
    ASSERT_EQ(+data->situationResult, 1);

    SetValues(2, 2.0, 0, "", 0x22);
    int step = 0;
    win32::SetFileFaultHook([&](win32::FileStep, const std::string&) -> int {
      if (++step == stop_at) throw Stopped{};
      return 0;
    });
    bool is_stopped = false;
    try {
      exchange->SaveSituation(base.c_str(), kSituationTag);
    } catch (const Stopped&) {
      is_stopped = true;
    }
    win32::SetFileFaultHook({});

    SetValues(0, 0.0, 0, "", 0);
    Request(base, 2);
    const bool is_previous = block->word == 1 && block->value == 1.0 && g_state[0] == 0x11;
    const bool is_new = block->word == 2 && block->value == 2.0 && g_state[0] == 0x22;
    EXPECT_TRUE(is_previous || is_new) << "word " << block->word << ", state " << +g_state[0];
    if (!is_stopped) {
      EXPECT_TRUE(is_new);
      break;
    }
    ++stopped_saves;
    if (is_new) ++loaded_new;
  }
  EXPECT_GE(stopped_saves, 9) << "every create, write, close and rename of the three files";
  EXPECT_GT(loaded_new, 0) << "a save stopped after its sidecar landed loads as the new one";
}

// A value from a situation file that is no number, or lies beyond the float
// range, is not applied: the variable keeps its value and one line names the
// variable and the file. The records after it still apply.
TEST_F(SituationFilesTest, ANonFiniteOrHugeNumberIsNotAppliedAndIsLogged) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e39, -5.7e303}) {
    SCOPED_TRACE(bad);
    std::string value_record("\x01\x70\x08\x00\x00\x00", 6);
    value_record.append(reinterpret_cast<const char*>(&bad), sizeof bad);
    Spit(base + ".kz1", std::string("\xFD\x84", 2) + value_record + WordRecord(7));
    block->value = 3.0;
    block->word = 0;
    LogCapture log;
    Request(base, 2);
    EXPECT_EQ(+block->value, 3.0);
    EXPECT_EQ(+block->word, 7);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Demo_->value"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(base + ".kz1"), std::string::npos) << log.lines()[0];
  }
}

// Inside a record type whose layout a block registered, each float and double
// is checked; arrays of records record by record; other types pass as they are.
TEST(RecordFloats, EveryRegisteredMemberIsCheckedAndOtherTypesPass) {
#pragma pack(push, 1)
  struct Demo {
    uint8_t flag;
    float f;
    double d[2];
  };
#pragma pack(pop)
  IcpRecordFloatsBuilder().Floats(offsetof(Demo, f)).Doubles(offsetof(Demo, d), 2).Register("struct DemoFloats",
                                                                                            sizeof(Demo));
  Demo good[2] = {{0xFF, 1.5f, {2.0, -3.0}}, {0xFF, 0.0f, {1e30, 0.0}}};
  EXPECT_TRUE(FloatValuesAreSound("struct DemoFloats", &good[0], sizeof(Demo)));
  EXPECT_TRUE(FloatValuesAreSound("struct DemoFloats [2]", good, sizeof good));
  struct Row {
    const char* note;
    size_t record;
    void (*spoil)(Demo&);
  } const rows[] = {
      {"float not a number", 0, [](Demo& x) { x.f = std::numeric_limits<float>::quiet_NaN(); }},
      {"double beyond the float range", 0, [](Demo& x) { x.d[1] = 1e39; }},
      {"second record's double infinite", 1, [](Demo& x) { x.d[0] = -std::numeric_limits<double>::infinity(); }},
  };
  for (const Row& row : rows) {
    Demo spoilt[2] = {good[0], good[1]};
    row.spoil(spoilt[row.record]);
    EXPECT_FALSE(FloatValuesAreSound("struct DemoFloats [2]", spoilt, sizeof spoilt)) << row.note;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(FloatValuesAreSound("double", &nan, sizeof nan));
  const float huge[2] = {1.0f, std::numeric_limits<float>::infinity()};
  EXPECT_FALSE(FloatValuesAreSound("float [2]", huge, sizeof huge));
  EXPECT_TRUE(FloatValuesAreSound("struct NobodyRegistered", &nan, sizeof nan));
  EXPECT_TRUE(FloatValuesAreSound("__int64", &nan, sizeof nan));
}

// A flight file that is there and cannot be read (through the file layer's
// fault hook, whoever the tests run as) keeps every byte, the user's own
// sections with them; the pair is saved and one line says why the flight
// file was not written.
TEST_F(SituationFilesTest, AFlightFileThatCannotBeReadIsNotWrittenOver) {
  const std::string flt = base + ".FLT", bytes = "[Kneeboard]\r\nradiomsg0=elsewhere\r\n\r\n[Weather]\r\nmine=1\r\n";
  for (const char* e : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + e).c_str());
  std::ofstream(flt, std::ios::binary) << bytes;
  win32::SetFileFaultHook([&](win32::FileStep step, const std::string& path) {
    return step == win32::FileStep::kRead && path == flt ? EACCES : 0;
  });
  SetValues(1, 1.0, 0, "", 0x11);
  LogCapture log;
  testing::internal::CaptureStderr();
  Request(base, 1);
  testing::internal::GetCapturedStderr();
  win32::SetFileFaultHook({});
  EXPECT_EQ(+data->situationResult, kSituationSavedWithoutFlightFile);
  EXPECT_EQ(Slurp(flt), bytes);
  EXPECT_FALSE(Slurp(base + ".kz1").empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(flt + ": cannot read, not written over: Permission denied"), std::string::npos)
      << log.lines()[0];
  for (const char* e : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + e).c_str());
}

// Two savers of one name at once, each in its own process, their renames
// paced (through the file layer's hook) so that unlocked they would cross:
// the second's sidecar and ".kz1" between the first's sidecar and ".kz1",
// its ".kz2" last. Every round loads as one whole save, whichever won.
TEST_F(SituationFilesTest, TwoSaversOfOneNameAtOnceLeaveOneWholeSave) {
  using std::chrono::milliseconds;
  Request(base, 1);  // the module's variables are collected on its first pass
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const bool first = child != 0;
    // First: its ".kz1" late. Second: starts later, its ".kz2" last of all.
    win32::SetFileFaultHook([&](win32::FileStep step, const std::string& path) {
      if (step != win32::FileStep::kRename) return 0;
      const bool kz1 = path == base + ".kz1", kz2 = path == base + ".kz2", kzp = path == base + ".kzp";
      if (first && kz1) std::this_thread::sleep_for(milliseconds(100));
      if (!first && kzp) std::this_thread::sleep_for(milliseconds(40));
      if (!first && kz2) std::this_thread::sleep_for(milliseconds(160));
      return 0;
    });
    SetValues(first ? 1 : 2, first ? 1.0 : 2.0, 0, "", first ? 0x11 : 0x22);
    if (first) {
      ASSERT_EQ(::write(go[1], "g", 1), 1);
    } else {
      char byte;
      if (::read(go[0], &byte, 1) != 1) ::_exit(2);
    }
    const bool saved = exchange->SaveSituation(base.c_str(), kSituationTag) == kSituationSaved;
    win32::SetFileFaultHook({});
    if (!first) ::_exit(saved ? 0 : 1);
    ::close(go[0]);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second save failed";

    SetValues(0, 0.0, 0, "", 0);
    Request(base, 2);
    const bool is_first = block->word == 1 && block->value == 1.0 && g_state[0] == 0x11;
    const bool is_second = block->word == 2 && block->value == 2.0 && g_state[0] == 0x22;
    EXPECT_TRUE(is_first || is_second) << "word " << block->word << ", state " << +g_state[0];
  }
  for (const char* e : {".kz1", ".kz2", ".kzp", ".kzl", ".FLT"}) std::remove((base + e).c_str());
}

TEST_F(SituationFilesTest, ALoadHandsTheGmtRecordOverWholeWhileAWriteOfItIsUnderWay) {
  WriteGmtTime(*states, LastSecondOf2026());
  Request(base, 1);
  WriteGmtTime(*states, StatesTimeType{});
  // The load runs while another write of the record stands half done; the
  // record ends as one of the two, never the load's day with that write's year.
  ReadDuringGmtWrite(*states, FirstSecondOf2027(), offsetof(StatesTimeType, month), [&] { Request(base, 2); });
  const StatesTimeType gmt = ReadGmtTime(*states);
  const int date = gmt.year * 10000 + gmt.month * 100 + gmt.day_of_the_month;
  EXPECT_TRUE(date == 20261231 || date == 20270101) << date;
}

// The host's section goes into the flight file with the kneeboard entry and
// the names of the pair; the check finds a situation whole only when its
// files are there, whole, and the ones its flight file names.
TEST_F(SituationFilesTest, TheFlightFileCarriesTheHostsSectionAndTheCheckRefusesAnyOtherPair) {
  const std::string flt = base + ".FLT";
  SetSituationHostSection("Host plane", {{"ALTITUDE", "7000"}, {"SPEED", "250"}});
  SetValues(1, 1.0, 0, "", 0x11);
  Request(base, 1);
  ASSERT_EQ(+data->situationResult, kSituationSaved);
  char value[64];
  win32::GetPrivateProfileStringA("Host plane", "ALTITUDE", "", value, sizeof value, flt.c_str());
  EXPECT_STREQ(value, "7000");
  EXPECT_EQ(Kneeboard(flt, "radiomsg0"), base);
  EXPECT_EQ(CheckSituation(base.c_str(), kSituationTag), "");
  // The section is handed over once: a later save without one writes none.
  std::remove(flt.c_str());
  Request(base, 1);
  win32::GetPrivateProfileStringA("Host plane", "ALTITUDE", "", value, sizeof value, flt.c_str());
  EXPECT_STREQ(value, "");

  const std::string kz1 = Slurp(base + ".kz1"), kz2 = Slurp(base + ".kz2"), kzp = Slurp(base + ".kzp"),
                    flight = Slurp(flt);
  SetValues(2, 2.0, 0, "", 0x22);
  Request(base + "_other", 1);
  const std::string other_kz1 = Slurp(base + "_other.kz1"), other_kz2 = Slurp(base + "_other.kz2");
  struct Row {
    const char* note;
    std::string kz1, kz2, kzp;
    std::string error;  // the end of the check's line; empty: whole
  };
  const std::string cut_state = kz2.substr(0, 4);
  for (const Row& row : {Row{"whole", kz1, kz2, kzp, ""},
                         Row{"no .kz1", "", kz2, kzp, ".kz1: missing or unreadable"},
                         Row{".kz1 cut to 100 bytes", kz1.substr(0, 100), kz2, kzp, ".kz1: cut short"},
                         Row{".kz1 of another kind", "xx" + kz1.substr(2), kz2, kzp, ".kz1: empty or not a situation file"},
                         Row{"no state", kz1, "", "", ".kz2: missing or unreadable"},
                         Row{"state cut short", kz1, cut_state, "", ".kz2: cut short (4 of the 7 bytes its flight file names)"},
                         Row{"another save's .kz1", other_kz1, kz2, "", ".kz1: of another save than its flight file"},
                         Row{"another save's state", kz1, other_kz2, "", ".kz2: of another save than its flight file"}}) {
    SCOPED_TRACE(row.note);
    for (const auto& [ext, bytes] : {std::pair{".kz1", row.kz1}, {".kz2", row.kz2}, {".kzp", row.kzp}}) {
      if (bytes.empty())
        std::remove((base + ext).c_str());
      else
        Spit(base + ext, bytes);
    }
    const std::string error = CheckSituation(base.c_str(), kSituationTag);
    if (row.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      EXPECT_EQ(error.rfind(base, 0), 0u) << "the line names the file: " << error;
    }
  }
  // A flight file of an earlier save names no pair: its files load as they are.
  Spit(base + ".kz1", other_kz1);
  Spit(base + ".kz2", other_kz2);
  std::remove((base + ".kzp").c_str());
  Spit(flt, "[Kneeboard]\nradiomsg0=" + base + "\nradiomsgkind0=0\n");
  EXPECT_EQ(CheckSituation(base.c_str(), kSituationTag), "");
  EXPECT_NE(flight.find("[KVZ27 situation pair]"), std::string::npos);
  for (const char* ext : {".kz1", ".kz2", ".kzp", ".FLT"}) std::remove((base + "_other" + ext).c_str());
}

// Two saves stopped one after the other, each at any step: the files load as
// one of the three saves (the whole one before them, or either stopped one),
// never one save's variables with another's state; and the host's check
// finds them whole, its aircraft in the flight file or the ".kzh" of the
// save the pair is of.
TEST_F(SituationFilesTest, TwoSavesStoppedInARowLeaveOneWholeSave) {
  struct Stopped {};
  auto save_stopped_at = [&](int stop_at) {
    int step = 0;
    win32::SetFileFaultHook([&](win32::FileStep, const std::string&) -> int {
      if (++step == stop_at) throw Stopped{};
      return 0;
    });
    SetSituationHostSection("Host plane", {{"WORD", std::to_string(block->word)}});
    try {
      exchange->SaveSituation(base.c_str(), kSituationTag);
    } catch (const Stopped&) {
    }
    win32::SetFileFaultHook({});
  };
  // The steps a save takes: its creates, writes, closes, reads and renames.
  int steps = 0;
  win32::SetFileFaultHook([&](win32::FileStep, const std::string&) -> int { return ++steps, 0; });
  exchange->SaveSituation(base.c_str(), kSituationTag);
  win32::SetFileFaultHook({});
  int checked = 0;
  for (int first = 1; first <= steps; ++first) {
    for (int second = 1; second <= steps; ++second) {
      SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
      for (const char* ext : {".kz1", ".kz2", ".kzp", ".kzh", ".FLT"}) std::remove((base + ext).c_str());
      SetValues(1, 1.0, 0, "", 0x11);
      SetSituationHostSection("Host plane", {{"WORD", "1"}});
      Request(base, 1);
      SetValues(2, 2.0, 0, "", 0x22);
      save_stopped_at(first);
      SetValues(3, 3.0, 0, "", 0x33);
      save_stopped_at(second);

      std::string aircraft_file;
      const std::string error = CheckSituation(base.c_str(), kSituationTag, &aircraft_file);
      SetValues(0, 0.0, 0, "", 0);
      Request(base, 2);
      const int word = block->word;
      EXPECT_TRUE(word >= 1 && word <= 3 && block->value == word && g_state[0] == 0x11 * word)
          << "word " << word << ", state " << +g_state[0];
      if (error.empty()) {
        char host_word[16];
        win32::GetPrivateProfileStringA("Host plane", "WORD", "", host_word, sizeof host_word, aircraft_file.c_str());
        EXPECT_EQ(host_word, std::to_string(word)) << aircraft_file;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, steps * steps) << "every pair of stopped saves leaves a situation the host loads";
}
