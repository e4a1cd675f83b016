#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/offsetlink/OffsetLink.h"
#include "platform/offsetlink/OffsetServer.h"

using namespace offsetlink;

namespace {

constexpr uint32_t kExchangeBufferSize = 0x8000;

class OffsetLinkTest : public testing::Test {
 protected:
  OffsetLinkTest() { Reset(); }
  ~OffsetLinkTest() override { Reset(); }

  static void Reset() {
    OffsetLinkClose();
    StopOffsetServer();
    ResetOffsetLinkCallCounts();
  }

  // Starts the server and opens the link as module start does.
  void OpenLink() {
    StartOffsetServer();
    uint32_t result = 99;
    ASSERT_TRUE(OffsetLinkOpen(kAnySimulatorVersion, &result, buffer_.data(), kExchangeBufferSize));
    ASSERT_EQ(result, kOffsetLinkOk);
  }

  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kExchangeBufferSize);
};

TEST_F(OffsetLinkTest, WithoutAServerTheOpenFailsAndNothingElseWorks) {
  uint32_t result = 0;
  EXPECT_FALSE(OffsetServerWindowExists(kOffsetServerWindowClass));
  EXPECT_FALSE(OffsetLinkOpen(kAnySimulatorVersion, &result, buffer_.data(), kExchangeBufferSize));
  EXPECT_EQ(result, kOffsetLinkNoServer);
  EXPECT_FALSE(OffsetLinkIsOpen());

  uint8_t byte = 1;
  EXPECT_FALSE(OffsetLinkWrite(0x7B91, 1, &byte, &result));
  EXPECT_EQ(result, kOffsetLinkNotOpen);
  EXPECT_FALSE(OffsetLinkRead(0x7B95, 1, &byte, &result));
  EXPECT_EQ(result, kOffsetLinkNotOpen);
  EXPECT_FALSE(OffsetLinkProcess(&result));
  EXPECT_EQ(result, kOffsetLinkNotOpen);

  const OffsetLinkCalls calls = OffsetLinkCallCounts();
  EXPECT_EQ(calls.open, 1);
  EXPECT_EQ(calls.write, 1);
  EXPECT_EQ(calls.read, 1);
  EXPECT_EQ(calls.process, 1);
  EXPECT_EQ(calls.close, 0);
}

TEST_F(OffsetLinkTest, OpenChecksBufferVersionAndTheFirstMessage) {
  struct Case {
    bool is_server_running;
    bool is_refusing;
    uint32_t version;
    uint32_t buffer_size;
    uint32_t expected;
    const char* note;
  } const cases[] = {
      {true, false, kAnySimulatorVersion, kExchangeBufferSize, kOffsetLinkOk, "any version"},
      {true, false, 7, kExchangeBufferSize, kOffsetLinkOk, "the version served"},
      {true, false, 8, kExchangeBufferSize, kOffsetLinkVersionRefused, "another version"},
      {true, true, kAnySimulatorVersion, kExchangeBufferSize, kOffsetLinkMessageFailed, "first message refused"},
      {true, false, kAnySimulatorVersion, 19, kOffsetLinkBadBuffer, "buffer too small for one message"},
      {false, false, kAnySimulatorVersion, kExchangeBufferSize, kOffsetLinkNoServer, "no server"},
  };
  for (const Case& c : cases) {
    Reset();
    if (c.is_server_running) StartOffsetServer(7);
    RefuseOffsetMessages(c.is_refusing);
    uint32_t result = 99;
    EXPECT_EQ(OffsetLinkOpen(c.version, &result, buffer_.data(), c.buffer_size), c.expected == kOffsetLinkOk)
        << c.note;
    EXPECT_EQ(result, c.expected) << c.note;
    EXPECT_EQ(OffsetLinkIsOpen(), c.expected == kOffsetLinkOk) << c.note;
  }
  // Open again while open: refused, the link stays.
  uint32_t result = 99;
  Reset();
  StartOffsetServer(7);
  ASSERT_TRUE(OffsetLinkOpen(7, &result, buffer_.data(), kExchangeBufferSize));
  EXPECT_FALSE(OffsetLinkOpen(7, &result, buffer_.data(), kExchangeBufferSize));
  EXPECT_EQ(result, kOffsetLinkAlreadyOpen);
  EXPECT_TRUE(OffsetLinkIsOpen());
  EXPECT_FALSE(OffsetLinkOpen(0, &result, nullptr, kExchangeBufferSize));
  EXPECT_EQ(result, kOffsetLinkAlreadyOpen);
}

TEST_F(OffsetLinkTest, ProcessSendsTheQueuedRequestsAsOneMessageInOrder) {
  OpenLink();
  const uint32_t messages_at_open = OffsetMessageCount();
  EXPECT_EQ(messages_at_open, 1u);  // the first message of the open

  const uint8_t standby = 1;
  const double fuel_flow_pph = 612.5;
  ASSERT_EQ(SetOffsetAreaValue<uint8_t>(0x7B95, 1), true);  // the host side's receive flag
  uint8_t rx = 0xAA;
  uint8_t echoed = 0;
  uint32_t result = 99;
  ASSERT_TRUE(OffsetLinkWrite(0x7B91, 1, &standby, &result));
  ASSERT_TRUE(OffsetLinkWrite(0x0918, 8, &fuel_flow_pph, &result));
  ASSERT_TRUE(OffsetLinkRead(0x7B95, 1, &rx, &result));
  ASSERT_TRUE(OffsetLinkRead(0x7B91, 1, &echoed, &result));  // after the write in the same message
  EXPECT_EQ(rx, 0xAA);  // nothing until the process
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B91), 0);

  ASSERT_TRUE(OffsetLinkProcess(&result));
  EXPECT_EQ(result, kOffsetLinkOk);
  EXPECT_EQ(OffsetMessageCount(), messages_at_open + 1);
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B91), 1);
  EXPECT_EQ(OffsetAreaValue<double>(0x0918), fuel_flow_pph);
  EXPECT_EQ(rx, 1);
  EXPECT_EQ(echoed, 1);

  const std::vector<OffsetRequestRecord> served = ServedOffsetRequests();
  ASSERT_EQ(served.size(), 4u);
  const OffsetRequestRecord expected[] = {{2, true, 0x7B91, 1}, {2, true, 0x0918, 8}, {2, false, 0x7B95, 1},
                                          {2, false, 0x7B91, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(served[i].message, expected[i].message) << i;
    EXPECT_EQ(served[i].is_write, expected[i].is_write) << i;
    EXPECT_EQ(served[i].offset, expected[i].offset) << i;
    EXPECT_EQ(served[i].size, expected[i].size) << i;
  }

  // Nothing queued: nothing is sent.
  ASSERT_TRUE(OffsetLinkProcess(&result));
  EXPECT_EQ(OffsetMessageCount(), messages_at_open + 1);
}

TEST_F(OffsetLinkTest, AFailedMessageLeavesTheReadDestinationsAndDropsTheQueue) {
  OpenLink();
  ASSERT_TRUE(SetOffsetAreaValue<uint8_t>(0x7B96, 1));
  RefuseOffsetMessages(true);
  uint8_t tx = 0;
  const uint8_t one = 1;
  uint32_t result = 99;
  ASSERT_TRUE(OffsetLinkRead(0x7B96, 1, &tx, &result));
  ASSERT_TRUE(OffsetLinkWrite(0x7B93, 1, &one, &result));
  EXPECT_FALSE(OffsetLinkProcess(&result));
  EXPECT_EQ(result, kOffsetLinkMessageFailed);
  EXPECT_EQ(tx, 0);
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B93), 0);

  // The link stays open; the next message carries only what is queued anew.
  RefuseOffsetMessages(false);
  EXPECT_TRUE(OffsetLinkIsOpen());
  ASSERT_TRUE(OffsetLinkRead(0x7B96, 1, &tx, &result));
  ASSERT_TRUE(OffsetLinkProcess(&result));
  EXPECT_EQ(tx, 1);
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B93), 0);

  // A server that went away fails the message the same way.
  StopOffsetServer();
  tx = 0;
  ASSERT_TRUE(OffsetLinkRead(0x7B96, 1, &tx, &result));
  EXPECT_FALSE(OffsetLinkProcess(&result));
  EXPECT_EQ(result, kOffsetLinkMessageFailed);
  EXPECT_EQ(tx, 0);
}

TEST_F(OffsetLinkTest, RequestsMustLieInsideTheAreaAndFitTheBuffer) {
  StartOffsetServer();
  std::vector<uint8_t> small(64);
  uint32_t result = 99;
  ASSERT_TRUE(OffsetLinkOpen(kAnySimulatorVersion, &result, small.data(), 64));
  uint8_t bytes[64] = {};
  struct Case {
    uint32_t offset, size;
    void* pointer;
    uint32_t expected;
    const char* note;
  } const cases[] = {
      {0xFFFF, 2, bytes, kOffsetLinkBadRequest, "runs past the area"},
      {0x10000, 1, bytes, kOffsetLinkBadRequest, "starts past the area"},
      {0x1000, 0, bytes, kOffsetLinkBadRequest, "no bytes"},
      {0x1000, 1, nullptr, kOffsetLinkBadRequest, "no pointer"},
      {0x1000, 49, bytes, kOffsetLinkBufferFull, "more than the buffer holds"},
      {0xFFFF, 1, bytes, kOffsetLinkOk, "last byte of the area"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetLinkRead(c.offset, c.size, c.pointer, &result), c.expected == kOffsetLinkOk) << c.note;
    EXPECT_EQ(result, c.expected) << c.note;
    EXPECT_EQ(OffsetLinkWrite(c.offset, c.size, c.pointer, &result), c.expected == kOffsetLinkOk) << c.note;
    EXPECT_EQ(result, c.expected) << c.note;
  }
  // 64 bytes hold the end word and four one-byte requests of 13 bytes each
  // (two queued above); a fifth no longer fits, until a process empties the
  // queue.
  EXPECT_TRUE(OffsetLinkWrite(0x2000, 1, bytes, &result));
  EXPECT_TRUE(OffsetLinkWrite(0x2001, 1, bytes, &result));
  EXPECT_FALSE(OffsetLinkWrite(0x2002, 1, bytes, &result));
  EXPECT_EQ(result, kOffsetLinkBufferFull);
  ASSERT_TRUE(OffsetLinkProcess(&result));
  EXPECT_TRUE(OffsetLinkWrite(0x2000, 44, bytes, &result));
  EXPECT_FALSE(OffsetLinkWrite(0x2000, 1, bytes, &result));
  EXPECT_EQ(result, kOffsetLinkBufferFull);
}

TEST_F(OffsetLinkTest, CloseEndsTheLinkAndDropsWhatIsQueued) {
  OpenLink();
  const uint8_t one = 1;
  uint32_t result = 99;
  ASSERT_TRUE(OffsetLinkWrite(0x7B93, 1, &one, &result));
  OffsetLinkClose();
  EXPECT_FALSE(OffsetLinkIsOpen());
  EXPECT_FALSE(OffsetLinkProcess(&result));
  EXPECT_EQ(result, kOffsetLinkNotOpen);

  ASSERT_TRUE(OffsetLinkOpen(kAnySimulatorVersion, &result, buffer_.data(), kExchangeBufferSize));
  ASSERT_TRUE(OffsetLinkProcess(&result));
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B93), 0);
  EXPECT_EQ(OffsetLinkCallCounts().close, 1);
}

TEST(OffsetServerPort, TheHostSwitchesTheServerOnAndFeedsTheAreaThroughItsPort) {
  const OffsetServerPort* port = kvz27_OffsetServerPort();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->version, kOffsetServerPortVersion);
  port->start(kDefaultSimulatorVersion);
  EXPECT_TRUE(OffsetServerWindowExists("UIPCMAIN"));
  EXPECT_FALSE(OffsetServerWindowExists("UIPCMAIN2"));
  const uint8_t flags[4] = {1, 0, 0, 1};
  EXPECT_TRUE(port->write_area(0x7B99, flags, 2));
  EXPECT_FALSE(port->write_area(0xFFFF, flags, 2));
  uint8_t back[2] = {};
  EXPECT_TRUE(port->read_area(0x7B99, back, 2));
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(port->message_count(), 0u);
  port->stop();
  EXPECT_FALSE(IsOffsetServerRunning());
  // The area is still there to look at after the stop.
  EXPECT_EQ(OffsetAreaValue<uint8_t>(0x7B99), 1);
}

}  // namespace
