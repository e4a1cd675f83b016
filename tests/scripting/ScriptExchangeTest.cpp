/*
 * Tests how script variable writes travel between two connected seats through an eight-entry queue
 * in the shared block. One seat is master: its scripts run and each write is pushed to the front
 * of the queue with a new sequence number. The other is slave: on each pass it applies the entries
 * newer than the last one it followed, oldest first. Variables travel as a numeric code of their
 * name, not as text. PeerWrite and BecomeSlave play the other seat by changing the block directly,
 * and the results are read back from the demo variables and two logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/ErrorLog.h"
#include "tests/scripting/ScriptTestBed.h"

namespace {

// Records every base log line while it lives.
class BaseLogCapture {
 public:
  BaseLogCapture() {
    // The observer keeps a raw pointer to this object, so a capture must stay at one address while
    // it lives. Lines logged before it is constructed are not seen.
    SetBaseErrorObserver([](const std::string& line, void* self) { static_cast<BaseLogCapture*>(self)->lines.push_back(line); },
                         this);
  }
  // Clearing the observer here stops later log lines from reaching a destroyed object.
  ~BaseLogCapture() { SetBaseErrorObserver(nullptr, nullptr); }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines;
};

// Recomputes the name code independently of the tested code: each character, taken as signed,
// times its position from 1, summed modulo 2^32. "ab" gives 97 * 1 + 98 * 2 = 293. Different names
// can give the same sum.
int32_t Code(const char* name) {
  uint32_t sum = 0;
  for (uint32_t i = 1; name[i - 1] != '\0'; ++i) sum += static_cast<uint32_t>(static_cast<int8_t>(name[i - 1])) * i;
  return static_cast<int32_t>(sum);
}

std::string Line(const char* message) {
  return FormatBaseErrorLine(message, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent);
}

class ScriptExchangeTest : public ScriptTestBed {
 protected:
  // The other seat's write arriving in the block's queue.
  void PeerWrite(const char* name, double value) {
    // The shift runs from the last slot down, because going upwards would copy entry 0 into every
    // slot. The oldest entry falls off the end.
    scExchangeVarData& q = block->scExchangeVar;
    for (int i = 7; i > 0; --i) {
      q.nameCode[i] = q.nameCode[i - 1];
      q.value[i] = q.value[i - 1];
      q.sequence[i] = q.sequence[i - 1];
    }
    q.nameCode[0] = Code(name);
    q.value[0] = value;
    // After the shift, slot 1 holds the previous newest number, so this one follows it. The cast
    // makes 255 wrap to 0.
    q.sequence[0] = static_cast<uint8_t>(q.sequence[1] + 1);
  }
  // Connected, with the other seat's higher number published.
  void BecomeSlave() {
    // The connection flag and the higher number must both be in place before the pass, since the
    // pass decides the role. The test's own number plus one is just enough to lose the master
    // role.
    shared->connected = 1;
    block->sc_scriptLeaderHash = system->LeaderNumber() + 1;
    RunPasses(1);
    ASSERT_TRUE(system->SlaveRole());
  }
  BaseLogCapture base;
};

TEST_F(ScriptExchangeTest, MasterQueuesScriptWritesNewestFirstAndDropsTheOldest) {
  shared->connected = 1;
  std::string text = " BEGIN\n";
  for (int i = 1; i <= 9; ++i) text += " COPY #Demo_->i32 " + std::to_string(i * 10) + "\n";
  text += " COPY #Demo_->f64 2.5\n END\n";
  Start(1, text);
  // One step for BEGIN and ten for the COPY lines. END has not run yet.
  Steps(11);
  EXPECT_FALSE(system->SlaveRole());
  // The unary plus hands the macro a copied value instead of a reference to the field, and makes a
  // uint8_t count and print as a number.
  EXPECT_EQ(+demo->f64, 2.5);  // still written locally
  const scExchangeVarData& q = block->scExchangeVar;
  EXPECT_EQ(+q.nameCode[0], Code("Demo_->f64"));
  EXPECT_EQ(+q.value[0], 2.5);
  EXPECT_EQ(+q.sequence[0], 38);  // ten writes after 28
  // The f64 write sits in slot 0, so slot 1 holds 90 and slot 7 holds 30. The writes of 10 and 20
  // have been pushed out.
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(+q.nameCode[i], Code("Demo_->i32"));
    EXPECT_EQ(+q.value[i], (10 - i) * 10.0);
    EXPECT_EQ(+q.sequence[i], 38 - i);
  }
  const auto logged = base.Starting("Scripting SetVar: ");
  ASSERT_EQ(logged.size(), 10u);
  // The log shows 2 for the value 2.5, while the queue entry keeps the fraction.
  EXPECT_EQ(logged.back(), FormatBaseErrorLine("Scripting SetVar: ", Code("Demo_->f64"), 2, kLogValueAbsent));
  // Ten queued writes, plus one for each 64 passes while master.
  EXPECT_GE(+block->scExchangeVarChangeCount, 10);
}

TEST_F(ScriptExchangeTest, NothingIsQueuedUnconnectedAsSlaveOrWithBroadcastingOff) {
  struct Case {
    uint8_t connected, broadcast_off;
    bool higher_published;
    bool slave;
  };
  Start(1, " BEGIN\n COPY #Demo_->u8 5\n END\n");  // unconnected
  Steps(2);
  EXPECT_EQ(+demo->u8, 5);
  EXPECT_EQ(+block->scExchangeVar.nameCode[0], 0);
  // The block is not reset between the cases, so the second starts in the slave role left by the
  // first. The sequence number must still be 28 after both.
  for (const Case c : {Case{1, 0, true, true}, Case{1, 1, false, true}}) {
    SCOPED_TRACE(testing::Message() << +c.connected << +c.broadcast_off << c.higher_published);
    shared->connected = c.connected;
    shared->broadcastNotAllowed = c.broadcast_off;
    block->sc_scriptLeaderHash = c.higher_published ? system->LeaderNumber() + 1 : 0;
    RunPasses(1);
    EXPECT_EQ(system->SlaveRole(), c.slave);
    // Queues by a direct call, because a slave stops its scripts and a COPY line would prove
    // nothing.
    ScriptOperandRef ref{&demo->header.Table()[0], 0};
    system->QueueExchangeVariable(ref, 7);
    EXPECT_EQ(+block->scExchangeVar.nameCode[0], 0);
    EXPECT_EQ(+block->scExchangeVar.sequence[0], 28);
  }
}

TEST_F(ScriptExchangeTest, EntriesQueuedBeforeTheConnectionAreNeverApplied) {
  PeerWrite("Demo_->u8", 5);
  RunPasses(3);  // unconnected: the newest sequence number is followed
  BecomeSlave();
  RunPasses(2);
  EXPECT_EQ(+demo->u8, 0);
  PeerWrite("Demo_->u16", 6);
  RunPasses(1);
  EXPECT_EQ(+demo->u16, 6);
  EXPECT_EQ(+demo->u8, 0);
}

TEST_F(ScriptExchangeTest, SlaveAppliesNewWritesOldestFirstAndOnlyOnce) {
  BecomeSlave();
  PeerWrite("Demo_->i32", 1);
  PeerWrite("Demo_->i32", 2);
  RunPasses(1);
  EXPECT_EQ(+demo->i32, 2);  // the newer one last
  // Each line holds the code, the queue slot and the value. Slot 1 comes before slot 0, which is
  // the oldest-first order.
  EXPECT_EQ(base.Starting("ScriptReceive: "),
            (std::vector<std::string>{FormatBaseErrorLine("ScriptReceive: ", Code("Demo_->i32"), 1, 1),
                                      FormatBaseErrorLine("ScriptReceive: ", Code("Demo_->i32"), 0, 2)}));
  // Clearing the variable reveals a repeated write: if the entry were applied again, it would
  // return to 2.
  demo->i32 = 0;
  RunPasses(2);
  EXPECT_EQ(+demo->i32, 0);
}

TEST_F(ScriptExchangeTest, MoreWritesThanTheQueueHoldsApplyTheEightNewest) {
  BecomeSlave();
  for (int i = 1; i <= 9; ++i) PeerWrite("Demo_->f64", i);
  RunPasses(1);
  const auto received = base.Starting("ScriptReceive: ");
  ASSERT_EQ(received.size(), 8u);
  // Nine writes into eight slots lose the first, so the oldest one left is the value 2 in slot 7.
  EXPECT_EQ(received.front(), FormatBaseErrorLine("ScriptReceive: ", Code("Demo_->f64"), 7, 2));
  EXPECT_EQ(received.back(), FormatBaseErrorLine("ScriptReceive: ", Code("Demo_->f64"), 0, 9));
  EXPECT_EQ(+demo->f64, 9);
}

TEST_F(ScriptExchangeTest, ReceivedValuesAreWrittenByTypeAndBadOnesChangeNothing) {
  // The fraction is dropped first and the rest wraps to the size of the type: 300.7 becomes 300,
  // then 300 - 256 = 44. In the same way -70000 becomes -4464 in 16 bits.
  system->SetVarICPAsDouble(Code("Demo_->u8"), 300.7);
  EXPECT_EQ(+demo->u8, 44);
  system->SetVarICPAsDouble(Code("Demo_->ul32"), 4000000000.0);
  EXPECT_EQ(+demo->ul32, 4000000000u);
  system->SetVarICPAsDouble(Code("Demo_->s16"), -70000.9);
  EXPECT_EQ(+demo->s16, static_cast<int16_t>(-70000));
  system->SetVarICPAsDouble(Code("Demo_->f32"), 0.1);
  EXPECT_EQ(+demo->f32, 0.1f);

  // Starting from 4 rather than 0 shows a refused value apart from one written as zero.
  demo->f64 = 4;
  demo->i32 = 4;
  demo->f32 = 4;
  system->SetVarICPAsDouble(Code("Demo_->f64"), std::numeric_limits<double>::quiet_NaN());
  system->SetVarICPAsDouble(Code("Demo_->i32"), std::numeric_limits<double>::infinity());
  system->SetVarICPAsDouble(Code("Demo_->f32"), 1e300);
  EXPECT_EQ(+demo->f64, 4);
  EXPECT_EQ(+demo->i32, 4);
  EXPECT_EQ(+demo->f32, 4);

  system->SetVarICPAsDouble(0x1234abcd, 1);
  EXPECT_EQ(log.Count("SetVarICPAsDouble: KVZ var not found : 1234abcd"), 1u);
  system->SetVarICPAsDouble(Code("Demo_->i64"), 1);
  EXPECT_EQ(+demo->i64, 0);
  EXPECT_EQ(log.Count("KVZ Var Type not recognized: __int64"), 1u);
  system->SetVarICPAsDouble(Code("Demo_->mislabelled"), 1);  // size disagrees with "int"
  EXPECT_EQ(+demo->mislabelled, 0);
}

TEST_F(ScriptExchangeTest, AWriteForANameCodeTwoVariablesShareIsRefused) {
  // 'j' * 8 + 'a' * 9 == 'a' * 8 + 'i' * 9: two names, one code.
  ASSERT_EQ(Code("Demo_->ja"), Code("Demo_->ai"));
  struct Pair {
    uint8_t ja, ai;
    IcpTableHeader header;
  };
  auto* pair = static_cast<Pair*>(AllocateZeroedBlock(sizeof(Pair), "Pair System data"));
  IcpTableBuilder b;
  ICP_ADD(b, pair->ja, 1, 0, "Demo_->ja", "unsigned char");
  ICP_ADD(b, pair->ai, 1, 0, "Demo_->ai", "unsigned char");
  // The second table is complete and registered before BecomeSlave runs its pass, so the names of
  // both tables are there to be compared.
  b.Install(pair->header, 0x7200);
  RegisterBlock(&registry, "Pair System data", pair, "ICP Pair System", &pair->header);
  interface_data->records[1] = &pair->header;
  interface_data->recordCount = 2;

  BecomeSlave();
  EXPECT_EQ(system->SharedNameCodes(), std::vector<int32_t>{Code("Demo_->ja")}) << "the demo names share none";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(Code("Demo_->ja")));
  EXPECT_EQ(log.Count(std::string("Shared cockpit: Demo_->ja and Demo_->ai share the name code ") + hex +
                      "; writes received for it are refused"),
            1u);
  // Only the code travels, so the receiver cannot tell which of the two was meant and leaves both
  // alone.
  PeerWrite("Demo_->ai", 5);
  PeerWrite("Demo_->u8", 6);
  RunPasses(2);
  EXPECT_EQ(+pair->ja, 0);
  EXPECT_EQ(+pair->ai, 0);
  EXPECT_EQ(+demo->u8, 6) << "the other writes still apply";
  EXPECT_EQ(log.Count(std::string("SetVarICPAsDouble: KVZ var name code shared by several variables, not written : ") + hex),
            1u);
  EXPECT_EQ(log.Count(std::string("Shared cockpit: Demo_->ja and Demo_->ai share the name code ") + hex +
                      "; writes received for it are refused"),
            1u)
      << "found once";
}

TEST_F(ScriptExchangeTest, BadEntriesAreSkippedAndTheRestStillApplied) {
  BecomeSlave();
  PeerWrite("Demo_->u8", 3);
  PeerWrite("Demo_->nothing", 1);
  PeerWrite("Demo_->i64", 1);
  PeerWrite("Demo_->u16", 4);
  // Slot 0 holds u16, slot 1 i64, slot 2 the unknown name and slot 3 u8, so this blanks the i64
  // write.
  block->scExchangeVar.nameCode[1] = 0;  // an empty entry
  RunPasses(1);
  EXPECT_EQ(+demo->u8, 3);
  EXPECT_EQ(+demo->u16, 4);
  EXPECT_EQ(log.Count(std::string("SetVarICPAsDouble: KVZ var not found : ") +
                      [] { char h[16]; std::snprintf(h, sizeof h, "%x", Code("Demo_->nothing")); return std::string(h); }()),
            1u);
  // The unknown name is logged as received before its lookup fails, while the blanked entry logs
  // nothing. That leaves three lines.
  EXPECT_EQ(base.Starting("ScriptReceive: ").size(), 3u);
}

TEST_F(ScriptExchangeTest, RoleIsAnnouncedOncePerChangeAndSlaveStopsItsScripts) {
  shared->connected = 1;
  // This script never reaches END by itself, so if it stops later, the role change stopped it.
  Start(1, " BEGIN\nLOOP GOTO LOOP\n END\n");
  RunPasses(10);
  EXPECT_EQ(+block->sc_scriptLeaderHash, 0u);
  EXPECT_TRUE(base.Starting("ScriptSCMode: ").empty());  // nothing published yet
  RunPasses(64);  // the master publishes its number
  EXPECT_EQ(+block->sc_scriptLeaderHash, system->LeaderNumber());
  EXPECT_EQ(std::string(block->strOutput.text), "Shared Cockpit: Scripting in the master mode");
  RunPasses(64);
  EXPECT_EQ(base.Starting("ScriptSCMode: "), std::vector<std::string>{Line("ScriptSCMode: Master")});
  EXPECT_TRUE(IsScriptRunning(&registry, 1));

  block->sc_scriptLeaderHash = system->LeaderNumber() + 1;  // a higher number arrives
  RunPasses(1);
  EXPECT_TRUE(system->SlaveRole());
  EXPECT_EQ(std::string(block->strOutput.text), "Shared Cockpit: Scripting in the slave mode");
  // Together with the pass above this makes 64. The role and the screen text changed on the first
  // of them, while the log line and the stopped script are checked only here.
  RunPasses(63);
  EXPECT_EQ(base.Starting("ScriptSCMode: "), (std::vector<std::string>{Line("ScriptSCMode: Master"), Line("ScriptSCMode: Slave")}));
  EXPECT_FALSE(IsScriptRunning(&registry, 1));
  EXPECT_EQ(+block->sc_scriptLeaderHash, system->LeaderNumber() + 1);  // a slave does not publish
  // The file name of the slot is sent back as a start request, so the refusal cannot come from a
  // missing script.
  Post(1, 1, Slot(1)->fileName);
  RunPasses(1);
  EXPECT_FALSE(IsScriptRunning(&registry, 1));  // and cannot start scripts by request
}

}  // namespace
