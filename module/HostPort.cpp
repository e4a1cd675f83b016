// The module's side of the stand-in host's port.
#include "module/HostPort.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/CduKeys.h"
#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FlightModelHandles.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "platform/audio/AudioEngine.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "display/NavMapElements.h"
#include "display/PfdFormat.h"
#include "display/StandbyInstrument.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "host/gauges/CduPopupGauge.h"
#include "host/gauges/layer/PopupSides.h"
#include "panels/vc/Sheet4Gauge.h"
#include "platform/gauge/Gauge.h"
#include "blocks/TCASSystemData.h"
#include "module/CKVZ7Base.h"
#include "framework/CProp.h"
#include "framework/InterfaceSystem.h"
#include "framework/SaveState.h"
#include "framework/SettingsTable.h"
#include "framework/VariableNameIndex.h"
#include "framework/VariableValue.h"
#include "module/ModuleBlocks.h"
#include "module/PanelGaugeList.h"
#include "sound/CSoundSystem.h"

namespace {

void SetManualTicks(bool manual) {
  ModuleStartOptions options;
  options.settings_ahead = CurrentModuleStartOptions().settings_ahead;
  options.manual_ticks = manual;
  // A hand-driven clock never resumes the worker threads, so their stop need
  // not wait long for a thread that cannot be busy.
  if (manual) options.thread_stop_timeout_ms = 100;
  SetModuleStartOptions(options);
}

// A text that fits a settings row of width field and would be read back as
// written: no character of the file's syntax in it.
bool SettingText(const char* text, size_t field) {
  if (!text || !*text || std::strlen(text) >= field) return false;
  return std::strpbrk(text, "=[];\r\n") == nullptr;
}

bool AddSetting(const char* section, const char* key, const char* value) {
  // A few rows at most, so that the file's rows keep their room in the table.
  constexpr size_t kMaxSettingsAhead = 64;
  if (CurrentModuleStartOptions().settings_ahead.size() >= kMaxSettingsAhead) return false;
  if (!SettingText(section, SettingsRow::kSectionChars) || !SettingText(key, SettingsRow::kKeyChars) ||
      !SettingText(value, SettingsRow::kValueChars))
    return false;
  ModuleStartOptions options = CurrentModuleStartOptions();
  options.settings_ahead.push_back({section, key, value});
  SetModuleStartOptions(options);
  return true;
}

int32_t RunTicks(int32_t count) {
  CKVZ7Base* base = ModuleBase();
  return base ? base->RunTicks(count) : 0;
}

InterfaceSystemData* Interface() {
  CKVZ7Base* base = ModuleBase();
  return base ? base->registry()->get<InterfaceSystemData>(kInterfaceBlockKey) : nullptr;
}

// The host reads its traced variables on every frame, by name.
const IcpDescriptor* FindDescribed(const char* name) {
  static std::mutex mutex;
  static VariableNameIndex index;
  std::lock_guard lock(mutex);
  return index.Find(Interface(), name);
}

// A value of one block the host's trace may name although no descriptor
// covers it, and the one look-up every such table goes through.
template <class Block>
struct BlockTraceValue {
  const char* name;
  double (*read)(const Block&);
};

template <class Block, size_t N>
bool LookUpTraceValue(const Block* block, const BlockTraceValue<Block> (&table)[N], const char* name, double* value) {
  if (!block) return false;
  for (const BlockTraceValue<Block>& v : table) {
    if (std::strcmp(v.name, name) == 0) {
      *value = v.read(*block);
      return true;
    }
  }
  return false;
}

// Flight-model values the host's trace may name although they are described
// only as parts of a record (or not at all): what a pilot checks of the
// aircraft standing or flying.
constexpr BlockTraceValue<FDESystemData> kBridgeTraceValues[] = {
    {"fdeData_->position.latitude_rad", [](const FDESystemData& d) { return double{d.position.latitude_rad}; }},
    {"fdeData_->position.longitude_rad", [](const FDESystemData& d) { return double{d.position.longitude_rad}; }},
    {"fdeData_->position.altitude_m", [](const FDESystemData& d) { return double{d.position.altitude_m}; }},
    {"fdeData_->position.heading_rad", [](const FDESystemData& d) { return double{d.position.heading_rad}; }},
    {"fdeData_->flightInstrumentData.IAS_kt",
     [](const FDESystemData& d) { return double{d.flightInstrumentData.IAS_kt}; }},
    {"fdeData_->flightInstrumentData.TAS_kt",
     [](const FDESystemData& d) { return double{d.flightInstrumentData.TAS_kt}; }},
    {"fdeData_->environmentalData.OAT_C", [](const FDESystemData& d) { return double{d.environmentalData.OAT_C}; }},
    // The wind and sea-level pressure the module took from the host.
    {"fdeData_->environmentalData.windSpeed_kt",
     [](const FDESystemData& d) { return double{d.environmentalData.windSpeed_kt}; }},
    {"fdeData_->environmentalData.windDirection_dgr",
     [](const FDESystemData& d) { return double{d.environmentalData.windDirection_dgr}; }},
    {"fdeData_->environmentalData.QNH_hPa",
     [](const FDESystemData& d) { return double{d.environmentalData.QNH_hPa}; }},
    {"fdeData_->aircraftWeight_lbs", [](const FDESystemData& d) { return double{d.aircraftWeight_lbs}; }},
    {"fdeData_->gearContactC", [](const FDESystemData& d) { return static_cast<double>(d.gearContactC); }},
    {"fdeData_->gearContactL", [](const FDESystemData& d) { return static_cast<double>(d.gearContactL); }},
    {"fdeData_->gearContactR", [](const FDESystemData& d) { return static_cast<double>(d.gearContactR); }},
    {"fdeData_->bleedDemand [0]", [](const FDESystemData& d) { return double{d.bleedDemand[0]}; }},
    {"fdeData_->bleedDemand [1]", [](const FDESystemData& d) { return double{d.bleedDemand[1]}; }},
    // What a propeller's speed does: its torque unfiltered and the torque
    // that accelerates it (ft*lbf).
    {"fdeData_->engine_Params [0].torque_pct", [](const FDESystemData& d) { return double{d.engine_Params[0].torque_pct}; }},
    {"fdeData_->engine_Params [1].torque_pct", [](const FDESystemData& d) { return double{d.engine_Params[1].torque_pct}; }},
    {"fdeData_->engine_Params [0].excessTorque",
     [](const FDESystemData& d) { return double{d.engine_Params[0].excessTorque}; }},
    {"fdeData_->engine_Params [1].excessTorque",
     [](const FDESystemData& d) { return double{d.engine_Params[1].excessTorque}; }},
};

// What the flight model's engines take of what the bridge hands them,
// "fdeData_->flightModel.engine[N].BleedDemand".
bool ReadFlightModelEngineValue(const FDESystemData& fde, const char* name, double* value) {
  static constexpr char kPrefix[] = "fdeData_->flightModel.engine[";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* digit = name + sizeof kPrefix - 1;
  if ((digit[0] != '0' && digit[0] != '1') || std::strcmp(digit + 1, "].BleedDemand") != 0) return false;
  flightdynamics::FGFDMExec* exec = FlightModelHandles::Resolve(fde.flightModel);
  if (!exec || !exec->GetPropulsion() || exec->GetPropulsion()->GetNumEngines() < 2) return false;
  const auto* engine =
      dynamic_cast<const flightdynamics::FG2StageTurboprop*>(exec->GetPropulsion()->GetEngine(digit[0] - '0'));
  if (!engine) return false;
  *value = engine->BleedDemand;
  return true;
}

// The flight controls' surface and brake commands to the bridge, one record.
constexpr BlockTraceValue<FlightControlsSystemData> kFlightControlsTraceValues[] = {
    {"FlightControls_->out.Elevator_cmd", [](const FlightControlsSystemData& d) { return double{d.out.Elevator_cmd}; }},
    {"FlightControls_->out.Aileron_cmd", [](const FlightControlsSystemData& d) { return double{d.out.Aileron_cmd}; }},
    {"FlightControls_->out.Rudder_cmd", [](const FlightControlsSystemData& d) { return double{d.out.Rudder_cmd}; }},
    {"FlightControls_->out.BrakeL_cmd", [](const FlightControlsSystemData& d) { return double{d.out.BrakeL_cmd}; }},
    {"FlightControls_->out.BrakeR_cmd", [](const FlightControlsSystemData& d) { return double{d.out.BrakeR_cmd}; }},
    {"FlightControls_->out.Steering_cmd", [](const FlightControlsSystemData& d) { return double{d.out.Steering_cmd}; }},
};


// A property of the bridge's flight model, "fdm:PATH" (the eight the bridge
// publishes, "fdm:KVZ/WingLiftFactorLeft" and the like, among them).
bool ReadFlightModelProperty(const FDESystemData& fde, const char* name, double* value) {
  static constexpr char kPrefix[] = "fdm:";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return false;
  flightdynamics::FGFDMExec* exec = FlightModelHandles::Resolve(fde.flightModel);
  const char* path = name + sizeof kPrefix - 1;
  if (!exec || !exec->GetPropertyManager() || !exec->GetPropertyManager()->HasNode(path)) return false;
  *value = exec->GetPropertyManager()->GetDouble(path);
  return true;
}

// An air-network node's value, "Air_->airSystem.nodes[NAME].FIELD" (FIELD
// temperature, pressure, flow or opening), or a pack's flow demand,
// "Air_->logic.ECUs[N].flowDemand": the network is one record of nodes.
bool ReadAirValue(const char* name, double* value) {
  static constexpr char kNodePrefix[] = "Air_->airSystem.nodes[";
  static constexpr char kPackPrefix[] = "Air_->logic.ECUs[";
  if (!ModuleBase()) return false;
  const AirSystemData* air = ModuleBlocks().Air_;
  if (!air) return false;
  if (std::strncmp(name, kPackPrefix, sizeof kPackPrefix - 1) == 0) {
    const char* digit = name + sizeof kPackPrefix - 1;
    if ((digit[0] != '0' && digit[0] != '1') || std::strcmp(digit + 1, "].flowDemand") != 0) return false;
    *value = air->logic.ECUs[digit[0] - '0'].flowDemand;
    return true;
  }
  if (std::strncmp(name, kNodePrefix, sizeof kNodePrefix - 1) != 0) return false;
  const char* node_name = name + sizeof kNodePrefix - 1;
  const char* close = std::strchr(node_name, ']');
  if (!close || close[1] != '.') return false;
  const size_t length = static_cast<size_t>(close - node_name);
  for (const AirNode& node : air->airSystem.nodes) {
    if (length >= sizeof node.name || std::strncmp(node.name, node_name, length) != 0 || node.name[length] != '\0')
      continue;
    const char* field = close + 2;
    if (std::strcmp(field, "temperature") == 0) *value = node.temperature;
    else if (std::strcmp(field, "pressure") == 0) *value = node.pressure;
    else if (std::strcmp(field, "flow") == 0) *value = node.flow;
    else if (std::strcmp(field, "opening") == 0) *value = node.opening;
    else return false;
    return true;
  }
  return false;
}

// A byte of a block's record, read as the worker threads write it.
template <class Block, class Record>
bool ReadByte(const Block* block, Record Block::*record, uint8_t Record::*member, double* value) {
  if (!block) return false;
  *value = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(block->*record.*member)).load(std::memory_order_relaxed);
  return true;
}

// A byte of a block, read likewise.
template <class Block>
bool ReadByte(const Block* block, uint8_t Block::*member, double* value) {
  if (!block) return false;
  *value = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(block->*member)).load(std::memory_order_relaxed);
  return true;
}

template <uint8_t EFIS_PFD_DataType::*member>
bool Pfd1Byte(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::PFD1_, member, v);
}
template <uint8_t EFIS_PFD_DataType::*member>
bool Pfd2Byte(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::PFD2_, member, v);
}
template <uint8_t EFIS_MFD_DataType::*member>
bool Mfd1Byte(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::MFD1_, member, v);
}
// The standby instrument's brightness and the button that steps it (sheet 1).
template <uint8_t EFISDisplayDataType::*member>
bool StbyByte(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::STBY_, member, v);
}
bool StbyBrightnessButton(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::STBY_brightness_button, v);
}
template <uint8_t TCASSystemData::*member>
bool TcasByte(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.TCAS_, member, v);
}
// The EGPWS alert whose phrases the sound system is playing (0 none): the
// request field itself is taken and cleared within a pass, too quickly for a
// trace to see.
template <class System>
const System* SlotSystem() {
  CKVZ7Base* base = ModuleBase();
  if (!base) return nullptr;
  for (size_t i = 0; i < kSystemSlotCount; ++i)
    if (const auto* system = dynamic_cast<const System*>(base->slot(i))) return system;
  return nullptr;
}
const CSoundSystem* SoundSystem() { return SlotSystem<CSoundSystem>(); }
bool SoundEgpwsSequenceCode(const ModuleBlockPointers&, double* v) {
  const CSoundSystem* sound = SoundSystem();
  if (sound) *v = sound->event_sounds_.steps.egpwsCode;
  return sound != nullptr;
}
// Likewise the TCAS message the sound system played last.
bool SoundTcasVoiceCode(const ModuleBlockPointers&, double* v) {
  const CSoundSystem* sound = SoundSystem();
  if (sound) *v = sound->event_sounds_.steps.tcasVoiceCode;
  return sound != nullptr;
}
// Whether the cabin music plays, which the CDU's CABIN DISP page starts.
bool SoundMusicPlaying(const ModuleBlockPointers& b, double* v) {
  if (!b.Sound_) return false;
  *v = std::atomic_ref<uint8_t>(b.Sound_->inputs.music_playing).load(std::memory_order_relaxed);
  return true;
}
// Whether the overspeed clacker plays.
bool SoundOverspeedClacker(const ModuleBlockPointers&, double* v) {
  const CSoundSystem* sound = SoundSystem();
  if (sound) *v = sound->event_sounds_.steps.overspeedClackerOn;
  return sound != nullptr;
}
// The CDUs' screen brightness, which their DISPLAY page steps.
template <EFISDisplayDataType EFISSystemData::*record>
bool CduBrightness(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, record, &EFISDisplayDataType::brightness, v);
}
bool YawDamperCommand(const ModuleBlockPointers& b, double* v) {
  if (!b.AFCS_) return false;
  *v = b.AFCS_->outputs.yaw_damper_cmd;
  return true;
}

bool Ahrs1MagneticHeading(const ModuleBlockPointers& b, double* v) {
  if (!b.AHRS_) return false;
  *v = b.AHRS_->AHRS[0].outputs.MHDG_rad;
  return true;
}

// The transponders' IDENT byte, which the ARCDUs' IDENT buttons set and the
// radio logic clears (sheet 3).
template <int kTransponder>
bool TransponderIdent(const ModuleBlockPointers& b, double* v) {
  if (!b.Nav_) return false;
  *v = std::atomic_ref<uint8_t>(b.Nav_->atcTransponders[kTransponder].ident).load(std::memory_order_relaxed);
  return true;
}

// The forward console's EFIS request byte, which the EFIS system clears
// every 64th pass, and each ARCDU's selected line, which its side keys set
// (the centre console scenario).
bool EfisPanelActivityFlag(const ModuleBlockPointers& b, double* v) {
  return ReadByte(b.EFISdata_, &EFISSystemData::panelActivityFlag, v);
}
template <int kUnit>
bool ArcduSelectedLine(const ModuleBlockPointers& b, double* v) {
  if (!b.EFISdata_) return false;
  *v = std::atomic_ref<uint8_t>(b.EFISdata_->ARCDUs[kUnit].selectedLine).load(std::memory_order_relaxed);
  return true;
}

// The speed a side's PFD shows: its readout's filter, which the PFD's
// pictures move toward the air data, kept beside the display, not in a block.
template <int kSide>
bool PfdDisplayedSpeed(const ModuleBlockPointers&, double* v) {
  *v = std::atomic_ref<float>(PfdFilters(kSide).IAS_kts).load(std::memory_order_relaxed);
  return true;
}

// The speed the standby instrument shows, as of its last picture.
bool StbyDisplayedSpeed(const ModuleBlockPointers&, double* v) {
  *v = std::atomic_ref<float>(StbyDerived().airspeed_kt).load(std::memory_order_relaxed);
  return true;
}

// How many pixels of a side's radar picture carry a colour, as the map last
// drew it (black is no return).
template <int kSide>
bool WxColouredPixels(const ModuleBlockPointers&, double* v) {
  uint32_t* picture = const_cast<uint32_t*>(WxOutputPicture(kSide));
  int n = 0;
  for (int i = 0; i < kWxPicturePixels; ++i)
    n += std::atomic_ref<uint32_t>(picture[i]).load(std::memory_order_relaxed) != 0 ? 1 : 0;
  *v = n;
  return true;
}

// How many of them show yellow, red or magenta: the colours with red in
// them, the heavier returns (green and cyan have none).
template <int kSide>
bool WxHeavyPixels(const ModuleBlockPointers&, double* v) {
  uint32_t* picture = const_cast<uint32_t*>(WxOutputPicture(kSide));
  int n = 0;
  for (int i = 0; i < kWxPicturePixels; ++i)
    n += (std::atomic_ref<uint32_t>(picture[i]).load(std::memory_order_relaxed) & 0xFF0000) != 0 ? 1 : 0;
  *v = n;
  return true;
}

// The distance to the destination FUEL 2/5 shows, of CDU 1 or 2.
template <int kUnit>
bool FuelPageDestinationDistance(const ModuleBlockPointers&, double* v) {
  const CFMSSystem* fms = SlotSystem<CFMSSystem>();
  if (!fms) return false;
  *v = fms->DestinationDistance(kUnit);
  return true;
}

// Members of other blocks' records the trace may name: what the checks of
// the avionics read that no descriptor covers one by one.
struct RecordTraceValue {
  const char* name;
  bool (*read)(const ModuleBlockPointers& b, double* value);
};
constexpr RecordTraceValue kRecordTraceValues[] = {
    {"AHRS_->AHRS[0].outputs.MHDG_rad", Ahrs1MagneticHeading},
    {"AFCS_->outputs.yaw_damper_cmd", YawDamperCommand},
    {"Sound_->EGPWS_sequence_code", SoundEgpwsSequenceCode},
    {"Sound_->TCAS_voice_code", SoundTcasVoiceCode},
    {"Sound_->inputs.music_playing", SoundMusicPlaying},
    {"Sound_->overspeed_clacker", SoundOverspeedClacker},
    {"EFISdata_->PFD1_.powered", Pfd1Byte<&EFIS_PFD_DataType::powered>},
    {"EFISdata_->PFD1_.brightness", Pfd1Byte<&EFIS_PFD_DataType::brightness>},
    {"EFISdata_->PFD1_.blank", Pfd1Byte<&EFIS_PFD_DataType::blank>},
    {"EFISdata_->PFD2_.powered", Pfd2Byte<&EFIS_PFD_DataType::powered>},
    {"EFISdata_->PFD2_.blank", Pfd2Byte<&EFIS_PFD_DataType::blank>},
    {"EFISdata_->MFD1_.system_page", Mfd1Byte<&EFIS_MFD_DataType::system_page>},
    {"EFISdata_->MFD1_.wxrDisplay", Mfd1Byte<&EFIS_MFD_DataType::wxrDisplay>},
    {"EFISdata_->PFD1_.ahrsSource", Pfd1Byte<&EFIS_PFD_DataType::ahrsSource>},
    {"EFISdata_->MFD1_.ahrsSource", Mfd1Byte<&EFIS_MFD_DataType::ahrsSource>},
    {"EFISdata_->PFD1_.adcSource", Pfd1Byte<&EFIS_PFD_DataType::adcSource>},
    {"EFISdata_->MFD1_.adcSource", Mfd1Byte<&EFIS_MFD_DataType::adcSource>},
    {"TCAS_->TCAS_advisory_state", TcasByte<&TCASSystemData::TCAS_advisory_state>},
    {"TCAS_->TCAS_aural_code", TcasByte<&TCASSystemData::TCAS_aural_code>},
    {"EFISdata_->CDU1_.brightness", CduBrightness<&EFISSystemData::CDU1_>},
    {"EFISdata_->CDU2_.brightness", CduBrightness<&EFISSystemData::CDU2_>},
    {"EFISdata_->STBY_.brightness", StbyByte<&EFISDisplayDataType::brightness>},
    {"EFISdata_->STBY_brightness_button", StbyBrightnessButton},
    {"Nav_->atcTransponders[0].ident", TransponderIdent<0>},
    {"Nav_->atcTransponders[1].ident", TransponderIdent<1>},
    {"EFISdata_->panelActivityFlag", EfisPanelActivityFlag},
    {"EFISdata_->ARCDUs[0].selectedLine", ArcduSelectedLine<0>},
    {"EFISdata_->ARCDUs[1].selectedLine", ArcduSelectedLine<1>},
    {"FMC_->cduState[0].to_distance", FuelPageDestinationDistance<0>},
    {"FMC_->cduState[1].to_distance", FuelPageDestinationDistance<1>},
    {"display:PFD1.IAS_kts", PfdDisplayedSpeed<0>},
    {"display:PFD2.IAS_kts", PfdDisplayedSpeed<1>},
    {"display:STBY.IAS_kts", StbyDisplayedSpeed},
    {"display:MFD1.wx_pixels", WxColouredPixels<0>},
    {"display:MFD2.wx_pixels", WxColouredPixels<1>},
    {"display:MFD1.wx_heavy_pixels", WxHeavyPixels<0>},
    {"display:MFD2.wx_heavy_pixels", WxHeavyPixels<1>},
};

// A caution or warning panel light's output byte, "...light_outputs[N]":
// the panel's lights are one record, not described one by one.
bool ReadPanelLight(const char* name, double* value) {
  static constexpr char kPrefix[] = "CautionWarning_->outs_.light_outputs[";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0 || !ModuleBase()) return false;
  const char* digits = name + sizeof kPrefix - 1;
  char* end = nullptr;
  const long index = std::strtol(digits, &end, 10);
  if (end == digits || std::strcmp(end, "]") != 0 || index < 0 || index >= CautionWarningSystemData::kLightCount)
    return false;
  const CautionWarningSystemData* cw = ModuleBlocks().CautionWarning_;
  if (!cw) return false;
  *value = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(cw->outs_.light_outputs[index])).load(std::memory_order_relaxed);
  return true;
}

// The ground-proximity computer's alert state, which no descriptor names:
// the terrain look-ahead's result, the request to the sound system and the
// PULL UP and G/S lamps' requests (steady while the lamps flash).
constexpr BlockTraceValue<EGPWSSystemData> kEgpwsTraceValues[] = {
    {"EGPWS_->EGPWS_terrain_alert", [](const EGPWSSystemData& d) { return static_cast<double>(d.EGPWS_terrain_alert); }},
    {"EGPWS_->GPWS_alert_code", [](const EGPWSSystemData& d) { return static_cast<double>(d.GPWS_alert_code); }},
    {"EGPWS_->GPWS_pullup_request", [](const EGPWSSystemData& d) { return static_cast<double>(d.GPWS_pullup_request); }},
    {"EGPWS_->GPWS_GS_request", [](const EGPWSSystemData& d) { return static_cast<double>(d.GPWS_GS_request); }},
};

// Each engine's oil, which the engine control keeps in its sensor record.
constexpr BlockTraceValue<FADECSystemData> kEngineOilTraceValues[] = {
    {"FADEC_->FADEC_engines[0].sensors.oil_press", [](const FADECSystemData& d) { return double{d.FADEC_engines[0].sensors.oil_press}; }},
    {"FADEC_->FADEC_engines[1].sensors.oil_press", [](const FADECSystemData& d) { return double{d.FADEC_engines[1].sensors.oil_press}; }},
    {"FADEC_->FADEC_engines[0].sensors.oil_temp", [](const FADECSystemData& d) { return double{d.FADEC_engines[0].sensors.oil_temp}; }},
    {"FADEC_->FADEC_engines[1].sensors.oil_temp", [](const FADECSystemData& d) { return double{d.FADEC_engines[1].sensors.oil_temp}; }},
};

// What the CDU shows and holds, which scenarios wait on and check: the page,
// its sub-page and the plan's length per unit.
constexpr BlockTraceValue<FMCSystemData> kFmcTraceValues[] = {
    {"FMC_->FMC[0].eventState.page_id", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[0].eventState.page_id); }},
    {"FMC_->FMC[1].eventState.page_id", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[1].eventState.page_id); }},
    {"FMC_->FMC[0].eventState.sub_page", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[0].eventState.sub_page); }},
    {"FMC_->FMC[1].eventState.sub_page", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[1].eventState.sub_page); }},
    {"FMC_->FMC[0].mainFlightPlan.count", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[0].mainFlightPlan.count); }},
    {"FMC_->FMC[1].mainFlightPlan.count", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[1].mainFlightPlan.count); }},
    // Whether each unit is switched on: DISPLAY's OFF/STBY switches it off.
    {"FMC_->FMC[0].eventState.POWER_avail", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[0].eventState.POWER_avail); }},
    {"FMC_->FMC[1].eventState.POWER_avail", [](const FMCSystemData& d) { return static_cast<double>(d.FMC[1].eventState.POWER_avail); }},
};

// A breaker's closed or powered byte, "electricsData_->CBs.GRID[R][C].closed"
// or ".powered" (GRID Avionics, LeftDC, RightDC, ACVAR_a, ACVAR_b or
// ACVAR_c, R and C within the grid): the grids are records, not described
// cell by cell. Null for any other name; *is_closed tells which byte it is.
uint8_t* BreakerByte(const char* name, bool* is_closed) {
  static constexpr char kPrefix[] = "electricsData_->CBs.";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0 || !ModuleBase()) return nullptr;
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  if (!electrics) return nullptr;
  electricsCBsType& cb = electrics->CBs;
  using Cells = electricsCBsType;
  struct Grid {
    const char* name;
    electricsCBType* cells;
    int rows, columns;
  };
  const Grid grids[] = {
      {"Avionics", &cb.Avionics[0][0], Cells::kAvionicsRows, Cells::kAvionicsColumns},
      {"LeftDC", &cb.LeftDC[0][0], Cells::kDcRows, Cells::kDcColumns},
      {"RightDC", &cb.RightDC[0][0], Cells::kDcRows, Cells::kDcColumns},
      {"ACVAR_a", &cb.ACVAR_a[0][0], Cells::kAcRows, Cells::kAcColumns},
      {"ACVAR_b", &cb.ACVAR_b[0][0], Cells::kAcRows, Cells::kAcColumns},
      {"ACVAR_c", &cb.ACVAR_c[0][0], Cells::kAcRows, Cells::kAcColumns},
  };
  const char* rest = name + sizeof kPrefix - 1;
  for (const Grid& g : grids) {
    const size_t length = std::strlen(g.name);
    if (std::strncmp(rest, g.name, length) != 0 || rest[length] != '[') continue;
    int row = -1, column = -1, used = 0;
    if (std::sscanf(rest + length, "[%3d][%3d]%n", &row, &column, &used) != 2 || used == 0) return nullptr;
    if (row < 0 || row >= g.rows || column < 0 || column >= g.columns) return nullptr;
    electricsCBType& cell = g.cells[row * g.columns + column];
    const char* member = rest + length + used;
    *is_closed = std::strcmp(member, ".closed") == 0;
    if (*is_closed) return &cell.closed;
    return std::strcmp(member, ".powered") == 0 ? &cell.powered : nullptr;
  }
  return nullptr;
}

// Bytes of records a scenario may set although no descriptor covers them:
// what the guidance computer writes when it runs (this aircraft's schedule
// does not step it, so a scenario stands in for it): the HUD's on byte, the
// control panel's power byte and its redraw count.
struct SettableRecordByte {
  const char* name;
  uint8_t* (*byte)(const ModuleBlockPointers& b);
};
constexpr SettableRecordByte kSettableRecordBytes[] = {
    {"HGS_->HUDOutput.hudOn", [](const ModuleBlockPointers& b) { return b.HGS_ ? &b.HGS_->HUDOutput.hudOn : nullptr; }},
    // The aft 2 console's HGS control panel: the key byte its keys write
    // (which the computer would take), and the computer's panel power, redraw
    // count and runway-line lamp, which a scenario sets in its place.
    {"HGS_->HUDControls.keyCode",
     [](const ModuleBlockPointers& b) { return b.HGS_ ? &b.HGS_->HUDControls.keyCode : nullptr; }},
    {"HGS_->computerPowerB", [](const ModuleBlockPointers& b) { return b.HGS_ ? &b.HGS_->computerPowerB : nullptr; }},
    {"HGS_->panelRedraw", [](const ModuleBlockPointers& b) { return b.HGS_ ? &b.HGS_->panelRedraw : nullptr; }},
    {"HGS_->HUDOutput.panelLamps[0]",
     [](const ModuleBlockPointers& b) { return b.HGS_ ? &b.HGS_->HUDOutput.panelLamps[0] : nullptr; }},
};

uint8_t* SettableByte(const char* name) {
  if (!ModuleBase()) return nullptr;
  for (const SettableRecordByte& r : kSettableRecordBytes)
    if (std::strcmp(r.name, name) == 0) return r.byte(ModuleBlocks());
  return nullptr;
}

// What a flight along the FMS plan checks (the route scenario): the unit's
// lateral guidance, approach and VNAV states, and the plan entry (numbered
// from 1 as FPL counts them, 0 none) that the active chunk was built from.
double ActiveChunkEntryNumber(const FMCUnitType& unit) {
  const FMCNavType& nav = unit.nav;
  if (nav.FMCToChunk < 0 || nav.FMCToChunk >= PathChunkCount(nav)) return 0;
  const tFMS_waypoint* entry = PathChunkSource(nav.FMCPathChunks[nav.FMCToChunk], unit);
  if (!entry) return 0;
  return FindPlanEntry(unit.mainFlightPlan, entry->id) + 1.0;
}
template <int N>
constexpr BlockTraceValue<FMCSystemData> kFmsFlightValues[] = {
    {N == 0 ? "FMC_->FMC[0].nav.cross_track" : "FMC_->FMC[1].nav.cross_track",
     [](const FMCSystemData& d) { return double{d.FMC[N].nav.cross_track}; }},
    {N == 0 ? "FMC_->FMC[0].nav.approach_state" : "FMC_->FMC[1].nav.approach_state",
     [](const FMCSystemData& d) { return static_cast<double>(d.FMC[N].nav.approach_state); }},
    {N == 0 ? "FMC_->FMC[0].nav.navPhase" : "FMC_->FMC[1].nav.navPhase",
     [](const FMCSystemData& d) { return static_cast<double>(d.FMC[N].nav.navPhase); }},
    {N == 0 ? "FMC_->FMC[0].nav.FMCToChunk.entry" : "FMC_->FMC[1].nav.FMCToChunk.entry",
     [](const FMCSystemData& d) { return ActiveChunkEntryNumber(d.FMC[N]); }},
    {N == 0 ? "FMC_->FMC[0].nav.leg_distance_to_go" : "FMC_->FMC[1].nav.leg_distance_to_go",
     [](const FMCSystemData& d) { return double{d.FMC[N].nav.leg_distance_to_go}; }},
    {N == 0 ? "FMC_->FMC[0].nav.active_to.entry" : "FMC_->FMC[1].nav.active_to.entry",
     [](const FMCSystemData& d) {
       return FindPlanEntry(d.FMC[N].mainFlightPlan, d.FMC[N].nav.active_to.id) + 1.0;
     }},
    {N == 0 ? "FMC_->FMC[0].vnav.VNAV_mode" : "FMC_->FMC[1].vnav.VNAV_mode",
     [](const FMCSystemData& d) { return static_cast<double>(d.FMC[N].vnav.VNAV_mode); }},
    {N == 0 ? "FMC_->FMC[0].vnav.path_state" : "FMC_->FMC[1].vnav.path_state",
     [](const FMCSystemData& d) { return static_cast<double>(d.FMC[N].vnav.path_state); }},
    {N == 0 ? "FMC_->FMC[0].vnav.vertical_deviation" : "FMC_->FMC[1].vnav.vertical_deviation",
     [](const FMCSystemData& d) { return double{d.FMC[N].vnav.vertical_deviation}; }},
};
// And the guidance modules' armed modes and NAV sub-mode, which no
// descriptor names.
template <int N>
constexpr BlockTraceValue<AFCSSystemData> kGuidanceArmedValues[] = {
    {N == 0 ? "AFCS_->FGM[0].lat_armed" : "AFCS_->FGM[1].lat_armed",
     [](const AFCSSystemData& d) { return static_cast<double>(d.FGM[N].lat_armed); }},
    {N == 0 ? "AFCS_->FGM[0].lat_armed_submode" : "AFCS_->FGM[1].lat_armed_submode",
     [](const AFCSSystemData& d) { return static_cast<double>(d.FGM[N].lat_armed_submode); }},
    {N == 0 ? "AFCS_->FGM[0].lat_submode" : "AFCS_->FGM[1].lat_submode",
     [](const AFCSSystemData& d) { return static_cast<double>(d.FGM[N].lat_submode); }},
    {N == 0 ? "AFCS_->FGM[0].vert_armed" : "AFCS_->FGM[1].vert_armed",
     [](const AFCSSystemData& d) { return static_cast<double>(d.FGM[N].vert_armed); }},
};

const char* CduPopupGauge() { return FMSPOPUP_gauge.gauge_name; }

bool CduPopupKey(int32_t index, gauge::HostCduKey* key) {
  if (!key || index < 0 || index >= kCduKeyCount) return false;
  const CduKey& k = CduKeyNames[index];
  *key = {};
  std::snprintf(key->name, sizeof key->name, "%s", k.name);
  key->code = k.code;
  key->x = k.x;
  key->y = k.y;
  key->width = k.width;
  key->height = k.height;
  return true;
}

void SetCduPopupSide(int32_t unit) { CduPopupSide = unit != 0 ? 1 : 0; }

bool ReadCdu(int32_t unit, gauge::HostCduView* view) {
  if (!view || unit < 0 || unit > 1 || !ModuleBase()) return false;
  FMCSystemData* fmc = ModuleBlocks().FMC_;
  const CFMSSystem* fms = SlotSystem<CFMSSystem>();
  if (!fmc || !fms) return false;
  FMCUnitType& u = fmc->FMC[unit];
  for (int row = 0; row < gauge::HostCduView::kRows; ++row)
    std::memcpy(view->text[row], u.interfce.screen_text[row], gauge::HostCduView::kColumns);
  view->key_held = std::atomic_ref<uint8_t>(u.eventState.key_press_input).load() != 0;
  view->takes_key = fms->CduTakesKey(unit);
  return true;
}

bool ReadVariable(const char* name, double* value) {
  if (!name || !value) return false;
  // The panel's lights first: no descriptor names them, and the alert check
  // reads all 98 on every frame, which the descriptor look-up would first
  // search for in vain.
  if (ReadPanelLight(name, value)) return true;
  if (const IcpDescriptor* d = FindDescribed(name)) return ReadVariableAsDouble(*d, value);
  if (!ModuleBase()) return false;
  const ModuleBlockPointers& b = ModuleBlocks();
  if (ReadAirValue(name, value)) return true;
  bool is_closed = false;
  uint8_t* byte = BreakerByte(name, &is_closed);
  if (!byte) byte = SettableByte(name);
  if (byte) {
    *value = std::atomic_ref<uint8_t>(*byte).load(std::memory_order_relaxed);
    return true;
  }
  if (LookUpTraceValue(b.EGPWS_, kEgpwsTraceValues, name, value) ||
      LookUpTraceValue(b.FlightControls_, kFlightControlsTraceValues, name, value) ||
      LookUpTraceValue(b.FADEC_, kEngineOilTraceValues, name, value) ||
      LookUpTraceValue(b.fdeData_, kBridgeTraceValues, name, value) ||
      LookUpTraceValue(b.FMC_, kFmcTraceValues, name, value) ||
      LookUpTraceValue(b.FMC_, kFmsFlightValues<0>, name, value) ||
      LookUpTraceValue(b.FMC_, kFmsFlightValues<1>, name, value) ||
      LookUpTraceValue(b.AFCS_, kGuidanceArmedValues<0>, name, value) ||
      LookUpTraceValue(b.AFCS_, kGuidanceArmedValues<1>, name, value))
    return true;
  for (const RecordTraceValue& v : kRecordTraceValues)
    if (std::strcmp(v.name, name) == 0) return v.read(b, value);
  const FDESystemData* fde = b.fdeData_;
  return fde && (ReadFlightModelEngineValue(*fde, name, value) || ReadFlightModelProperty(*fde, name, value));
}

int32_t WriteVariable(const char* name, double value) {
  if (!name) return 1;
  // Only the closed byte is the pilot's; the electrical system writes the
  // powered byte.
  bool is_closed = false;
  uint8_t* byte = BreakerByte(name, &is_closed);
  if (byte && !is_closed) return 1;
  if (!byte) byte = SettableByte(name);
  if (byte) {
    const double t = std::trunc(value);
    if (!(t >= 0 && t <= 255)) return 2;
    std::atomic_ref<uint8_t>(*byte).store(static_cast<uint8_t>(t), std::memory_order_relaxed);
    return 0;
  }
  const IcpDescriptor* d = FindDescribed(name);
  double now = 0;
  if (!d || !ReadVariableAsDouble(*d, &now)) return 1;
  if (!VariableHolds(*d, value)) return 2;
  return WriteVariableFromDouble(*d, value) ? 0 : 1;
}

bool RequestSituation(const char* name, bool save) {
  InterfaceSystemData* data = Interface();
  if (!data || !name || std::strlen(name) >= sizeof data->situationFileName) return false;
  std::memset(data->situationFileName, 0, sizeof data->situationFileName);
  std::memcpy(data->situationFileName, name, std::strlen(name));
  data->situationTag = kSituationTag;
  std::atomic_ref<uint8_t>(data->situationResult).store(0);
  std::atomic_ref<uint8_t>(data->situationControl).store(save ? 1 : 2);
  return true;
}

static_assert(gauge::kSituationResultBeingServed == kSituationBeingServed);
static_assert(gauge::kSituationResultFlightFileNotWritten == kSituationSavedWithoutFlightFile);

int32_t SituationResult() {
  InterfaceSystemData* data = Interface();
  return data ? std::atomic_ref<uint8_t>(data->situationResult).load() : 0;
}

int32_t Describe(char* text, int32_t capacity) {
  if (!text || capacity <= 0) return 0;
  std::string out;
  if (CKVZ7Base* base = ModuleBase()) {
    int built = 0;
    for (CSystem* s : base->slots()) built += s != nullptr;
    char line[256];
    std::snprintf(line, sizeof line, "kvz27: %d systems built, %d registry records, tick count %d\n", built,
                  base->registry()->count(), base->TickCount());
    out += line;
    std::snprintf(line, sizeof line, "kvz27: passes run: critical %llu, normal %llu, low %llu\n",
                  static_cast<unsigned long long>(base->PassesRun(WorkerKind::kCritical)),
                  static_cast<unsigned long long>(base->PassesRun(WorkerKind::kNormal)),
                  static_cast<unsigned long long>(base->PassesRun(WorkerKind::kLow)));
    out += line;
    if (const InterfaceSystemData* data = Interface()) {
      std::snprintf(line, sizeof line, "kvz27: %d descriptor records collected\n", data->recordCount);
      out += line;
    }
    // One plain line in the place of the sound libraries' complaints.
    if (audio::LastOutputState() == audio::OutputState::kNoDevice)
      out += "kvz27: no sound device: the sound system runs, nothing is played\n";
    if (const FDESystemData* fde = ModuleBlocks().fdeData_) {
      const char* title = ModuleBlocks().StatesData_ ? ModuleBlocks().StatesData_->productId : "";
      std::snprintf(line, sizeof line, fde->modelLoaded ? "kvz27: flight model %s loaded\n" : "kvz27: flight model %s not loaded\n",
                    title);
      out += line;
    }
  } else {
    out = "kvz27: not started\n";
  }
  const int32_t n = static_cast<int32_t>(out.size()) < capacity ? static_cast<int32_t>(out.size()) : capacity - 1;
  std::memcpy(text, out.data(), static_cast<size_t>(n));
  text[n] = '\0';
  return n;
}

bool ReadOverlay(int32_t source, int32_t display, uint8_t* cells, int32_t capacity) {
  CKVZ7Base* base = ModuleBase();
  if (!base || !cells || display < 0 || display > 1) return false;
  const uint8_t* picture = nullptr;
  size_t size = 0;
  if (source == 0) {
    const auto* efis = base->registry()->get<EFISSystemData>(kEFISBlockKey);
    if (!efis) return false;
    const MFDOverlayType& overlay = display == 0 ? efis->MFD1Overlay : efis->MFD2Overlay;
    picture = &overlay.MFD_overlay_sections[0][0];
    size = sizeof overlay.MFD_overlay_sections;
  } else if (source == 1) {
    const auto* egpws = base->registry()->get<EGPWSSystemData>(kEGPWSBlockKey);
    if (!egpws) return false;
    picture = &egpws->EGPWS_MFD_Overlays[display].terrainPicture[0][0];
    size = sizeof egpws->EGPWS_MFD_Overlays[display].terrainPicture;
  }
  if (!picture || capacity < 0 || static_cast<size_t>(capacity) < size) return false;
  std::memcpy(cells, picture, size);
  return true;
}

const gauge::GaugeHeader* PanelGauge(const char* name) { return FindPanelGauge(name); }

// The fourth cockpit sheet is built but not linked: the host installs it
// only when asked.
gauge::GaugeHeader* ExtraGauge(const char* name) {
  return name && std::strcmp(name, VC_sheet4_gauges.gauge_name) == 0 ? &VC_sheet4_gauges : nullptr;
}

void SettlePictures() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (IsSheet4HudFrameDrawing() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool SetSituationSection(const char* section, const char* lines) {
  if (!section || !lines) return false;
  const auto syntax = [](const std::string& text) { return text.find_first_of("[];\r\n") != std::string::npos; };
  if (syntax(section)) return false;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* at = lines; *at;) {
    const char* end = std::strchr(at, '\n');
    const std::string line(at, end ? static_cast<size_t>(end - at) : std::strlen(at));
    at += line.size() + (end ? 1 : 0);
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || syntax(line)) return false;
    entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  SetSituationHostSection(section, std::move(entries));
  return true;
}

bool CheckSituationPort(const char* name, char* message, int32_t capacity) {
  std::string aircraft_file;
  const std::string error = CheckSituation(name, kSituationTag, &aircraft_file);
  if (message && capacity > 0)
    std::snprintf(message, static_cast<size_t>(capacity), "%s", (error.empty() ? aircraft_file : error).c_str());
  return error.empty();
}

bool FlightModelLoaded() {
  const FDESystemData* fde = ModuleBlocks().fdeData_;
  return fde && std::atomic_ref<uint8_t>(const_cast<uint8_t&>(fde->modelLoaded)).load() != 0;
}

const gauge::HostPort kPort = {gauge::kHostPortVersion, SetManualTicks, RunTicks,      ReadVariable,
                               Describe,                RequestSituation, SituationResult, WriteVariable,
                               ReadOverlay,             AddSetting,       CduPopupGauge,   CduPopupKey,
                               SetCduPopupSide,         ReadCdu,          PanelGauge,      ExtraGauge,
                               SettlePictures,          SetSituationSection, CheckSituationPort, FlightModelLoaded};

}  // namespace

extern "C" __attribute__((visibility("default"))) const gauge::HostPort* kvz27_HostPort() { return &kPort; }
