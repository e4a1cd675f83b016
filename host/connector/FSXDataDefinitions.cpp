// The lists that bind host simulation variables to the connector's fields and
// the blocks, and the definitions and requests built from them. Names, units,
// types, order and ids are the wire format the host answers in.
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "host/connector/FSXConnector.h"
#include "platform/simconnect/Messages.h"

namespace {

constexpr uint32_t kDefineListA = 0;
constexpr uint32_t kDefineListB = 1;
constexpr uint32_t kDefineListC = 2;
constexpr uint32_t kDefineOtherAircraft = 3;
constexpr uint32_t kDefineTrainingTarget = 4;
constexpr uint32_t kFirstWriteDefine = 5;

constexpr uint32_t kTypeInt32 = simconnect::kDataTypeInt32;
constexpr uint32_t kTypeFloat32 = simconnect::kDataTypeFloat32;
constexpr uint32_t kTypeFloat64 = simconnect::kDataTypeFloat64;
constexpr uint32_t kTypeString32 = simconnect::kDataTypeString32;
constexpr uint32_t kTypeLatLonAlt = simconnect::kDataTypeLatLonAlt;
constexpr uint32_t kTypeXyz = simconnect::kDataTypeXyz;

const char* UnitsOrNull(const std::string& units) { return units.empty() ? nullptr : units.c_str(); }

}  // namespace

void FSXConnector::AddReadBinding(SimVarList& list, const char* name, const char* units, int32_t type,
                                  void* target) {
  SimVarBinding entry;
  entry.name = name;
  entry.units = units ? units : "";
  entry.type = type;
  entry.size = static_cast<int32_t>(simconnect::DataTypeSize(static_cast<uint32_t>(type)));
  entry.target = target;
  list.push_back(std::move(entry));
}

void FSXConnector::AddWriteBinding(SimVarList& list, const char* name, const char* units, int32_t size,
                                   void* target, const uint8_t* enable, uint8_t invert) {
  SimVarBinding entry;
  entry.name = name;
  entry.units = units ? units : "";
  entry.type = static_cast<int32_t>(kTypeFloat64);
  entry.size = size;
  entry.target = target;
  entry.enable = enable;
  entry.invert = invert;
  list.push_back(std::move(entry));
}

void FSXConnector::RequestList(const SimVarList& list, uint32_t period, uint32_t define_id, uint32_t request_id) {
  for (const SimVarBinding& entry : list) {
    simconnect::SimConnect_AddToDataDefinition(handle_, define_id, entry.name.c_str(), UnitsOrNull(entry.units),
                                               static_cast<uint32_t>(entry.type), 0.0f, simconnect::kUnusedId);
  }
  simconnect::SimConnect_RequestDataOnSimObject(handle_, request_id, define_id, simconnect::kObjectIdUser, period,
                                                simconnect::kDataRequestFlagTagged, 0, 0, 0);
}

void FSXConnector::DefineWriteList(const SimVarList& list) {
  uint32_t define_id = kFirstWriteDefine;
  for (const SimVarBinding& entry : list) {
    simconnect::SimConnect_AddToDataDefinition(handle_, define_id++, entry.name.c_str(), UnitsOrNull(entry.units),
                                               kTypeFloat64, 0.0f, simconnect::kUnusedId);
  }
}

void FSXConnector::BuildDataDefinitions() {
  list_a_.clear();
  list_b_.clear();
  list_c_.clear();
  write_list_.clear();

  FDESystemPositionType& loop = fdeData_->position_loopback;
  FSXReceivedValues& r = received_;
  SimVarList& a = list_a_;
  AddReadBinding(a, "Plane Latitude", "Radians", kTypeFloat64, &loop.latitude_rad);
  AddReadBinding(a, "Plane Longitude", "Radians", kTypeFloat64, &loop.longitude_rad);
  AddReadBinding(a, "PLANE ALTITUDE", "Feet", kTypeFloat64, &r.hostAltitude_ft);
  AddReadBinding(a, "PLANE PITCH DEGREES", "Radians", kTypeFloat64, &loop.pitch_rad);
  AddReadBinding(a, "PLANE BANK DEGREES", "Radians", kTypeFloat64, &loop.bank_rad);
  AddReadBinding(a, "AIRSPEED TRUE", "Knots", kTypeFloat64, &fdeData_->vision_TS);
  AddReadBinding(a, "AIRSPEED INDICATED", "Knots", kTypeFloat64, &fdeData_->vision_IAS);
  AddReadBinding(a, "GROUND VELOCITY", "Knots", kTypeFloat64, &fdeData_->vision_GS);
  AddReadBinding(a, "PLANE HEADING DEGREES TRUE", "Radians", kTypeFloat64, &loop.heading_rad);
  AddReadBinding(a, "GROUND ALTITUDE", "Meters", kTypeFloat64, &r.hostGroundAltitude_m);
  AddReadBinding(a, "SIM DISABLED", "Bool", kTypeInt32, &r.simDisabled);
  AddReadBinding(a, "GENERAL ENG PROPELLER LEVER POSITION:1", "Percent", kTypeFloat64, &r.propellerLever_pct[0]);
  AddReadBinding(a, "GENERAL ENG PROPELLER LEVER POSITION:2", "Percent", kTypeFloat64, &r.propellerLever_pct[1]);
  AddReadBinding(a, "GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", kTypeFloat64, &r.throttleLever_pct[0]);
  AddReadBinding(a, "GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", kTypeFloat64, &r.throttleLever_pct[1]);
  AddReadBinding(a, "AILERON POSITION", "Position", kTypeFloat64, &r.aileronPosition);
  AddReadBinding(a, "ELEVATOR POSITION", "Position", kTypeFloat64, &r.elevatorPosition);
  AddReadBinding(a, "RUDDER POSITION", "Position", kTypeFloat64, &r.rudderPosition);
  AddReadBinding(a, "SPOILERS HANDLE POSITION", "Percent", kTypeFloat64, &r.spoilerHandle_pct);
  AddReadBinding(a, "BRAKE LEFT POSITION", "Position", kTypeFloat64, &r.brakeLeft);
  AddReadBinding(a, "BRAKE RIGHT POSITION", "Position", kTypeFloat64, &r.brakeRight);
  AddReadBinding(a, "BRAKE PARKING POSITION", "Position", kTypeFloat64, &r.brakeParking);
  AddReadBinding(a, "GEAR HANDLE POSITION", "Number", kTypeFloat64, &r.gearHandle);
  AddReadBinding(a, "FLAPS HANDLE INDEX", "Number", kTypeInt32, &r.flapsHandleIndex);
  AddReadBinding(a, "ELEVATOR TRIM PCT", "Percent", kTypeFloat64, &r.elevatorTrim_pct);
  AddReadBinding(a, "RUDDER TRIM PCT", "Percent", kTypeFloat64, &r.rudderTrim_pct);
  AddReadBinding(a, "AILERON TRIM PCT", "Percent", kTypeFloat64, &r.aileronTrim_pct);
  AddReadBinding(a, "IS LATITUDE LONGITUDE FREEZE ON", "Bool", kTypeInt32, &r.positionFreeze);
  AddReadBinding(a, "IS ALTITUDE FREEZE ON", "Bool", kTypeInt32, &r.altitudeFreeze);
  AddReadBinding(a, "IS ATTITUDE FREEZE ON", "Bool", kTypeInt32, &r.attitudeFreeze);
  AddReadBinding(a, "IS SLEW ACTIVE", "Bool", kTypeInt32, &r.slew);
  AddReadBinding(a, "ABSOLUTE TIME", "Seconds", kTypeFloat64, &StatesData_->time_GMT.SIM_time_sec);
  // The host's body Z axis points forward, its X right and its Y up: they
  // land in the model's forward, lateral and vertical members.
  AddReadBinding(a, "ACCELERATION BODY Z", "Feet per second", kTypeFloat64, &loop.ax_fps2);
  AddReadBinding(a, "ACCELERATION BODY X", "Feet per second", kTypeFloat64, &loop.ay_fps2);
  AddReadBinding(a, "ACCELERATION BODY Y", "Feet per second", kTypeFloat64, &loop.az_fps2);
  AddReadBinding(a, "VELOCITY BODY Z", "Feet per second", kTypeFloat64, &loop.u_fps);
  AddReadBinding(a, "VELOCITY BODY X", "Feet per second", kTypeFloat64, &loop.v_fps);
  AddReadBinding(a, "VELOCITY BODY Y", "Feet per second", kTypeFloat64, &loop.w_fps);
  AddReadBinding(a, "AIRCRAFT WIND Y", "Meters per second", kTypeFloat64, &r.aircraftWindY_mps);
  AddReadBinding(a, "RELATIVE WIND VELOCITY BODY Y", "Feet per second", kTypeFloat64, &r.relativeWindBodyY_fps);
  AddReadBinding(a, "LIGHT ON STATES", "Mask", kTypeInt32, &r.lightStates);
  AddReadBinding(a, "EYEPOINT POSITION", "feet", kTypeXyz, &Sound_->eyePoint);
  AddReadBinding(a, "PLANE ALT ABOVE GROUND", "Feet", kTypeFloat64, &r.heightAboveGround_ft);
  AddReadBinding(a, "PUSHBACK STATE", "Enum", kTypeInt32, &r.pushbackState);
  AddReadBinding(a, "LEFT WHEEL ROTATION ANGLE", "Radians", kTypeFloat64, &r.leftWheelAngle_rad);
  AddReadBinding(a, "RIGHT WHEEL ROTATION ANGLE", "Radians", kTypeFloat64, &r.rightWheelAngle_rad);
  AddReadBinding(a, "CENTER WHEEL ROTATION ANGLE", "Radians", kTypeFloat64, &r.centreWheelAngle_rad);
  AddReadBinding(a, "GEAR CENTER STEER ANGLE", "Percent Over 100", kTypeFloat64, &r.noseSteerAngle);

  SimVarList& b = list_b_;
  AddReadBinding(b, "TIME ZONE OFFSET", "Seconds", kTypeInt32, &StatesData_->localTimeDifferenceFromGMT_s);
  AddReadBinding(b, "EXIT OPEN:0", "Percent", kTypeInt32, &r.exitOpen_pct[0]);
  AddReadBinding(b, "EXIT OPEN:1", "Percent", kTypeInt32, &r.exitOpen_pct[1]);
  AddReadBinding(b, "EXIT OPEN:2", "Percent", kTypeInt32, &r.exitOpen_pct[2]);
  AddReadBinding(b, "EXIT OPEN:3", "Percent", kTypeInt32, &r.exitOpen_pct[3]);
  for (int rx = 0; rx < 2; ++rx) {
    FSXNavReceiverValues& n = r.navReceiver[rx];
    const std::string k = ":" + std::to_string(rx + 1);
    AddReadBinding(b, ("NAV CODES" + k).c_str(), "Flags", kTypeInt32, &n.codes);
    AddReadBinding(b, ("NAV LOCALIZER" + k).c_str(), "degrees", kTypeFloat64, &n.localizer_dgr);
    AddReadBinding(b, ("NAV VOR LATLONALT" + k).c_str(), nullptr, kTypeLatLonAlt, n.vor);
    AddReadBinding(b, ("NAV DME LATLONALT" + k).c_str(), nullptr, kTypeLatLonAlt, n.dme);
    AddReadBinding(b, ("NAV GS LATLONALT" + k).c_str(), nullptr, kTypeLatLonAlt, n.gs);
    AddReadBinding(b, ("NAV RAW GLIDE SLOPE" + k).c_str(), "degrees", kTypeFloat64, &n.glideSlope_dgr);
    AddReadBinding(b, ("NAV GSI" + k).c_str(), "number", kTypeInt32, &n.gsi);
  }
  AddReadBinding(b, "TIME OF DAY", "Enum", kTypeInt32, &r.timeOfDay);
  AddReadBinding(b, "FUEL TANK LEFT MAIN LEVEL", "Percent Over 100", kTypeFloat64, &r.tankLevel[0]);
  AddReadBinding(b, "FUEL TANK RIGHT MAIN LEVEL", "Percent Over 100", kTypeFloat64, &r.tankLevel[1]);
  for (int s = 0; s < 7; ++s) {
    const std::string name = "PAYLOAD STATION WEIGHT:" + std::to_string(s + 1);
    AddReadBinding(b, name.c_str(), "Pounds", kTypeFloat64, &r.stationWeight_lbs[s]);
  }
  AddReadBinding(b, "AMBIENT PRECIP STATE", "Mask", kTypeInt32, &r.precipState);
  AddReadBinding(b, "AMBIENT IN CLOUD", "Bool", kTypeInt32, &r.inCloud);
  AddReadBinding(b, "AMBIENT TEMPERATURE", "Celsius", kTypeFloat64, &fdeData_->environmentalData.hostOAT_C);
  AddReadBinding(b, "SEA LEVEL PRESSURE", "hectopascal", kTypeFloat64, &fdeData_->hostSeaLevelPressure_hPa);
  AddReadBinding(b, "AUTO COORDINATION", "Bool", kTypeInt32, &FlightControlsData_->autoCoordination);

  AddReadBinding(list_c_, "TITLE", nullptr, kTypeString32, StatesData_->aircraftTitle);

  FSXWriteValues& w = write_;
  FDESystemPositionType& pos = fdeData_->position;
  const uint8_t* position_enable = &w.positionWriteEnable;
  const uint8_t* flying = &fdeData_->commendReposition;  // inverted: sent while the model flies
  const uint8_t* settled = &first_packets_count_;       // inverted: sent once the first packets are in
  SimVarList& o = write_list_;
  AddWriteBinding(o, "Plane Latitude", "Radians", 8, &w.latitude_rad, position_enable, 0);
  AddWriteBinding(o, "Plane Longitude", "Radians", 8, &w.longitude_rad, position_enable, 0);
  AddWriteBinding(o, "PLANE ALTITUDE", "Meters", 8, &w.altitude_m, position_enable, 0);
  AddWriteBinding(o, "PLANE PITCH DEGREES", "Radians", 8, &w.pitch_rad, position_enable, 0);
  AddWriteBinding(o, "PLANE BANK DEGREES", "Radians", 8, &w.bank_rad, position_enable, 0);
  AddWriteBinding(o, "PLANE HEADING DEGREES TRUE", "Radians", 8, &w.heading_rad, position_enable, 0);
  AddWriteBinding(o, "ACCELERATION BODY Z", "Feet per second", 8, &pos.ax_fps2, flying, 1);
  AddWriteBinding(o, "ACCELERATION BODY X", "Feet per second", 8, &pos.ay_fps2, flying, 1);
  AddWriteBinding(o, "ACCELERATION BODY Y", "Feet per second", 8, &pos.az_fps2, flying, 1);
  AddWriteBinding(o, "VELOCITY BODY Z", "Feet per second", 8, &pos.u_fps, flying, 1);
  AddWriteBinding(o, "VELOCITY BODY X", "Feet per second", 8, &pos.v_fps, flying, 1);
  AddWriteBinding(o, "VELOCITY BODY Y", "Feet per second", 8, &pos.w_fps, flying, 1);
  AddWriteBinding(o, "G FORCE", "GForce", 8, &w.gForce, position_enable, 0);
  AddWriteBinding(o, "VERTICAL SPEED", "Feet per second", 8, &w.verticalSpeed_fps, position_enable, 0);
  AddWriteBinding(o, "AILERON TRIM PCT", "Percent", 8, &w.aileronTrim_pct, position_enable, 0);
  AddWriteBinding(o, "RUDDER TRIM PCT", "Percent", 8, &w.rudderTrim_pct, position_enable, 0);
  AddWriteBinding(o, "FUEL TANK LEFT MAIN LEVEL", "Percent Over 100", 8, &w.tankLevel[0], settled, 1);
  AddWriteBinding(o, "FUEL TANK RIGHT MAIN LEVEL", "Percent Over 100", 8, &w.tankLevel[1], settled, 1);
  for (int s = 0; s < 7; ++s) {
    const std::string name = "PAYLOAD STATION WEIGHT:" + std::to_string(s + 1);
    AddWriteBinding(o, name.c_str(), "Pounds", 8, &w.stationWeight_lbs[s], settled, 1);
  }
  AddWriteBinding(o, "GENERAL ENG THROTTLE LEVER POSITION:1", "Percent", 8, &w.throttleLever_pct[0],
                  &w.throttleWriteEnable, 0);
  AddWriteBinding(o, "GENERAL ENG THROTTLE LEVER POSITION:2", "Percent", 8, &w.throttleLever_pct[1],
                  &w.throttleWriteEnable, 0);

  RequestList(list_a_, simconnect::kPeriodVisualFrame, kDefineListA, kRequestListA);
  RequestList(list_b_, simconnect::kPeriodSecond, kDefineListB, kRequestListB);
  RequestList(list_c_, simconnect::kPeriodOnce, kDefineListC, kRequestListC);
  DefineWriteList(write_list_);
}

void FSXConnector::AddOtherAircraftDefinitions() {
  struct Item {
    const char* name;
    const char* units;
    uint32_t type;
  };
  static constexpr Item kOtherAircraft[] = {
      {"Plane Latitude", "Radians", kTypeFloat32},
      {"Plane Longitude", "Radians", kTypeFloat32},
      {"PLANE ALTITUDE", "Feet", kTypeFloat32},
      {"VERTICAL SPEED", "Feet per second", kTypeFloat32},
      {"GROUND VELOCITY", "Knots", kTypeFloat32},
      {"PLANE HEADING DEGREES TRUE", "Radians", kTypeFloat32},
      {"ATC ID", nullptr, kTypeString32},
  };
  static constexpr Item kTrainingTarget[] = {
      {"Plane Latitude", "Radians", kTypeFloat32},
      {"Plane Longitude", "Radians", kTypeFloat32},
      {"PLANE ALTITUDE", "Feet", kTypeFloat32},
      {"VERTICAL SPEED", "Feet per second", kTypeFloat32},
      {"PLANE HEADING DEGREES TRUE", "Radians", kTypeFloat32},
      {"PLANE PITCH DEGREES", "Radians", kTypeFloat32},
      {"PLANE BANK DEGREES", "Radians", kTypeFloat32},
      {"AIRSPEED TRUE", "Knots", kTypeFloat32},
  };
  for (const Item& item : kOtherAircraft) {
    simconnect::SimConnect_AddToDataDefinition(handle_, kDefineOtherAircraft, item.name, item.units, item.type,
                                               0.0f, simconnect::kUnusedId);
  }
  for (const Item& item : kTrainingTarget) {
    simconnect::SimConnect_AddToDataDefinition(handle_, kDefineTrainingTarget, item.name, item.units, item.type,
                                               0.0f, simconnect::kUnusedId);
  }
}
