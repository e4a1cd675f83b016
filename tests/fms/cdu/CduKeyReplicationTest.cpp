/*
 * Plays one cockpit seat against a simulated other seat and checks how CDU key presses travel
 * between them through the shared fmsQueue. A test either taps a local key, which should land at
 * index 0 of the queue, or calls PeerSend to put an entry there, then runs passes so that the unit
 * under test can take it. The outcome is read back from the sub-page, the unit's last signature,
 * the queue's sequence and the log lines. The log files lie in the working directory under fixed
 * names, so they are shared state that the fixture clears after each test. The tests at the end
 * put a full log, a directory, a FIFO or a link in the log's place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/SharedCockpitSystemData.h"
#include "framework/ErrorLog.h"
#include "tests/fms/cdu/CduTestBed.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace cdu_key;

// Unit 0 switched on with the initial position accepted; the other seat is
// played by writing its sends into the block.
class CduKeyReplicationTest : public CduTestBed {
 protected:
  CduKeyReplicationTest() {
    Operate(0);
    RunPasses(12);
    sc_ = GetSharedCockpitSystemData(&registry_);
  }
  ~CduKeyReplicationTest() override {
    // A leftover log would upset the next test, since several count lines or expect no file.
    // remove_all is needed because one test leaves a directory under the log's name.
    for (const char* name : {"CKVZ27FMS1.log", "CKVZ27FMS2.log", "CKVZ27FMS1.log.1", "CKVZ27FMS2.log.1"})
      std::filesystem::remove_all(name);
  }

  auto& Keys(int n = 0) { return system_->scKeys[n]; }
  // Packs page and sub-page into one byte that the tests undo with / 3 and % 3: page 6, sub-page 2
  // gives 20. Sub-page 3 leaves remainder 0, so it gives 18.
  uint8_t OwnCode(int n = 0) { return static_cast<uint8_t>(Events(n).page_id * 3 + Events(n).sub_page % 3); }
  // What the other seat's send leaves in the block.
  void PeerSend(uint8_t key, uint8_t page_code, uint16_t signature, int n = 0) {
    fmsQueueDataType& q = sc_->fmsQueue[n];
    // Runs from the old end so that each slot is copied before it is overwritten. Index 0 is the
    // newest entry and the one at index 7 drops out.
    for (int i = 7; i > 0; --i) {
      q.page_codes[i] = q.page_codes[i - 1];
      q.keys[i] = q.keys[i - 1];
      q.signatures[i] = q.signatures[i - 1];
    }
    q.page_codes[0] = page_code;
    q.keys[0] = key;
    q.signatures[0] = signature;
    ++q.sequence;
  }
  // A file that does not exist yields an empty vector, just like an empty file, so tests that need
  // the difference ask exists() instead.
  static std::vector<std::string> LogLines(const char* name = "CKVZ27FMS1.log") {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  SharedCockpitSystemData* sc_ = nullptr;
};

TEST_F(CduKeyReplicationTest, WhileNotConnectedNothingIsQueuedDroppedOrLogged) {
  sc_->connected = 0;
  PeerSend(kNext, OwnCode(), 1234);
  // Copied after the other seat's entry is in, so the comparison below shows both that the local
  // key added nothing and that the entry was left in place.
  const fmsQueueDataType before = sc_->fmsQueue[0];
  Events().sub_page_count = 3;
  Tap(kNext);
  // Both the waiting entry and the local key are NEXT, so 2 means that exactly one of them acted.
  // The unary plus passes an int by value, which gtest prints as a number even for a byte field.
  EXPECT_EQ(+Events().sub_page, 2) << "the local key acts";
  EXPECT_EQ(std::memcmp(&before, &sc_->fmsQueue[0], sizeof before), 0);
  EXPECT_FALSE(std::filesystem::exists("CKVZ27FMS1.log"));
}

TEST_F(CduKeyReplicationTest, ALocalKeyIsQueuedOnceWithItsPageAndLogged) {
  sc_->connected = 1;
  // Taken before the tap, because NEXT changes the sub-page and the entry must carry the page on
  // which the key was pressed.
  const uint8_t code = OwnCode();
  Events().sub_page_count = 3;
  Tap(kNext);
  const fmsQueueDataType& q = sc_->fmsQueue[0];
  EXPECT_EQ(+q.keys[0], kNext);
  EXPECT_EQ(+q.page_codes[0], code) << "the page the key was pressed on";
  EXPECT_NE(+q.signatures[0], 0);
  EXPECT_EQ(+q.sequence, 1) << "a held code is sent once";
  EXPECT_EQ(Keys().sc_sequence, 1);
  // The sender notes its own signature as the last one handled, so its own entry is not left
  // looking like a new one from the other seat.
  EXPECT_EQ(Keys().sc_last_signature, +q.signatures[0]);

  Tap(kPrev);
  EXPECT_EQ(+q.keys[0], kPrev);
  EXPECT_EQ(+q.keys[1], kNext);
  EXPECT_NE(+q.signatures[0], +q.signatures[1]);
  EXPECT_EQ(+q.sequence, 2);

  const std::string pg = " pg:" + std::to_string(code / 3) + " pn:" + std::to_string(code % 3) + " ";
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "FMS SC SEND sig,page k:NEXT" + pg);
  // PREV was pressed on sub-page 2, so its pn differs from the one in pg. Only the 26 characters
  // up to "k:PRE" are compared.
  EXPECT_EQ(lines[1].substr(0, 26), "FMS SC SEND sig,page k:PRE");
  EXPECT_TRUE(LogLines("CKVZ27FMS2.log").empty()) << "each unit has its own log";
}

TEST_F(CduKeyReplicationTest, ASeatForcedToBeSlaveReceivesButNeverSends) {
  sc_->connected = 1;
  sc_->broadcastNotAllowed = 1;
  Events().sub_page_count = 3;
  Tap(kNext);
  EXPECT_EQ(+sc_->fmsQueue[0].sequence, 0);
  EXPECT_EQ(+Events().sub_page, 2);
  RunPasses(10);

  // OwnCode is evaluated here, with sub-page 2 showing, so the entry matches the page and can act
  // at once.
  PeerSend(kPrev, OwnCode(), 777);
  RunPasses(1);
  EXPECT_EQ(+Events().sub_page, 1) << "the other seat's PREV acts here";
}

TEST_F(CduKeyReplicationTest, AReceivedKeyActsAndLocalKeysAreDroppedForEightPasses) {
  sc_->connected = 1;
  Events().sub_page_count = 3;
  const uint8_t code = OwnCode();
  PeerSend(kNext, code, 4321);
  RunPasses(1);
  EXPECT_EQ(+Events().sub_page, 2);
  EXPECT_EQ(Keys().sc_last_signature, 4321);
  // The 1 is PeerSend's own increment; an echo by this seat would make it 2.
  EXPECT_EQ(+sc_->fmsQueue[0].sequence, 1) << "a received key is not sent back";
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "FMS SC RECEIVE sig,page:  k:NEXT pg:" + std::to_string(code / 3) +
                          " pn:" + std::to_string(code % 3) + " ");

  // Local presses within the next 7 passes are dropped; the 8th gets through.
  int dropped = 0;
  // The pass that took NEXT came before this loop, and with the 7 drops it makes the eight of the
  // test's name. The bound of 12 ends the loop if PREV never gets through.
  for (int pass = 1; pass <= 12 && Events().sub_page == 2; ++pass) {
    Write(kPrev);
    RunPasses(1);
    if (Events().sub_page == 2) ++dropped;
  }
  EXPECT_EQ(dropped, 7);
  EXPECT_EQ(+Events().sub_page, 1);
}

TEST_F(CduKeyReplicationTest, AKeyForAnotherPageWaitsAndIsLoggedUntilThePageMatches) {
  sc_->connected = 1;
  Events().sub_page_count = 3;
  Events().sub_page = 2;
  RunPasses(1);
  const uint8_t own = OwnCode();
  // Subtracting 1 stays on the same page only because the remainder is 2 here: on page 6 it turns
  // 20 into 19.
  const uint8_t other = static_cast<uint8_t>(own - 1);  // the same page, sub-page 1
  PeerSend(kNext, other, 99);
  RunPasses(3);
  EXPECT_EQ(+Events().sub_page, 2) << "not applied on another sub-page";
  std::vector<std::string> lines = LogLines();
  // Three passes at two lines each. The entry is not consumed while it waits, which is why it can
  // still act once the page matches.
  ASSERT_EQ(lines.size(), 6u) << "two lines on every pass";
  EXPECT_EQ(lines[0], "FMS SC RECEIVE WRONG PAGE:  " + std::to_string(other) + ", " + std::to_string(own) + ", ");
  EXPECT_EQ(lines[1].substr(0, 43), "FMS SC RECEIVE WRONG DATA:  sig,page:  k:NE");

  Events().sub_page = 1;  // this seat turns to the sender's sub-page
  RunPasses(1);
  EXPECT_EQ(+Events().sub_page, 2) << "the NEXT now acts";
  lines = LogLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6].substr(0, 25), "FMS SC RECEIVE sig,page: ");
}

TEST_F(CduKeyReplicationTest, QueuedKeysActOnePerEightPassesInOrderAndALongBacklogJumpsToTheNewest) {
  sc_->connected = 1;
  const uint8_t code = OwnCode();
  // A first entry gives the unit a last signature, 10, against which later entries count as new.
  // Twenty passes are more than the eight for which a received key holds off the next.
  PeerSend(kLetterA, code, 10);
  RunPasses(20);
  ASSERT_EQ(Keys().sc_last_signature, 10);

  PeerSend(kLetterA + 1, code, 11);
  PeerSend(kLetterA + 2, code, 12);
  // From the newest, the queue now reads 13, 12, 11, 10, so the next key due is the one just in
  // front of signature 10, not the one at index 0.
  PeerSend(kLetterA + 3, code, 13);
  std::vector<int> taken_on;
  std::vector<std::string> keys;
  size_t seen = LogLines().size();
  for (int pass = 0; pass < 30; ++pass) {
    RunPasses(1);
    const std::vector<std::string> lines = LogLines();
    for (; seen < lines.size(); ++seen) {
      // rfind with position 0 tests only for a prefix, so other kinds of log line are skipped.
      if (lines[seen].rfind("FMS SC RECEIVE sig,page: ", 0) != 0) continue;
      taken_on.push_back(pass);
      keys.push_back(lines[seen].substr(lines[seen].find("k:") + 2, 1));
    }
  }
  ASSERT_EQ(taken_on.size(), 3u);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(taken_on[1] - taken_on[0], 8);
  EXPECT_EQ(taken_on[2] - taken_on[1], 8);
  EXPECT_EQ(Keys().sc_last_signature, 13);

  // Eight new entries push the last one processed out of the queue.
  for (uint16_t sig = 20; sig < 28; ++sig) PeerSend(static_cast<uint8_t>(kLetterA + sig - 20), code, sig);
  seen = LogLines().size();
  RunPasses(30);
  const std::vector<std::string> lines = LogLines();
  // With signature 10 to 13 gone from the queue there is no place to resume from. One line in 30
  // passes shows that the seven older entries are skipped, not merely delayed.
  ASSERT_EQ(lines.size(), seen + 1) << "only the newest is taken";
  EXPECT_EQ(lines.back().substr(0, 27), "FMS SC RECEIVE sig,page:  k");
  // Signature 27 carried kLetterA + 7, the letter H.
  EXPECT_NE(lines.back().find("k:H "), std::string::npos);
  EXPECT_EQ(Keys().sc_last_signature, 27);
}

TEST_F(CduKeyReplicationTest, AnOlderQueueInTheBlockIsReplacedByThisSeatsNewerOne) {
  sc_->connected = 1;
  Events().sub_page_count = 3;
  Tap(kNext);
  Tap(kPrev);
  const fmsQueueDataType mine = sc_->fmsQueue[0];
  ASSERT_EQ(+mine.sequence, 2);
  // A late copy of the other seat's block from before the second send.
  sc_->fmsQueue[0].keys[0] = kNext;
  sc_->fmsQueue[0].signatures[0] = 5555;
  // Sequence 1 is below this seat's 2, which marks the block as stale even though signature 5555
  // is unknown here.
  sc_->fmsQueue[0].sequence = 1;
  RunPasses(1);
  EXPECT_EQ(std::memcmp(&mine, &sc_->fmsQueue[0], sizeof mine), 0);
  EXPECT_EQ(+Events().sub_page, 1) << "the stale entry was not taken";
}

TEST_F(CduKeyReplicationTest, AKeyCodeNoKeyHasIsConsumedWithoutActing) {
  sc_->connected = 1;
  for (uint8_t bad : {uint8_t{11}, uint8_t{99}, uint8_t{126}, uint8_t{210}, uint8_t{255}}) {
    const uint8_t sub_page = static_cast<uint8_t>(Events().sub_page);
    // Each code gets its own signature, from 311 to 555, so every entry counts as new.
    PeerSend(bad, OwnCode(), static_cast<uint16_t>(300 + bad));
    RunPasses(2);
    EXPECT_EQ(Keys().sc_last_signature, 300 + bad) << +bad;
    EXPECT_EQ(+Events().sub_page, sub_page) << +bad;
    // A rejected code starts no eight-pass hold, so two passes are enough for each turn of the
    // loop.
    EXPECT_EQ(Keys().sc_key_block, 0) << +bad;
  }
  EXPECT_FALSE(std::filesystem::exists("CKVZ27FMS1.log"));
}

TEST_F(CduKeyReplicationTest, AFullLogIsKeptAsTheLastOneAndANewLogBegins) {
  constexpr size_t kCap = 256 * 1024;
  // A log left near its cap: the next line would pass it.
  const std::string old_text(kCap - 10, 'x');
  // The temporary stream closes at the end of this statement, so all bytes are on disk before the
  // log is written to.
  std::ofstream("CKVZ27FMS1.log", std::ios::binary) << old_text;
  system_->WriteFmsLog(0, "FMS SC RECEIVE WRONG PAGE: ", 1, 2, kLogValueAbsent, kLogValueAbsent);
  EXPECT_EQ(std::filesystem::file_size("CKVZ27FMS1.log.1"), old_text.size()) << "the full log is kept whole";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"FMS SC RECEIVE WRONG PAGE:  1, 2, "}));

  // Lines of 100 bytes that fill more than two logs: neither file passes the
  // cap, and the two hold the newest lines in order.
  const std::string text(90, 'k');
  // The lines come to about 587,000 bytes against 524,288 for two full logs, so the log rolls over
  // twice and the old contents must be gone from both files.
  const int kLines = 6000;
  for (int i = 0; i < kLines; ++i) system_->WriteFmsLog(0, text, i, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent);
  EXPECT_LE(std::filesystem::file_size("CKVZ27FMS1.log"), kCap);
  EXPECT_LE(std::filesystem::file_size("CKVZ27FMS1.log.1"), kCap);
  std::vector<std::string> lines = LogLines("CKVZ27FMS1.log.1");
  const std::vector<std::string> current = LogLines();
  lines.insert(lines.end(), current.begin(), current.end());
  ASSERT_GT(lines.size(), kCap / 100) << "a full log and the new one";
  for (size_t k = 0; k < lines.size(); ++k) {
    // The last line must be number 5999 and the others must count back from it without a gap: with
    // 3000 lines kept, the first would be number 3000.
    const int n = kLines - static_cast<int>(lines.size()) + static_cast<int>(k);
    ASSERT_EQ(lines[k], text + " " + std::to_string(n) + ", ") << k;
  }
  EXPECT_FALSE(std::filesystem::exists("CKVZ27FMS2.log"));
}

// Counts only reports that name unit 0's log, so unrelated errors do not disturb the tests. The
// context must point to an int that outlives the observer.
void CountLine(const std::string& line, void* context) {
  if (line.find("CKVZ27FMS1.log") != std::string::npos) ++*static_cast<int*>(context);
}

TEST_F(CduKeyReplicationTest, ALogThatCannotBeWrittenReportsOneLineAndKeysStillGo) {
  sc_->connected = 1;
  std::filesystem::create_directory("CKVZ27FMS1.log");  // cannot be replaced by a file
  int reports = 0;
  SetBaseErrorObserver(CountLine, &reports);
  Events().sub_page_count = 3;
  Tap(kNext);
  Tap(kPrev);
  // The observer holds a pointer to the local counter, so it is taken off before the test returns.
  SetBaseErrorObserver(nullptr, nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(+sc_->fmsQueue[0].sequence, 2);
  EXPECT_TRUE(std::filesystem::is_directory("CKVZ27FMS1.log"));
  EXPECT_EQ(TemporariesOf("CKVZ27FMS1.log"), 0);
}

// A FIFO nobody reads in the log's place takes no line and holds up no key.
TEST_F(CduKeyReplicationTest, ALogThatIsAFifoReportsOneLineAndKeysStillGo) {
  sc_->connected = 1;
  std::filesystem::remove_all("CKVZ27FMS1.log");
  // mkfifo fails if the name exists, hence the removal before it.
  ASSERT_EQ(::mkfifo("CKVZ27FMS1.log", 0600), 0);
  int reports = 0;
  SetBaseErrorObserver(CountLine, &reports);
  Events().sub_page_count = 3;
  // A blocking open for writing would wait here for a reader that never comes, and the test would
  // hang.
  Tap(kNext);
  Tap(kPrev);
  SetBaseErrorObserver(nullptr, nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(+sc_->fmsQueue[0].sequence, 2);
  EXPECT_EQ(std::filesystem::symlink_status("CKVZ27FMS1.log").type(), std::filesystem::file_type::fifo);
  std::filesystem::remove("CKVZ27FMS1.log");
}

// A link planted at the log's name takes no line, whether it names a file
// (which keeps its bytes) or dangles (nothing is created where it points);
// one line tells of it for as long as the log cannot be written.
TEST_F(CduKeyReplicationTest, ALinkAtTheLogsNameReportsOneLineAndKeysStillGo) {
  namespace fs = std::filesystem;
  sc_->connected = 1;
  fs::remove_all("CKVZ27FMS1.log");
  std::ofstream("named.log") << "named\n";
  int reports = 0;
  SetBaseErrorObserver(CountLine, &reports);
  Events().sub_page_count = 3;
  for (const char* target : {"named.log", "absent.log"}) {
    SCOPED_TRACE(target);
    fs::create_symlink(target, "CKVZ27FMS1.log");
    // Sends add up over both turns of the loop, so each turn measures from its own start: 0 to 2,
    // then 2 to 4.
    const int sequence = +sc_->fmsQueue[0].sequence;
    Tap(kNext);
    Tap(kPrev);
    EXPECT_EQ(+sc_->fmsQueue[0].sequence, sequence + 2);
    EXPECT_TRUE(fs::is_symlink("CKVZ27FMS1.log"));
    EXPECT_EQ(LogLines("named.log"), std::vector<std::string>{"named"});
    EXPECT_FALSE(fs::exists("absent.log"));
    // Removes the link itself, not its target, and frees the name for the next create_symlink.
    fs::remove("CKVZ27FMS1.log");
  }
  SetBaseErrorObserver(nullptr, nullptr);
  EXPECT_EQ(reports, 1);
  fs::remove("named.log");
}

}  // namespace
