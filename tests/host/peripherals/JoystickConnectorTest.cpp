#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/JoystickSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "host/peripherals/CJoystickConnector.h"
#include "platform/input/FakeJoysticks.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"

using dinput::DirectInputCall;

namespace {

#pragma pack(push, 1)
struct DemoBlock {
  uint8_t button_TCAS_pressed;
  uint16_t counter;
  double level;
  uint8_t record[4];
  uint8_t shared;
  IcpTableHeader header;
};
struct OtherBlock {
  uint8_t shared;
  uint8_t flag;
  IcpTableHeader header;
};
#pragma pack(pop)

// Ids of the demo block; the other block starts one above, so its first
// variable has the id of "Demo_->counter".
enum : uint16_t { kTcas = 0x3000, kCounter, kLevel, kRecord, kShared };

class JoystickConnectorTest : public testing::Test {
 protected:
  void SetUp() override {
    states = GetStatesSystemData(&reg);
    interface = GetInterfaceSystemData(&reg);
    IcpTableBuilder a;
    ICP_ADD(a, demo.button_TCAS_pressed, 0, 0, "EFISdata_->EFCP_controls1.button_TCAS_pressed", "unsigned char");
    ICP_ADD(a, demo.counter, 0, 0, "Demo_->counter", "unsigned short");
    ICP_ADD(a, demo.level, 0, 0, "Demo_->level", "double");
    ICP_ADD(a, demo.record, 0, 0, "Demo_->record", "struct DemoRecord");
    ICP_ADD(a, demo.shared, 0, 0, "Demo_->shared", "unsigned char");
    a.Install(demo.header, kTcas);
    IcpTableBuilder b;
    ICP_ADD(b, other.shared, 0, 0, "Demo_->shared", "unsigned char");
    ICP_ADD(b, other.flag, 0, 0, "Other_->flag", "unsigned char");
    b.Install(other.header, kCounter);
  }
  void TearDown() override {
    connector.reset();
    FreeIcpTable(demo.header);
    FreeIcpTable(other.header);
    ReleaseAllBlocks(reg);
  }

  void Settings(const std::string& text) {
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      states->settings.ParseLine(text.substr(start, end - start), section);
      start = end + 1;
    }
  }
  // What the exchange's first pass does: collect the blocks' tables.
  void Collect() {
    interface->records[0] = &demo.header;
    interface->records[1] = &other.header;
    interface->recordCount = 2;
  }
  // Enabled connector with these assignments, tables collected.
  void Start(const std::string& assignments) {
    Settings("[INTERFACE]\nJOYSTICK_INTERFACE=1\n[JOYSTICK_INTERFACE_ASSIGNMENTS]\n" + assignments);
    Collect();
    connector = std::make_unique<CJoystickConnector>(&reg);
  }
  void Press(int device, int button, bool is_pressed) {
    fake->SetButton(device, button, is_pressed);
    connector->Update();
  }

  CProp reg;
  StatesSystemData* states = nullptr;
  InterfaceSystemData* interface = nullptr;
  DemoBlock demo{};
  OtherBlock other{};
  std::shared_ptr<dinput::FakeJoystickSource> fake = std::make_shared<dinput::FakeJoystickSource>();
  dinput::ScopedJoystickSource use{fake};
  std::unique_ptr<CJoystickConnector> connector;
};

TEST_F(JoystickConnectorTest, TheSwitchIsTheRoundedSettingAndOffMeansNothingIsEverRead) {
  struct Row {
    const char* setting;
    int enabled;
  };
  for (const Row& row : {Row{"", 0}, Row{"JOYSTICK_INTERFACE=0.4", 0}, Row{"JOYSTICK_INTERFACE=0.6", 1},
                         Row{"JOYSTICK_INTERFACE=1", 1}}) {
    states->settings.Clear();
    Settings(std::string("[INTERFACE]\n") + row.setting);
    CJoystickConnector c(&reg);
    EXPECT_EQ(+c.block()->interfaceEnabled, row.enabled) << row.setting;
  }

  states->settings.Clear();
  Settings("[INTERFACE]\nJOYSTICK_INTERFACE=0\n[JOYSTICK_INTERFACE_ASSIGNMENTS]\nJ0_b3=Demo_->shared\n");
  Collect();
  fake->AddDevice();
  fake->SetButton(0, 3, true);
  connector = std::make_unique<CJoystickConnector>(&reg);
  for (int i = 0; i < 5; ++i) connector->Update();
  EXPECT_EQ(+connector->block()->JoystickInitialised, 0);
  EXPECT_EQ(fake->CallCount(DirectInputCall::Create), 0);
  EXPECT_EQ(+demo.shared, 0);
}

TEST_F(JoystickConnectorTest, LoadingWaitsSilentlyForTheCollectedTables) {
  Settings("[INTERFACE]\nJOYSTICK_INTERFACE=1\n[JOYSTICK_INTERFACE_ASSIGNMENTS]\nJ0_b0=Demo_->shared\n");
  fake->AddDevice();
  connector = std::make_unique<CJoystickConnector>(&reg);
  LogCapture log;
  connector->Update();
  EXPECT_EQ(+connector->block()->JoystickInitialised, 0);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(fake->CallCount(DirectInputCall::Create), 0);

  Collect();
  connector->Update();
  EXPECT_EQ(+connector->block()->JoystickInitialised, 1);
  EXPECT_EQ(connector->Device(0).buttonIds[0], kShared);
  Press(0, 0, true);
  EXPECT_EQ(+demo.shared, 1);
}

TEST_F(JoystickConnectorTest, AnInvertedLowerCaseAssignmentWritesOnlyWhenTheButtonChanges) {
  Start("J0_b3=-efisdata_->efcp_controls1.button_tcas_pressed\n");
  fake->AddDevice();
  demo.button_TCAS_pressed = 7;
  connector->Update();
  EXPECT_EQ(+demo.button_TCAS_pressed, 7) << "a released button that never moved writes nothing";

  struct Step {
    bool is_pressed;
    uint8_t set_by_systems;  // written before the pass, 0xFF none
    uint8_t expected;
    const char* note;
  };
  const Step steps[] = {
      {true, 0xFF, 0, "pressed: inverted to 0"},
      {true, 5, 5, "held: the systems' value stays"},
      {false, 0xFF, 1, "released: 1"},
      {false, 9, 9, "still released"},
      {true, 0xFF, 0, "pressed again"},
  };
  for (const Step& s : steps) {
    if (s.set_by_systems != 0xFF) demo.button_TCAS_pressed = s.set_by_systems;
    Press(0, 3, s.is_pressed);
    EXPECT_EQ(+demo.button_TCAS_pressed, s.expected) << s.note;
  }
}

TEST_F(JoystickConnectorTest, AButtonWritesTheWholeVariableInItsOwnType) {
  Start("J0_b0=Demo_->counter\nJ0_b1=Demo_->level\nJ0_b2=Demo_->record\nJ0_b4=-Demo_->counter\n");
  fake->AddDevice();
  demo.counter = 0xAB00;
  demo.level = 0.25;
  std::memset(demo.record, 0x5A, sizeof demo.record);
  connector->Update();

  Press(0, 0, true);
  EXPECT_EQ(+demo.counter, 1) << "not one byte into the 16-bit value";
  Press(0, 1, true);
  EXPECT_EQ(+demo.level, 1.0);
  Press(0, 2, true);
  for (uint8_t byte : demo.record) EXPECT_EQ(+byte, 0x5A) << "a record is not a number: left alone";
  Press(0, 4, true);
  EXPECT_EQ(+demo.counter, 0) << "inverted";
  Press(0, 4, false);
  EXPECT_EQ(+demo.counter, 1);
}

TEST_F(JoystickConnectorTest, NamesResolveToTheFirstCollectedTableAndWritesGoToTheNamedVariable) {
  Start("J0_b0=Demo_->shared\nJ0_b1=Other_->flag\n");
  fake->AddDevice();
  connector->Update();
  EXPECT_EQ(connector->Device(0).buttonIds[0], kShared);
  EXPECT_EQ(connector->Device(0).buttonIds[1], kCounter + 1);

  Press(0, 0, true);
  EXPECT_EQ(+demo.shared, 1);
  EXPECT_EQ(+other.shared, 0);
  // "Other_->flag" shares its id with "Demo_->level": the write still lands
  // in the flag.
  Press(0, 1, true);
  EXPECT_EQ(+other.flag, 1);
  EXPECT_EQ(+demo.level, 0.0);
}

TEST_F(JoystickConnectorTest, DevicesAreNumberedInEnumerationOrderAndMissingOnesAreSkipped) {
  Start("J1_b127=Demo_->shared\nJ2_b0=Other_->flag\nJ3_b0=Nobody_->here\n");
  LogCapture log;
  fake->AddDevice("first");
  fake->AddDevice("second");
  connector->Update();

  EXPECT_EQ(connector->Device(0).deviceNumber, -1);
  EXPECT_EQ(connector->Device(1).deviceNumber, 1);
  EXPECT_EQ(connector->Device(2).deviceNumber, 2);
  EXPECT_EQ(connector->Device(2).device, nullptr) << "only two controllers attached";
  EXPECT_EQ(connector->Device(3).deviceNumber, -1) << "its only name matched nothing";
  EXPECT_EQ(connector->Device(3).buttonIds[0], CJoystickConnector::kNoVariable);
  EXPECT_TRUE(log.Contains("CJoystickConnector: Var not found:"));
  EXPECT_TRUE(log.Contains("Nobody_->here"));
  EXPECT_EQ(fake->CallCount(DirectInputCall::CreateDevice, 0), 0);

  Press(0, 127, true);
  EXPECT_EQ(+demo.shared, 0) << "the first controller has nothing assigned";
  Press(1, 127, true);
  EXPECT_EQ(+demo.shared, 1);

  // An unplugged controller is skipped: the held button writes nothing more.
  fake->RemoveDevice(1);
  demo.shared = 0;
  connector->Update();
  fake->SetButton(1, 127, false);
  connector->Update();
  EXPECT_EQ(+demo.shared, 0);
}

TEST_F(JoystickConnectorTest, SetUpFailuresAreLoggedAndTriedAgainAtTheNextUpdate) {
  Start("J0_b0=Demo_->shared\n");
  fake->AddDevice();
  fake->SetButton(0, 0, true);
  struct Row {
    DirectInputCall call;
    const char* message;
  };
  const Row rows[] = {
      {DirectInputCall::Create, "CJoystickConnector:Could not create DxInput interface"},
      {DirectInputCall::QueryInterface, "CJoystickConnector:Could not query DInput interface"},
      {DirectInputCall::EnumDevices, "CJoystickConnector:Could not enumerate DInput interface"},
      {DirectInputCall::SetDataFormat, "CJoystickConnector:Could not set joystick format 0"},
      {DirectInputCall::CreateDevice, "CJoystickConnector:Could not create joystick device 0"},
  };
  for (const Row& row : rows) {
    LogCapture log;
    fake->FailCalls(row.call, dinput::DIERR_GENERIC);
    connector->Update();
    EXPECT_TRUE(log.Contains(row.message)) << row.message;
    EXPECT_EQ(+demo.shared, 0) << row.message;
    fake->FailCalls(row.call, dinput::DI_OK);
  }
  // A device that could not be created is not polled, but the set-up is done.
  connector->Update();
  EXPECT_EQ(+demo.shared, 0);
  EXPECT_EQ(connector->Device(0).device, nullptr);

  // With every call working a new connector sets up and the button counts.
  connector.reset();
  connector = std::make_unique<CJoystickConnector>(&reg);
  connector->Update();
  EXPECT_EQ(+demo.shared, 1);
}

TEST(JoystickAxisFieldTest, SlotsFollowTheKeyOrderOfTheExtendedState) {
  dinput::DIJOYSTATE2 state{};
  int32_t* const fields[32] = {
      &state.lX,           &state.lY,           &state.lZ,            &state.lRx,           &state.lRy,
      &state.lRz,          &state.lAX,          &state.lAY,           &state.lAZ,           &state.lARx,
      &state.lARy,         &state.lARz,         &state.lFX,           &state.lFY,           &state.lFZ,
      &state.lFRx,         &state.lFRy,         &state.lFRz,          &state.lVX,           &state.lVY,
      &state.lVZ,          &state.lVRx,         &state.lVRy,          &state.lVRz,          &state.rglSlider[0],
      &state.rglSlider[1], &state.rglASlider[0], &state.rglASlider[1], &state.rglFSlider[0], &state.rglFSlider[1],
      &state.rglVSlider[0], &state.rglVSlider[1]};
  for (int slot = 0; slot < 32; ++slot) *fields[slot] = 1000 + slot;
  for (int slot = 0; slot < 32; ++slot) EXPECT_EQ(CJoystickConnector::AxisField(&state, slot), 1000 + slot) << slot;
  EXPECT_EQ(CJoystickConnector::AxisField(&state, 32), 0);
  EXPECT_EQ(CJoystickConnector::AxisField(&state, -1), 0);
  EXPECT_EQ(CJoystickConnector::AxisField(nullptr, 0), 0);
}

TEST(ToUpperAsciiTest, OnlyLettersAToZChange) {
  char text[] = "efisData_->arcdus[0].cntrl_mode \xE9z";
  ToUpperAscii(text);
  EXPECT_STREQ(text, "EFISDATA_->ARCDUS[0].CNTRL_MODE \xE9Z");
  ToUpperAscii(nullptr);
}

}  // namespace
