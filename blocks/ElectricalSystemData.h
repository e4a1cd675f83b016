#pragma once
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

// "Electrical System Data": switches, the DC and three-phase AC network
// elements, logic latches, breaker grids, light outputs and engine copies of the
// electrical system. Its raw bytes travel through the exchange and the situation
// files, so every record below keeps its packed 32-bit layout; the offsets in the
// comments are from the start of the block.
#pragma pack(push, 1)

// APU state kept by the electrical system (block offset 0).
struct electricTypeAPU {
  double rpm;                   // percent
  double spool;                 // speed integrator, 0..64154 (64154 = 100 %)
  int32_t state;                // 0 off, 1 starting, 2 running, 3 stopping
  uint8_t genMode;              // 0 none, 1 starter engaged, 2 generator on line
  double runningValue;          // 202.0 while above 40 % with fuel on, else 0.0
  uint8_t bleedAirOn;
  uint8_t fuelOn;
  uint8_t fail;                 // failed or shut down by protection
  uint8_t fuelValveOnLight;     // lamp brightness, offset 32
  uint8_t fuelValveOffLight;    // lamp brightness, offset 33
  uint8_t lampSequenceRequest;  // starts the APU lamp sequence
};

// Switch and dimmer positions written by the cockpit (block offset 35). Switches
// are 0 off, 1 on unless stated; dimmer words run 0..65535.
struct electricTypeControls {
  uint8_t stbyBat;  // 35
  uint8_t auxBat;
  uint8_t mainBat;
  uint8_t batMaster;
  uint8_t dcGen1;
  uint8_t dcGen2;
  uint8_t mainBusTie;
  uint8_t busFaultReset;
  uint8_t dcExtPower;
  uint8_t acExtPower;
  uint8_t acGen1;
  uint8_t acGen2;  // 46
  uint16_t instlight_ovhd;  // 47
  uint16_t instlight_glareshield;
  uint16_t instlight_center_fwd;
  uint16_t instlight_center_aft;
  uint16_t instlight_cptside;
  uint16_t instlight_foside;
  uint16_t instlight_leftmap;
  uint16_t instlight_rightmap;  // 61
  uint16_t instlight_aux1;      // 63
  uint16_t instlight_aux2;
  uint16_t instlight_aux3;
  uint8_t instlight_cb_cpt;  // 69
  uint8_t instlight_cb_fo;   // 70
  // Dimmers ovhd, glareshield, center_fwd, center_aft, cptside, foside as last used.
  uint16_t dimmer_copy[6];  // 71
  uint8_t unused[10];       // 83..92
  uint8_t stormlight_sw;    // 93; 0, 1, 2
  uint8_t domelight_sw;
  uint8_t lightstest_sw;        // 1 = test
  uint8_t lightsbrightness_sw;  // 0, 1 dim, 2 bright
  uint8_t emerg_lights_sw;
  uint8_t winginsp_light_sw;
  uint8_t acol_light_sw;  // 0 off, 1 red, 2 white
  uint8_t posn_light_sw;
  uint8_t logo_light_sw;
  uint8_t approach_light_sw;
  uint8_t flare_light_sw;
  uint8_t taxi_light_sw;  // 104
  uint8_t APU_PWR_SW;     // 105
  uint8_t APU_STARTER_SW;
  uint8_t APU_GEN_SW;
  uint8_t APU_BLAIR_SW;  // 108
};

// One element of the electrical network graph: battery, generator, bus,
// contactor, external power receptacle, one-way relay or TRU.
struct ElectricalElement {
  static constexpr int kNameChars = 16;
  enum : uint32_t {
    kBattery = 1,
    kGenerator = 2,
    kBus = 3,
    kContactor = 4,
    kExternalPower = 5,
    kOneWayRelay = 6,
    kTRU = 7,
  };

  char Name[kNameChars];  // NUL-terminated, the rest NUL
  uint32_t Kind;
  // Contactor: 0 open, n >= 1 joins its predecessors to its n-th successor.
  // One-way relay: 0 conducts downstream, 1 upstream. Unused by other kinds.
  int32_t State;
  double SourceVoltage;  // volts the node is pulled toward; 0 for buses and switches
  double SourceWeight;   // strength of that pull (for a bus: its consumers toward 0 V)
  double LinkGain;       // strength of the pull toward linked elements
  uint8_t ComputeLoad;
  uint8_t ComputeTemperature;
  double LoadDivisor;  // its sign sets the sign convention of Load
  double HeatFactor;   // heating per unit of load
  double Temperature;  // degrees C; 0 until the solver seeds it with the ambient
  double Voltage;      // volts, as the solver settles it
  double Load;
  int32_t NodeIndex;  // node in the network graph, written when the network is wired
  // Set from outside: bit value 1 dead, 2 shorted (weight 4000), 4 overheated.
  uint16_t extFailure;
};

// The fourteen elements of one AC phase.
struct electricTypeACPhase {
  ElectricalElement acGen1;
  ElectricalElement acGen2;
  ElectricalElement ACExtPower;
  ElectricalElement LeftACBus;
  ElectricalElement RightACBus;
  ElectricalElement LeftGalleyBus;
  ElectricalElement RightGalleyBus;
  ElectricalElement K1a;
  ElectricalElement K2a;
  ElectricalElement K3a;
  ElectricalElement K4a;
  ElectricalElement K5a;
  ElectricalElement K6a;
  ElectricalElement K7a;
};

// The 91 network elements in table order (block offset 109), then the output
// tail. The electrical system wires its graph by the elements' positions, so
// the member order is the element index order.
struct electricTypeOutputs {
  static constexpr int kElementCount = 91;

  ElectricalElement stbyBattery;  // 0
  ElectricalElement auxBattery;
  ElectricalElement mainBattery;
  ElectricalElement dcGen1;
  ElectricalElement dcGen2;
  ElectricalElement APU;
  ElectricalElement DCextPower;
  ElectricalElement LeftBatteryBus;  // 7
  ElectricalElement RightBatteryBus;
  ElectricalElement SbyBatteryBus;
  ElectricalElement AuxBatteryBus;
  ElectricalElement MainBatteryBus;
  ElectricalElement LeftEssentialBus;  // 12
  ElectricalElement RightEssentialBus;
  ElectricalElement LeftMainBus;
  ElectricalElement RightMainBus;
  ElectricalElement LeftSecondaryBus;
  ElectricalElement RightSecondaryBus;
  ElectricalElement LeftTRU;  // 18
  ElectricalElement RightTRU;
  ElectricalElement S3;  // 20
  ElectricalElement S4;
  ElectricalElement K1;
  ElectricalElement K2;
  ElectricalElement K3;
  ElectricalElement K4;
  ElectricalElement K5;
  ElectricalElement K6;
  ElectricalElement K7;
  ElectricalElement K8;
  ElectricalElement K9;
  ElectricalElement K21;
  ElectricalElement K22;
  ElectricalElement K23;  // 33, in no network link
  ElectricalElement K24;
  ElectricalElement K25;
  ElectricalElement K26;
  ElectricalElement K_EssentXfeed;  // 37
  ElectricalElement CR2;            // 38
  ElectricalElement CR3;
  ElectricalElement CR4;
  ElectricalElement CR5;
  ElectricalElement CR6;
  ElectricalElement CR8;
  ElectricalElement CR19;
  ElectricalElement CR20;
  ElectricalElement CR21;
  ElectricalElement CR_RE_RBB;  // 47
  ElectricalElement F2;         // 48
  electricTypeACPhase acA;      // 49
  electricTypeACPhase acB;      // 63
  electricTypeACPhase acC;      // 77
  // Per engine: its DC starter-generator cranks and its main bus is above 10 V.
  uint8_t dcgen_starter_operating[2];  // block offset 8845
  uint8_t advcau_bright;               // advisory and caution lamps: 0, 128 or 255
  uint8_t adv_test;                    // lamp test active
  uint8_t gpuConnected;
  float mainBatteryChargeInd;  // charge (+) or discharge (-) indication
  float auxBatteryChargeInd;
  float stbyBatteryChargeInd;
};

// Fault latches and counters (block offset 8862). Latch words are bit sets:
// bit value 1 under-voltage or off, 2 over-current; counts are int32 phase-0
// passes. The reserved bytes are counts that nothing reads.
struct electricsLogicStatesType {
  int32_t dcGen1_sw_prev;  // last seen generator switch positions
  int32_t dcGen2_sw_prev;
  int32_t LACGen_sw_prev;
  int32_t RACGen_sw_prev;
  uint16_t LMainBus_fault;  // 8878
  int32_t LMainBus_fault_count;
  uint16_t RMainBus_fault;  // 8884
  int32_t RMainBus_fault_count;
  uint16_t LSecBus_fault;  // 8890
  uint8_t reserved_8892[4];
  uint16_t RSecBus_fault;  // 8896
  uint8_t reserved_8898[4];
  uint16_t DCGen2_fault;  // 8902
  uint8_t reserved_8904[4];
  int32_t DCGen2_overload_count;
  uint16_t DCGen1_fault;  // 8912
  uint8_t reserved_8914[4];
  int32_t DCGen1_overload_count;
  uint16_t RACGen_fault;  // 8922
  int32_t RACGen_overload_count;
  int32_t RACGen_fault_count;
  uint16_t LACGen_fault;  // 8932
  int32_t LACGen_overload_count;
  int32_t LACGen_fault_count;
  uint16_t RACBus_fault;  // 8942
  uint8_t reserved_8944[4];
  uint16_t LACBus_fault;  // 8948
  uint8_t reserved_8950[10];
  int32_t LTRU_low;  // 8960: output below 15 V
  int32_t LTRU_low_count;
  uint16_t LTRU_failed;
  int32_t RTRU_low;  // 8970
  int32_t RTRU_low_count;
  uint16_t RTRU_failed;
  // Failure words set from outside for the AC generators and AC buses.
  uint16_t LACGen_ext_failure;  // 8980
  uint16_t RACGen_ext_failure;
  uint16_t LACBus_ext_failure;
  uint16_t RACBus_ext_failure;
  uint8_t ext_requestCBReset;  // 8988, set from outside, read by nothing
};

// One circuit breaker. A breaker is known only by its grid, row and column.
struct electricsCBType {
  uint8_t rating;   // amperes; 0 = no breaker here
  uint8_t closed;   // 1 pushed in, 0 pulled or absent
  uint8_t powered;  // 1 closed and fed; written only by the electrical system
  uint8_t load;     // consumer's draw, 255 = full rating; written only by the consumer
};

// The breaker grids (block offset 8989). Grids are addressed [row][column] from
// 1; row 0 and column 0 hold no breaker.
struct electricsCBsType {
  static constexpr int kDcRows = 11, kDcColumns = 18;
  static constexpr int kAvionicsRows = 12, kAvionicsColumns = 16;
  static constexpr int kAcRows = 8, kAcColumns = 7;

  uint8_t Initialised;  // 1 once the grids hold their defaults
  electricsCBType LeftDC[kDcRows][kDcColumns];
  electricsCBType RightDC[kDcRows][kDcColumns];
  electricsCBType Avionics[kAvionicsRows][kAvionicsColumns];
  electricsCBType ACVAR_a[kAcRows][kAcColumns];  // one grid per AC phase, same positions
  electricsCBType ACVAR_b[kAcRows][kAcColumns];
  electricsCBType ACVAR_c[kAcRows][kAcColumns];
  electricsCBType RCCB_a;
  electricsCBType RCCB_b;
  electricsCBType RCCB_c;
  // Change signatures of the grids; the exchange tests them in place of the
  // grid rows. signature_AC covers the three ACVAR grids and the RCCB cells.
  int32_t signature_LeftDC;  // 12026
  int32_t signature_RightDC;
  int32_t signature_Avionics;
  int32_t signature_AC;
  // Load sums per bus from the powered cells (block offset 12042 on).
  double LeftBatteryBus_g;
  double RightBatteryBus_g;
  double SbyBatteryBus_g;
  double AuxBatteryBus_g;
  double MainBatteryBus_g;
  double LeftEssentialBus_g;
  double RightEssentialBus_g;
  double LeftMainBus_g;
  double RightMainBus_g;
  double LeftSecondaryBus_g;
  double RightSecondaryBus_g;
  double Left_ACBus_A_g;
  double Left_ACBus_B_g;
  double Left_ACBus_C_g;
  double Right_ACBus_A_g;
  double Right_ACBus_B_g;
  double Right_ACBus_C_g;
  // A cell adds rating x load x load_scale to its bus sum (kCBLoadFactor).
  double load_scale;  // 12178
};

// Light output bytes, brightness 0..255 or 0/1 (block offset 12186).
struct electricTypeLights {
  uint8_t OH_light;
  uint8_t GLARESHIELD_light;
  uint8_t CENTER_FWD_light;
  uint8_t CENTER_AFT_light;
  uint8_t CPTSIDE_light;
  uint8_t FOSIDE_light;
  uint8_t LEFTMAP_light;
  uint8_t RIGHTMAP_light;
  uint8_t AUX1_light;  // 12194
  uint8_t AUX2_light;
  uint8_t AUX3_light;
  uint8_t STORM_light;  // 12197
  uint8_t DOME_light;
  uint8_t CB_CPT_light;
  uint8_t CB_FO_light;
  uint8_t WINGINSP_light;  // 12201
  uint8_t ACOL_light_white;
  uint8_t ACOL_light_lower_white;
  uint8_t ACOL_light_upper_white;
  uint8_t ACOL_light_red;  // 12205
  uint8_t POSN_light;
  uint8_t LOGO_light;
  uint8_t APPROACH_light;
  uint8_t FLARE_light;
  uint8_t TAXI_light;
  uint8_t seat_belt_sound_trigger;  // 12211
  uint8_t APU_Run_lt;
  uint8_t APU_Fail_lt;
  uint8_t APU_Starter_lt;
  uint8_t APU_GenOn_lt;
  uint8_t APU_GenWarn_lt;
  uint8_t APU_BleedOpen_lt;
  uint8_t APU_Oht_lt;  // 12218
};

// Engine values copied from the FADEC block each phase-0 pass (block offset 12219).
struct electricsTypeSensors {
  double eng1_Nh;  // percent
  double eng1_NL;
  double eng1_prop_rpm;
  double eng2_Nh;
  double eng2_NL;
  double eng2_prop_rpm;
  uint8_t eng1_starter;
  uint8_t eng2_starter;
};

// The block. It carries two descriptor records, at its very end.
struct ElectricalSystemData {
  electricTypeAPU APU;
  electricTypeControls control;
  electricTypeOutputs out;
  electricsLogicStatesType logic;
  electricsCBsType CBs;
  electricTypeLights lights;
  electricsTypeSensors sensors;
  uint8_t gpuRequested;           // 12269
  uint16_t gpuTimer;              // ground-power connection timer, 0..640
  IcpTableHeader mainHeader;      // "ICP Electrical System main", 12272
  IcpTableHeader cbHeader;        // "ICP Electrical System CB", 12282
};
#pragma pack(pop)

static_assert(sizeof(electricTypeAPU) == 35);
static_assert(sizeof(electricTypeControls) == 74);
static_assert(sizeof(ElectricalElement) == 96);
static_assert(sizeof(electricTypeACPhase) == 14 * 96);
static_assert(sizeof(electricTypeOutputs) == 8753);
static_assert(sizeof(electricsLogicStatesType) == 127);
static_assert(sizeof(electricsCBType) == 4);
static_assert(sizeof(electricsCBsType) == 3197);
static_assert(sizeof(electricTypeLights) == 33);
static_assert(sizeof(electricsTypeSensors) == 50);
static_assert(sizeof(ElectricalSystemData) == 12292);

inline constexpr const char* kElectricalBlockKey = "Electrical System Data";
inline constexpr const char* kElectricalMainIcpKey = "ICP Electrical System main";
inline constexpr const char* kElectricalCbIcpKey = "ICP Electrical System CB";

// 1/25500: a fully loaded breaker (load 255) adds one hundredth of its rating
// to its bus sum.
inline constexpr double kCBLoadFactor = 1.0 / 25500.0;

// Returns the block, creating it on the first call: element template, breaker
// defaults and both descriptor records. A later call returns the live block and
// changes nothing. A descriptor table that cannot be had is logged and its
// record left empty and unregistered; the block is still returned.
ElectricalSystemData* GetElectricalSystemData(CProp* registry);
// The owner's teardown: frees both descriptor tables and the block and removes
// the three registry names.
void ReleaseElectricalSystemData(CProp* registry);

// Element i of the 91 in table order (0 "Stby Batt" .. 90 phase C "K7A").
ElectricalElement& ElectricalElementAt(electricTypeOutputs& out, int index);
const ElectricalElement& ElectricalElementAt(const electricTypeOutputs& out, int index);

// Writes the 91 element records of the fixed network template into out.
void WriteElectricalElementTemplate(electricTypeOutputs& out);

// Writes the default ratings, closed bytes, RCCB cells, load factor and cleared
// load sums into the grids of a freshly zero-filled block. Returns the block.
ElectricalSystemData* FillBreakerRatings(ElectricalSystemData* block);

// Logs a failed descriptor table allocation with its size in bytes.
void LogElectricalIcpError(const char* message, int32_t bytes);
