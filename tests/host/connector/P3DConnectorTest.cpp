#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "blocks/FDESystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/SettingsTable.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/P3DConnector.h"
#include "platform/camera/KitModule.h"
#include "tests/support/BlockCleanup.h"

using namespace camera;

namespace {

std::vector<std::string> g_log;  // what the host was asked, in order

// A host camera: its information and control interfaces in one object.
class FakeCamera final : public ICameraInfo, public ICameraControl {
 public:
  explicit FakeCamera(std::string n) : name(std::move(n)) {}
  HRESULT QueryInterface(const Guid& id, void** out) override {
    if (id == kIdCameraInfo) *out = static_cast<ICameraInfo*>(this);
    else if (id == kIdCameraControl) *out = static_cast<ICameraControl*>(this);
    else return *out = nullptr, E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  HRESULT GetAngles(float* a, float* b, float* c) override { return *a = 10, *b = -20, *c = 90, S_OK; }
  HRESULT GetPosition(double* lat, double* lon, double* third) override {
    return *lat = lat_deg, *lon = lon_deg, *third = 0, S_OK;
  }
  HRESULT GetEyeOffset(float* x, float* y, float* z) override { return *x = 2, *y = 0.5f, *z = -1, S_OK; }
  const char* GetName() override { return has_name ? name.c_str() : nullptr; }
  bool IsInsideView() override { return inside; }
  bool IsActive() override { return active; }
  double GetDistance_m() override { return 50.0; }
  HRESULT SelectView(const char* view) override { return g_log.push_back("select " + std::string(view)), S_OK; }
  HRESULT ResetView() override { return g_log.push_back("reset"), S_OK; }
  HRESULT SetViewParameter(float v) override { return g_log.push_back("parameter " + std::to_string(v)), S_OK; }

  std::string name;
  bool has_name = true, inside = false, active = false;
  double lat_deg = 0, lon_deg = 0;
  int refs = 0;
};

class FakeSystem final : public ICameraSystem {
 public:
  HRESULT QueryInterface(const Guid&, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  uint32_t GetCameraCount() override { return static_cast<uint32_t>(cameras.size()); }
  HRESULT ListCameras(ICameraInfo** out, uint32_t* count) override {
    *count = std::min<uint32_t>(*count, GetCameraCount());
    for (uint32_t i = 0; i < *count; ++i) out[i] = cameras[i].get(), cameras[i]->AddRef();
    return S_OK;
  }
  HRESULT RegisterCallback(const char* name, ICameraCallback*) override {
    return g_log.push_back("register " + std::string(name)), S_OK;
  }
  HRESULT UnregisterCallback(const char* name, ICameraCallback*) override {
    return g_log.push_back("unregister " + std::string(name)), S_OK;
  }
  FakeCamera& Add(const std::string& name) { return *cameras.emplace_back(std::make_unique<FakeCamera>(name)); }

  std::vector<std::unique_ptr<FakeCamera>> cameras;
  int refs = 0;
};

class FakeService final : public ICameraService {
 public:
  HRESULT QueryInterface(const Guid&, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  HRESULT QueryCameraInterface(const Guid& id, void** out) override {
    if (!(id == kIdCameraSystem)) return *out = nullptr, E_NOINTERFACE;
    system.AddRef();
    return *out = &system, S_OK;
  }
  FakeSystem system;
  int refs = 0;
};

class FakeRoot final : public IKitRoot {
 public:
  HRESULT QueryInterface(const Guid&, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  HRESULT QueryService(const Guid& service, const Guid& id, void** out) override {
    if (!(service == kIdCameraService && id == kIdCameraService)) return *out = nullptr, E_FAIL;
    this->service.AddRef();
    return *out = &this->service, S_OK;
  }
  FakeService service;
  int refs = 0;
};

FakeRoot* g_root = nullptr;
int g_entry_calls = 0;
HRESULT Entry(const Guid& id, void** out) {
  ++g_entry_calls;
  if (!(id == kIdKitRoot)) return *out = nullptr, E_NOINTERFACE;
  g_root->AddRef();
  return *out = g_root, S_OK;
}

uint16_t g_build = 0;
uint16_t Build() { return g_build; }

class P3DConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_root = &root;
    g_entry_calls = 0;
    g_build = 11345;
    FSXConnector::SetHostBuildSource(&Build);
    OfferKitModule("PDK.DLL", "GetPdk", &Entry, &Entry);
    sound = GetSoundSystemData(&reg);
    fde = GetFDESystemData(&reg);
  }
  void TearDown() override {
    connector.reset();
    WithdrawKitModule();
    FSXConnector::SetHostBuildSource(nullptr);
    ReleaseAllBlocks(reg);
  }
  void Level(const char* value) {
    std::string section;
    SettingsTable& settings = GetStatesSystemData(&reg)->settings;
    settings.ParseLine("[DEBUG]", section);
    settings.ParseLine(std::string("P3D_CONNECTOR_LEVEL=") + value, section);
  }
  void Construct() { connector = std::make_unique<P3DConnector>(&reg); }
  FakeSystem& System() { return root.service.system; }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(g_log.begin(), g_log.end(), entry)); }

  CProp reg;
  FakeRoot root;
  std::unique_ptr<P3DConnector> connector;
  SoundSystemData* sound = nullptr;
  FDESystemData* fde = nullptr;
};

TEST_F(P3DConnectorTest, LevelsAreRoundedAndDecideHowFarTheConnectorGoes) {
  struct Row {
    const char* value;
    uint8_t level;
    int entry_calls;
    bool connected, has_callback, registers;
  } const rows[] = {
      {"0", 0, 0, false, false, false},  {"1", 1, 0, false, false, false}, {"2.4", 2, 1, false, false, false},
      {"3", 3, 1, true, true, false},    {"3.6", 4, 1, true, true, true},  {nullptr, 4, 1, true, true, true},
  };
  for (const Row& row : rows) {
    TearDown();
    SetUp();
    if (row.value) Level(row.value);
    Construct();
    System().cameras.clear();
    System().Add("Virtual Cockpit");
    connector->UpdateCameraTracking();
    const std::string note = row.value ? row.value : "default";
    EXPECT_EQ(+connector->Level(), row.level) << note;
    EXPECT_EQ(g_entry_calls, row.entry_calls) << note;
    EXPECT_EQ(connector->IsConnected(), row.connected) << note;
    EXPECT_EQ(connector->Callback() != nullptr, row.has_callback) << note;
    EXPECT_EQ(Count("register Virtual Cockpit"), row.registers ? 1 : 0) << note;
    if (row.connected) {
      EXPECT_EQ(+connector->Callback()->slotStates[0], 1) << note;
    }
  }
}

TEST_F(P3DConnectorTest, WithoutTheKitModuleOrItsEntryTheConnectorStaysOff) {
  WithdrawKitModule();
  Construct();
  EXPECT_FALSE(connector->IsConnected());

  struct Row {
    uint16_t build;
    bool connected;
  } const rows[] = {{12941, false}, {12942, true}};
  for (const Row& row : rows) {
    OfferKitModule("pdk.dll", "OtherName", nullptr, &Entry);  // only the ordinal-2 export
    g_build = row.build;
    Construct();
    EXPECT_EQ(connector->IsConnected(), row.connected) << row.build;
    EXPECT_EQ(connector->HostBuild(), row.build);
  }
}

TEST_F(P3DConnectorTest, OnlyTheFirst32CamerasAreLookedAtAndTheReleasePassUnregistersThem) {
  Construct();
  for (int i = 0; i < 40; ++i) System().Add("Camera " + std::to_string(i));
  connector->UpdateCameraTracking();
  EXPECT_EQ(Count("register Camera 31"), 1);
  EXPECT_EQ(Count("register Camera 32"), 0);
  EXPECT_TRUE(connector->CallbacksRegistered());

  g_log.clear();
  ASSERT_TRUE(connector->RequestRelease());
  connector->UpdateCameraTracking();
  EXPECT_EQ(g_log.size(), 32u);
  EXPECT_EQ(Count("unregister Camera 31"), 1);
  EXPECT_FALSE(connector->CallbacksRegistered());
  EXPECT_FALSE(connector->RequestRelease());
  for (auto& camera : System().cameras) EXPECT_EQ(camera->refs, 0) << camera->name;  // every listed one released
}

TEST_F(P3DConnectorTest, TheActiveCameraPlacesTheListener) {
  fde->position.latitude_rad = 0.6;
  fde->position.longitude_rad = -2.0;
  struct Row {
    const char* name;
    bool inside;
    uint8_t view, sub_view;
    double distance;
  } const rows[] = {
      {"Tower", false, 2, 2, 1.0 * 60.0 * 6076.11549 / 5.0},  // one degree of latitude away
      {"Locked Spot", false, 2, 1, 50 * 3.2808399 / 5},
      {"Drone", false, 2, 3, 1.0 * 60.0 * 6076.11549 / 5.0},
      {"Cabin Left", false, 4, 0, 50 * 3.2808399 / 5},
      {"Pilot", true, 1, 0, 50 * 3.2808399 / 5},
      {"Virtual Cockpit", false, 1, 0, 50 * 3.2808399 / 5},
  };
  Construct();
  for (const Row& row : rows) {
    System().cameras.clear();
    System().Add("Other").active = false;
    FakeCamera& c = System().Add(row.name);
    c.active = true;
    c.inside = row.inside;
    c.lat_deg = 0.6 * 57.29577951308232 + 1.0;
    c.lon_deg = -2.0 * 57.29577951308232;
    connector->UpdateCameraTracking();
    EXPECT_EQ(+sound->viewType, row.view) << row.name;
    EXPECT_EQ(+sound->cameraClass, row.sub_view) << row.name;
    EXPECT_NEAR(+sound->listener_distance, row.distance, row.distance * 1e-5) << row.name;
  }
  EXPECT_DOUBLE_EQ(+sound->listener_x, 2.0 - 1.65);
  EXPECT_DOUBLE_EQ(+sound->listener_y, -0.5);
  EXPECT_DOUBLE_EQ(+sound->listener_z, 1.0);
  EXPECT_NEAR(+sound->listener_pitch, 10 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(+sound->listener_bank, -20 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(+sound->listener_heading, 90 * 0.017453292519943295, 1e-12);
}

TEST_F(P3DConnectorTest, ACameraAtTheAircraftGivesZeroDistanceNotANumber) {
  fde->position.latitude_rad = 0.3;
  fde->position.longitude_rad = 0.3;
  Construct();
  FakeCamera& c = System().Add("Tower");
  c.active = true;
  c.lat_deg = c.lon_deg = 0.3 * 57.29577951308232;  // the cosine may round above 1
  connector->UpdateCameraTracking();
  EXPECT_FALSE(std::isnan(+sound->listener_distance));
  EXPECT_NEAR(+sound->listener_distance, 0.0, 1.0);
}

TEST_F(P3DConnectorTest, TheCameraEventSteersEachViewOncePerName) {
  g_build = 11345;
  Construct();
  FakeCamera& spot = System().Add("Spot Plane");
  FakeCamera& vc = System().Add("Virtual Cockpit Front");
  FakeCamera& cabin = System().Add("Cabin Rear");
  vc.active = true;
  connector->UpdateCameraTracking();
  P3DCameraCallback* cb = connector->Callback();
  g_log.clear();
  for (FakeCamera* c : {&spot, &vc, &cabin, &spot}) cb->OnCamera(static_cast<ICameraInfo*>(c));
  EXPECT_EQ(g_log, (std::vector<std::string>{"select Locked Spot", "select KVZ27 Virtual Cockpit", "reset",
                                             "parameter 0.050000"}));
  EXPECT_DOUBLE_EQ(+sound->listener_x, 2.0 - 1.65);
  for (auto& c : System().cameras) EXPECT_EQ(c->refs, 0) << c->name;

  // The inactive cameras are unregistered by the next pass.
  EXPECT_EQ(+cb->slotStates[0], 2);
  EXPECT_EQ(+cb->slotStates[1], 1);
  g_log.clear();
  connector->UpdateCameraTracking();
  EXPECT_EQ(g_log, (std::vector<std::string>{"unregister Spot Plane", "unregister Cabin Rear"}));

  // A renamed camera at a position: unregister and register the new name,
  // and the event acts once for it.
  cabin.name = "Cabin Front";
  g_log.clear();
  connector->UpdateCameraTracking();
  EXPECT_EQ(g_log, (std::vector<std::string>{"unregister Cabin Front", "register Cabin Front"}));
  g_log.clear();
  cb->OnCamera(static_cast<ICameraInfo*>(&cabin));
  cb->OnCamera(static_cast<ICameraInfo*>(&cabin));
  EXPECT_EQ(g_log, (std::vector<std::string>{"reset", "parameter 0.050000"}));
}

TEST_F(P3DConnectorTest, TheCallbackAnswersOnlyForItsOwnInterfaces) {
  Construct();
  P3DCameraCallback* cb = connector->Callback();
  void* out = nullptr;
  EXPECT_EQ(cb->QueryInterface(kIdCameraCallback, &out), S_OK);
  EXPECT_EQ(out, static_cast<ICameraCallback*>(cb));
  EXPECT_EQ(cb->QueryInterface(kIdUnknown, &out), S_OK);
  EXPECT_EQ(cb->QueryInterface(kIdCameraSystem, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(cb->Release(), 2u);  // the two references just handed out, less one
  EXPECT_EQ(cb->Release(), 1u);
}

}  // namespace
