#include <gtest/gtest.h>

#include <memory>

#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXListener.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"

using namespace simconnect;

namespace {

TEST(ListenerDistanceFactorTest, FollowsTheZoomWithinItsLimits) {
  struct Row {
    uint8_t category;
    double zoom, expected;
  } const rows[] = {
      {2, 0.1, 12000.0},  // zoom limited to 0.25: 1000 / (0.25 / 3)
      {2, 3.0, 1000.0},   {3, 3.0, 100.0}, {3, 6.0, 50.0},
      {0, 100.0, 3.0},    // limited to 64: 64 / (64 / 3)
      {1, 0.1, 64.0},     {1, 50.0, 64.0},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(ListenerDistanceFactor(row.category, row.zoom), row.expected)
        << +row.category << " " << row.zoom;
  }
}

class FSXListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    sound = GetSoundSystemData(&reg);
    states = GetStatesSystemData(&reg);
    sound->eyePoint = {2.0, 0.5, -1.0};
    sound->viewZoom = 1.5;
  }
  void TearDown() override {
    connector.reset();
    ReleaseAllBlocks(reg);
  }
  void View(uint32_t value) {
    const Message m = MakeEvent(FSXConnector::kEventView, value);
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }

  CProp reg;
  Server server;
  std::unique_ptr<FSXConnector> connector;
  SoundSystemData* sound = nullptr;
  StatesSystemData* states = nullptr;
};

TEST_F(FSXListenerTest, TheListenerFollowsTheViewEvent) {
  struct Row {
    uint32_t view;
    double x, y, z;
    uint8_t place;
  } const rows[] = {
      {1, -1.65, 0.0, 0.0, 1},        // 2-D cockpit: whatever the eye point says
      {2, 2.0 - 1.65, -0.5, 1.0, 1},  // virtual cockpit: at the host's eye point
      {3, 0.0, 0.0, 0.0, 1},
      {6, 0.0, 0.0, 0.0, 2},          // an outside view
  };
  for (const Row& row : rows) {
    View(row.view);
    connector->ReadHostInternalValue();
    connector->ApplyViewToListener();
    EXPECT_DOUBLE_EQ(+sound->listener_x, row.x) << row.view;
    EXPECT_DOUBLE_EQ(+sound->listener_y, row.y) << row.view;
    EXPECT_DOUBLE_EQ(+sound->listener_z, row.z) << row.view;
    EXPECT_EQ(+sound->viewType, row.place) << row.view;
    EXPECT_EQ(+sound->cameraClass, 0) << row.view;
  }
  EXPECT_FLOAT_EQ(+sound->listener_distance, 128.0f);  // 64 / (1.5 / 3)
  EXPECT_EQ(+sound->speedPitchFlag, 0);
}

bool CameraTracks() { return true; }

TEST_F(FSXListenerTest, NothingMovesWithoutAZoomOrAViewOrWhileACameraConnectorTracksTheView) {
  connector->ApplyViewToListener();  // no view event yet
  EXPECT_EQ(+sound->viewType, 0);

  View(1);
  sound->viewZoom = 0.0;
  connector->ReadHostInternalValue();
  EXPECT_DOUBLE_EQ(+sound->listener_x, 0.0);

  // The camera connector follows the host's cameras: its tracking places the listener.
  sound->viewZoom = 1.0;
  FSXConnector::SetCameraTrackingSource(&CameraTracks);
  connector->ReadHostInternalValue();
  connector->ApplyViewToListener();
  FSXConnector::SetCameraTrackingSource(nullptr);
  EXPECT_DOUBLE_EQ(+sound->listener_x, 0.0);
  EXPECT_EQ(+sound->viewType, 0);
}

TEST_F(FSXListenerTest, AHostInTheBuildRangeWithoutCameraTrackingStillPlacesTheListener) {
  // The host's build has the camera service, but no camera connector tracks
  // the view (the service is absent or the connector's level leaves tracking off).
  states->hostBuildInRange = 1;
  ASSERT_FALSE(FSXConnector::IsViewTrackedByCamera());
  View(2);
  connector->ReadHostInternalValue();
  connector->ApplyViewToListener();
  EXPECT_DOUBLE_EQ(+sound->listener_x, 2.0 - 1.65);
  EXPECT_DOUBLE_EQ(+sound->listener_y, -0.5);
  EXPECT_EQ(+sound->viewType, 1);
}

}  // namespace
