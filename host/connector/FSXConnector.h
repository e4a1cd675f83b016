#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/CSystem.h"
#include "host/connector/FSXSyncState.h"
#include "host/connector/Metar.h"
#include "platform/simconnect/SimConnect.h"

class CProp;
class FlightModelLink;
class Random15;
struct FDESystemData;
struct FuelSystemData;
struct InstructorSystemData;
struct StatesSystemData;
struct FADECSystemData;
struct FlightControlsSystemData;
struct AFCSSystemData;
struct ElectricalSystemData;
struct CabinSystemData;
struct PCUSystemData;
struct AntiiceSystemData;
struct NavSystemData;
struct AudioSystemData;
struct SoundSystemData;
struct EFISSystemData;
struct ClocksSystemData;
struct InterfaceSystemData;
struct ScriptingSystemData;
struct WXRSystemData;
struct TCASSystemData;
struct PSEUSystemData;
struct AHRSSystemData;
struct SharedCockpitSystemData;
struct FMCSystemData;
struct HydraulicalSystemData;
struct HGSSystemData;
struct ASNSystemData;

// One entry of a data list: binds a host simulation variable to a place in
// memory. Read entries are copied from tagged object data into target; write
// entries are sent from target while their enable byte allows it.
struct SimVarBinding {
  std::string name;
  std::string units;  // empty: the datum has no units
  int32_t size = 0;   // value bytes in memory and in the message
  int32_t type = 0;   // data-type code (read lists only)
  void* target = nullptr;
  const uint8_t* enable = nullptr;  // write lists: null sends always
  uint8_t invert = 0;               // write lists: 1 sends while the enable byte is 0
  uint16_t lastSentSum = 12345;     // 16-bit byte sum of the value as last sent
  std::vector<uint8_t> lastSentBytes;  // the value as last sent; empty until sent once
};
using SimVarList = std::vector<SimVarBinding>;

// 16-bit sum of a value's bytes, each byte with 32 times its successor.
uint16_t WriteValueSum(const void* bytes, size_t size);

// One navigation receiver's values from the host (list B).
struct FSXNavReceiverValues {
  int32_t codes;
  double localizer_dgr;
  double vor[3];  // latitude, longitude, altitude
  double dme[3];
  double gs[3];
  double glideSlope_dgr;
  int32_t gsi;
};

// What the host sends in the tagged lists, where no block field takes it.
// Each member is the target of one list entry and has that entry's width.
struct FSXReceivedValues {
  // list A
  double hostAltitude_ft;
  double hostGroundAltitude_m;
  int32_t simDisabled;
  double propellerLever_pct[2];
  double throttleLever_pct[2];
  double aileronPosition;
  double elevatorPosition;
  double rudderPosition;
  double spoilerHandle_pct;
  double brakeLeft;
  double brakeRight;
  double brakeParking;
  double gearHandle;
  int32_t flapsHandleIndex;
  double elevatorTrim_pct;
  double rudderTrim_pct;
  double aileronTrim_pct;
  int32_t positionFreeze;
  int32_t altitudeFreeze;
  int32_t attitudeFreeze;
  int32_t slew;
  double aircraftWindY_mps;
  double relativeWindBodyY_fps;
  int32_t lightStates;  // bit mask
  double heightAboveGround_ft;
  int32_t pushbackState;
  double leftWheelAngle_rad;
  double rightWheelAngle_rad;
  double centreWheelAngle_rad;
  double noseSteerAngle;  // fraction of full deflection
  // list B
  int32_t exitOpen_pct[4];
  FSXNavReceiverValues navReceiver[2];
  int32_t timeOfDay;
  double tankLevel[2];  // fraction of full, left and right
  double stationWeight_lbs[7];
  int32_t precipState;
  int32_t inCloud;
};

// What the write list sends, apart from the flight model's own position record.
struct FSXWriteValues {
  uint8_t positionWriteEnable;
  double latitude_rad;
  double longitude_rad;
  double altitude_m;
  double pitch_rad;
  double bank_rad;
  double heading_rad;  // 0 to below 2 pi
  double gForce;
  double verticalSpeed_fps;
  double aileronTrim_pct;
  double rudderTrim_pct;
  double tankLevel[2];  // fraction of full
  double stationWeight_lbs[7];
  uint8_t throttleWriteEnable;
  double throttleLever_pct[2];
};

struct IcpDescriptor;

// Codes of the variable-by-code bridge found so far: the search over every
// descriptor is done once per code, for the first 256 codes.
struct VarCodeCache {
  static constexpr uint16_t kCapacity = 256;
  struct Pair {
    int32_t code;
    const IcpDescriptor* descriptor;
  };
  Pair pairs[kCapacity] = {};
  uint16_t count = 0;
};

// The SimConnect client: connects to the host once it has had time to start,
// moves the host's aircraft state into the blocks and the module's values back.
class FSXConnector : public CSystem {
 public:
  // Request and event ids of the connection.
  static constexpr uint32_t kRequestListA = 1234;
  static constexpr uint32_t kRequestListB = 2345;
  static constexpr uint32_t kRequestListC = 3456;
  static constexpr uint32_t kRequestTrafficTraining = 4600;
  static constexpr uint32_t kRequestTrafficScan = 4800;
  static constexpr uint32_t kRequestFlightLoaded = 4102;
  static constexpr uint32_t kEventFrame = 4096;
  static constexpr uint32_t kEventPositionChanged = 4097;
  static constexpr uint32_t kEventSimStart = 4098;
  static constexpr uint32_t kEventSimStop = 4099;
  static constexpr uint32_t kEventPause = 4100;
  static constexpr uint32_t kEventSound = 4101;
  static constexpr uint32_t kEventFlightSaved = 4103;
  static constexpr uint32_t kEventDialogMode = 4104;
  static constexpr uint32_t kEventView = 4105;
  static constexpr uint32_t kEventObjectAdded = 4107;
  static constexpr uint32_t kEventObjectRemoved = 4108;
  static constexpr uint16_t kSituationTag = 0x84FD;

  explicit FSXConnector(CProp* registry);
  ~FSXConnector() override;
  void Update() override;

  // The library's dispatch procedure; context is the connector.
  static void Dispatch(const simconnect::RecvHeader* message, uint32_t size, void* context);

  // Build number of the host's library; 0 when it cannot be read. Tests and
  // the stand-in host replace the source.
  using HostBuildSource = uint16_t (*)();
  static uint16_t HostBuildNumber();
  static void SetHostBuildSource(HostBuildSource source);

  // The flight model, once the bridge has one; null leaves the steps that
  // read or shift it undone.
  void SetFlightModelLink(FlightModelLink* link) { flight_model_ = link; }
  // The generator of the G-force jitter (the module's own by default).
  void SetRandom(Random15* random) { random_ = random; }
  // Performance-counter source of the frame-time measurement; null restores the platform's.
  using CounterSource = bool (*)(int64_t* count);
  static void SetCounterSource(CounterSource source);

  static constexpr int kModelVarCount = 101;
  static constexpr int kSharedPartCount = 23;
  static const char* const kModelVarNames[kModelVarCount];
  static const char* const kSharedPartNames[kSharedPartCount];

  bool IsConnected() const { return connected_.load(std::memory_order_relaxed) != 0; }
  uint32_t UpdateCount() const { return update_count_.load(std::memory_order_relaxed); }
  uint32_t PacketCounter() const { return packet_counter_.load(std::memory_order_relaxed); }
  uint8_t* HostConnectorEnableByte() { return reinterpret_cast<uint8_t*>(&connected_); }
  uint8_t* HostConnectorSecondByte() { return &second_byte_; }

  const SimVarList& ReadListA() const { return list_a_; }
  const SimVarList& ReadListB() const { return list_b_; }
  const SimVarList& ReadListC() const { return list_c_; }
  const SimVarList& WriteList() const { return write_list_; }
  const FSXReceivedValues& Received() const { return received_; }
  FSXReceivedValues& ReceivedForTests() { return received_; }
  FSXWriteValues& WriteValues() { return write_; }

  uint8_t ElevatorsByHost() const { return elevators_by_host_; }
  uint8_t AileronsByHost() const { return ailerons_by_host_; }
  uint8_t RuddersByHost() const { return rudders_by_host_; }
  uint16_t HostBuild() const { return host_build_; }
  uint16_t RepositionHold() const { return reposition_hold_; }
  uint8_t ViewType() const { return view_type_; }
  uint8_t SimStopped() const { return sim_stopped_; }
  uint8_t PositionChanged() const { return position_changed_; }
  uint8_t Paused() const { return paused_; }
  uint8_t DialogFlag() const { return dialog_flag_; }
  uint32_t SoundOff() const { return sound_off_; }
  const std::string& FlightName() const { return flight_name_; }
  uint8_t RainFrame() const { return rain_frame_.load(std::memory_order_relaxed); }
  bool ModelVarsRegistered() const { return model_vars_registered_ != 0; }
  int32_t ModelVarId(int index) const { return model_var_ids_[index]; }
  int32_t SharedPartId(int index) const { return shared_part_ids_[index]; }
  double WheelSpeed_fps(int wheel) const { return wheel_speed_fps_[wheel]; }  // 0 left, 1 right, 2 nose
  double FrameRate() const { return frame_rate_; }
  double SmoothedFrameRate() const { return smoothed_frame_rate_; }
  uint8_t FirstPacketsCount() const { return first_packets_count_; }

  void RegisterModelVars();
  void UpdateRainFrame();
  void AdvancePropDiskAngles(float frame_rate);
  void UpdateWheelRotation(float frame_rate);

  // Host data in and out (host's thread, inside the dispatch).
  void ApplyReceivedData();
  void SendWriteList();
  void WriteModelVars();
  // Answers one pending read and one pending write of the variable-by-code
  // bridge ("KVZ_VAR_*" named variables).
  void ServeVarByCode();
  // The bridge's code of a descriptor name: sum of signed character code x
  // 1-based position.
  static int32_t VarNameCode(const char* name);
  const VarCodeCache& VarCodes() const { return var_code_cache_; }
  bool ModelVarChanged(uint16_t key) { return model_var_cache_.Changed(key); }
  void SyncHostSwitches();
  bool SwitchVarChanged(uint16_t key) { return switch_cache_.Changed(key); }
  const FSXAppliedInputs& Applied() const { return applied_; }

  // Traffic for the collision-avoidance system (host's thread, inside the dispatch).
  static constexpr uint32_t kNoTrafficObject = 0xFFFFFFFF;
  static constexpr int kListedAircraft = 27;  // the arrays hold 30; the TCAS table takes 27
  void RemoveTcasTarget(uint32_t index);
  uint8_t TrafficScanIndex() const { return traffic_scan_index_; }
  uint32_t TrafficScanObject() const { return traffic_scan_object_; }
  int32_t TrainingObjectId(int slot) const { return training_object_ids_[slot]; }

  // Weather observations (host's thread).
  void ParseMetar(std::string_view text);
  void ApplyObservation();
  void ApplyAmbientWeather();
  // The flight model's turbulence level from the last observation and the
  // host's wind: the last step of applying each received packet.
  void UpdateTurbulenceLevel();
  // The host's wind speed [kt], as the switch synchronisation reads it.
  void SetHostWindSpeed(double speed_kt) { host_wind_speed_kt_ = speed_kt; }
  const MetarObservation& Observation() const { return metar_; }
  uint8_t InCloudTurbulence() const { return in_cloud_turbulence_; }

  // Host camera and sound listener (host's thread): once per frame event and
  // the view step once per received packet.
  void ReadHostInternalValue();
  void ApplyViewToListener();
  // Whether a camera connector follows the host's cameras and so places the
  // listener itself; while none does, the view event places it. By default
  // the module's camera connector is asked; tests replace the source.
  using CameraTrackingSource = bool (*)();
  static bool IsViewTrackedByCamera();
  static void SetCameraTrackingSource(CameraTrackingSource source);
  uint8_t ViewKind() const { return view_kind_; }
  uint8_t ViewCategory() const { return view_category_; }

 private:
  void Connect();
  // Ends a connection attempt that did not complete: its handle and lists go.
  void AbandonAttempt();
  void BuildDataDefinitions();
  void AddReadBinding(SimVarList& list, const char* name, const char* units, int32_t type, void* target);
  void AddWriteBinding(SimVarList& list, const char* name, const char* units, int32_t size, void* target,
                       const uint8_t* enable, uint8_t invert);
  void RequestList(const SimVarList& list, uint32_t period, uint32_t define_id, uint32_t request_id);
  void DefineWriteList(const SimVarList& list);
  void AddOtherAircraftDefinitions();
  void ResetSwitchSync();

  void OnMessage(const simconnect::RecvHeader* message, uint32_t size);
  void HandleEvent(uint32_t event_id, uint32_t data);
  void HandleFlightSaved(const char* file_name, size_t field_size);
  void HandleSystemState(uint32_t request_id, const char* text, size_t field_size);
  void HandleObjectData(const simconnect::RecvHeader* message, uint32_t size);
  void CopyTaggedData(const SimVarList& list, const simconnect::RecvHeader* message, uint32_t size);
  void RunRepositionRules();
  // The FDE block's reposition state, a handshake byte with writers on
  // several threads: every access is atomic and each writer stores its new
  // state once.
  uint8_t RepositionState() const;
  void SetRepositionState(uint8_t state);
  // The listed count, held to the list's limit.
  uint8_t ListedTcasTargets() const;
  void HandleObjectAddRemove(uint32_t event_id, uint32_t object_id, uint32_t object_type);
  bool IsTrainingObject(uint32_t object_id) const;
  void HandleTrafficData(const simconnect::RecvHeader* message, uint32_t size);
  void RefreshTraffic();
  void HandleUnrecognizedObject();
  void ScanTraffic();
  void UpdateTrainingTargets();
  void HandleAssignedObjectId(uint32_t request_id, uint32_t object_id);
  void RequestObservations();
  void HandleWeatherObservation(std::string_view text);
  bool IsSharedCockpitSlave() const;
  void RunCommonTail();
  void TriggerViewLightKeyEvent();
  // Sets the flight name from a host path with its extension; false for a
  // name that cannot be a situation name (too short or too long).
  bool TakeFlightName(const char* path, size_t field_size);

  void HandleFrame(float frame_rate, float sim_speed);
  void PredictVisualState(double& frame_rate);
  void ShowScriptText();
  void SyncFreezeModes();
  void PrepareWriteValues();

  CProp* registry_;
  FlightModelLink* flight_model_ = nullptr;
  Random15* random_ = nullptr;
  uint8_t second_byte_ = 0;
  std::atomic<uint8_t> connected_{0};
  simconnect::HANDLE handle_ = nullptr;
  SimVarList list_a_, list_b_, list_c_, write_list_;

  FDESystemData* fdeData_;
  FuelSystemData* fuelData_;
  InstructorSystemData* Instructor_;
  StatesSystemData* StatesData_;
  FADECSystemData* FADECData_;
  FlightControlsSystemData* FlightControlsData_;
  AFCSSystemData* AFCSData_;
  ElectricalSystemData* electricsData_;
  CabinSystemData* Cabin_;
  PCUSystemData* PCUData_;
  AntiiceSystemData* AntiiceData_;
  NavSystemData* NavData_;
  AudioSystemData* AudioData_;
  SoundSystemData* Sound_;
  EFISSystemData* EFISdata_;
  ClocksSystemData* ClocksData_;
  InterfaceSystemData* Interface_;
  ScriptingSystemData* Scripting_;
  WXRSystemData* WXRData_;
  TCASSystemData* TCASData_;
  PSEUSystemData* PSEUData_;
  AHRSSystemData* AHRSData_;
  SharedCockpitSystemData* SharedCockpitData_;
  FMCSystemData* FMC_;
  NavSystemData* NavData2_;
  HydraulicalSystemData* HydraulicalData_;
  HGSSystemData* HGSData_;
  ASNSystemData* ASNData_;

  uint8_t elevators_by_host_ = 1;
  uint8_t ailerons_by_host_ = 1;
  uint8_t rudders_by_host_ = 1;

  // Shared with the dispatch on the host's thread: one writer each.
  std::atomic<uint32_t> update_count_{0};    // written by the update
  std::atomic<uint32_t> packet_counter_{0};  // written by the dispatch
  uint32_t last_seen_packet_counter_ = 0;
  uint32_t last_packet_update_ = 0;
  uint32_t last_weather_request_ = 0;
  uint32_t last_view_resubscribe_ = 71;
  uint32_t last_traffic_scan_ = 199;
  uint8_t traffic_scan_index_ = 0;
  uint32_t traffic_scan_object_ = kNoTrafficObject;
  int32_t training_object_ids_[3] = {};  // 0 none, -1 creation pending, else the host's object id
  MetarObservation metar_;
  uint8_t in_cloud_turbulence_ = 0;  // of the cloud layer the aircraft is in
  uint8_t new_observation_ = 0;
  double host_wind_speed_kt_ = 0.0;
  double turbulence_smoothed_ = 0.0;  // 0..1
  double turbulence_slow_ = 0.0;      // slow random value, 0..1
  double turbulence_gate_ = 0.0;      // 0..1
  uint8_t view_kind_ = 0;             // 0 none; 1..3 cabin places
  uint8_t view_category_ = 0;         // 0 none; 1..3
  uint16_t host_build_ = 0;
  // The failed open is logged again only after an attempt went further.
  bool open_failure_logged_ = false;

  uint8_t sim_stopped_ = 1;
  uint8_t position_changed_ = 0;
  uint8_t paused_ = 0;
  uint8_t dialog_flag_ = 0;
  uint32_t sound_off_ = 0;
  uint8_t view_type_ = 255;
  uint16_t reposition_hold_ = 128;
  uint8_t first_packets_count_ = 255;
  uint8_t flight_loaded_countdown_ = 25;
  std::string flight_name_;
  double applied_visibility_override_ = 0.0;
  double ground_offset_m_ = -0.835;  // host ground elevation to wheel contact, applied with the received data

  uint8_t model_vars_registered_ = 0;
  int32_t model_var_ids_[kModelVarCount] = {};
  int32_t shared_part_ids_[kSharedPartCount] = {};
  uint8_t shared_part_hold_[kSharedPartCount] = {};
  uint8_t shared_part_last_[kSharedPartCount] = {};
  uint16_t rain_counter_ = 0;
  // 0 no rain; 1..8 slow cycle; 9..16 fast cycle. Stepped by the update and
  // read by the dispatch's model variables: published once per update.
  std::atomic<uint8_t> rain_frame_{0};
  double wheel_speed_fps_[3] = {};  // left, right, nose; signed
  float wheel_rate_[3] = {};        // revolutions per second

  double host_frame_rate_ = 20.0;  // the last finite frame rate the host sent
  double host_sim_rate_ = 1.0;     // the last finite simulation rate the host sent
  double frame_rate_ = 20.0;
  double smoothed_frame_rate_ = 20.0;
  int64_t last_frame_counter_ = 0;
  char last_text_shown_[256] = {};

  FSXReceivedValues received_{};
  FSXWriteValues write_{};

  FSXChangeCache model_var_cache_;
  VarCodeCache var_code_cache_;
  FSXChangeCache switch_cache_;
  float blade_angle_[2] = {};  // smoothed propeller blade angles, radians
  FSXAppliedInputs applied_;
  FSXSwitchSyncState switch_sync_;
};
