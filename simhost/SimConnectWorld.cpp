/*
 * Keeps a simulated world (user aircraft, clock, weather, other traffic) and serves it to a loaded
 * module through a table of static callbacks handed over by Attach. Frame drives it: time and
 * traffic move on, a new client is noticed, events are queued, and the port is pumped last. The
 * callbacks get the world back from their context pointer. Reads of the user aircraft's numbers go
 * through BaseValue, which works out derived variables from stored ones; number writes go through
 * Set. Names are folded to upper case and units converted on the way in and out. Without a port,
 * Frame still moves time and traffic but sends nothing.
 */
#include "simhost/SimConnectWorld.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/SaturatingCast.h"
#include "platform/simconnect/SimConnect.h"
#include "simhost/HostWeather.h"

namespace simhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kFpsPerKnot = 1.68780986;
// The host's "View" event data of its virtual-cockpit view.
constexpr uint32_t kVirtualCockpitView = 2;
// In feet, so that a distance in feet divided by it is an angle in radians: 6076 ft, one nautical
// mile, gives about 0.00029 rad, one minute of arc.
constexpr double kEarthRadius_ft = 20925646.0;
constexpr double kSecondsPerDay = 86400.0;
// A parked aircraft's reference point stands this high above the ground on
// its gear, as a host reports it for an airliner of this size; a height of
// exactly 0 is what a host gives when it knows no ground below.
constexpr double kParkedHeight_m = 2.0;
// Up to this much above its parked height the aircraft stands on the ground.
constexpr double kOnGroundMargin_ft = 0.5;

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char holds for bytes above 127 where char is signed.
char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

// A name in upper case. The world is asked for every datum of every request
// on every frame; the names the module uses fit the buffer, so that asking
// builds no string on the heap.
class UpperName {
 public:
  // A name of up to 64 characters is folded into buffer_; a longer one goes to long_. Either way
  // view_ points into this object.
  explicit UpperName(std::string_view text) {
    if (text.size() <= sizeof buffer_) {
      for (size_t i = 0; i < text.size(); ++i) buffer_[i] = UpperChar(text[i]);
      view_ = std::string_view(buffer_, text.size());
    } else {
      long_ = Upper(text);
      view_ = long_;
    }
  }
  // A copy's view_ would still point into the buffer of the object it was copied from, so copying
  // is ruled out.
  UpperName(const UpperName&) = delete;
  UpperName& operator=(const UpperName&) = delete;
  // The view lives only as long as this object. Callers that keep a key from it also keep the
  // UpperName in a local variable for as long as they use the key.
  std::string_view view() const { return view_; }

 private:
  char buffer_[64];
  std::string long_;
  std::string_view view_;
};

// The text equals the upper-case name but for the case of its letters.
bool EqualsIgnoringCase(const char* text, const char* upper) {
  for (; *text && *upper; ++text, ++upper)
    if (UpperChar(*text) != *upper) return false;
  // The loop ends when either string runs out, so this is true only if both ended together:
  // "METER" does not match "METERS".
  return *text == *upper;
}

// Base units per unit named: the world keeps feet, radians, feet per second,
// percent, seconds, pounds and hectopascal. Unknown units (Bool, Enum, Mask,
// Number, Position, ...) are taken as they are.
double UnitFactor(const char* units) {
  // Multiplying by the factor goes from the named unit to the base unit, dividing goes back. 0.5
  // "Percent Over 100" is kept as 50, and 500 "Meters" as about 1640.4 ft. A null unit means the
  // base unit itself.
  if (!units) return 1.0;
  struct Unit {
    const char* name;
    double factor;
  };
  static constexpr Unit kUnits[] = {
      {"DEGREES", kPi / 180.0},
      {"METERS", kFeetPerMetre},
      {"METER", kFeetPerMetre},
      {"KNOTS", kFpsPerKnot},
      {"METERS PER SECOND", kFeetPerMetre},
      {"FEET PER MINUTE", 1.0 / 60.0},
      {"PERCENT OVER 100", 100.0},
      {"MINUTES", 60.0},
      {"HOURS", 3600.0},
      {"KILOGRAMS", 2.20462262},
      {"INCHES OF MERCURY", 33.8638866667},
  };
  for (const Unit& unit : kUnits)
    if (EqualsIgnoringCase(units, unit.name)) return unit.factor;
  return 1.0;
}

// Relies on the text types having consecutive values from String8 to String260.
bool IsText(uint32_t type) { return type >= simconnect::kDataTypeString8 && type <= simconnect::kDataTypeString260; }
bool IsVector(uint32_t type) { return type == simconnect::kDataTypeLatLonAlt || type == simconnect::kDataTypeXyz; }

void PutNumber(uint32_t type, double v, uint8_t* value, uint32_t size) {
  auto put = [&](auto x) {
    // A field too small for the type is left untouched rather than written in part. memcpy is used
    // because the field may not be aligned for the type.
    if (sizeof x <= size) std::memcpy(value, &x, sizeof x);
  };
  switch (type) {
    // Held in range: a loaded situation may give any finite value.
    case simconnect::kDataTypeInt32: put(SaturatingCast<int32_t>(std::round(v))); break;
    case simconnect::kDataTypeInt64: put(SaturatingCast<int64_t>(std::round(v))); break;
    // Only the integer types are rounded, halves away from zero: 2.5 becomes 3 and -2.5 becomes
    // -3.
    case simconnect::kDataTypeFloat32: put(static_cast<float>(v)); break;
    case simconnect::kDataTypeFloat64: put(v); break;
    default: break;
  }
}

bool TakeNumber(uint32_t type, const uint8_t* value, uint32_t size, double* v) {
  // The argument serves only to choose the type and as the buffer that the bytes are copied into.
  // If the field is shorter than the type, or the type is no number, the result is false and *v
  // keeps its old value.
  auto take = [&](auto x) {
    if (sizeof x > size) return false;
    std::memcpy(&x, value, sizeof x);
    *v = static_cast<double>(x);
    return true;
  };
  switch (type) {
    case simconnect::kDataTypeInt32: return take(int32_t{});
    case simconnect::kDataTypeInt64: return take(int64_t{});
    case simconnect::kDataTypeFloat32: return take(float{});
    case simconnect::kDataTypeFloat64: return take(double{});
    default: return false;
  }
}

// Copies text into a field of size bytes, always terminated inside it.
void PutText(std::string_view text, char* field, uint32_t size) {
  if (size == 0) return;
  // One byte is kept back for the terminator, so text of 8 characters or more put into a field of
  // 8 bytes is cut to 7.
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Civil date of a day count from 0001-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days_since_year_1, int* year, int* month, int* day) {
  // Counting from 1 March puts the leap day at the end of the counted year, so month lengths
  // follow one formula. Traced for day 739781: z is 740087, era 5, doe 9602, yoe 26, doy 106 and
  // mp 3, which gives 15 June 2026.
  const int64_t z = days_since_year_1 - 719162 + 719468;  // shifted to days from 0000-03-01
  // Division truncates towards zero, so a negative count is shifted first to round the era down.
  // An era is 400 years, or 146097 days.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0, so 10 and 11 are January and February; these belong to the
  // next calendar year, which the last line adds.
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2 ? 1 : 0));
}

}  // namespace

SimConnectWorld::SimConnectWorld() {
  // The table holds this object's address as the context, and Attach passes the table's own
  // address to the port. The world must therefore stay where it is while attached, which is why it
  // cannot be copied.
  callbacks_ = {this, ReadDatum, WriteDatum, SystemState, ObjectsInRadius, WeatherObservation, ClientEvent};
  // A parked aircraft, brakes set, half its fuel aboard.
  Set("Plane Latitude", "Degrees", 48.0);
  Set("Plane Longitude", "Degrees", 11.0);
  Set("GROUND ALTITUDE", "Meters", 500.0);
  // Set above the ground altitude by the same constant that "SIM ON GROUND" is judged by, so the
  // aircraft starts out as standing on the ground.
  Set("PLANE ALTITUDE", "Meters", 500.0 + kParkedHeight_m);
  Set("PLANE HEADING DEGREES TRUE", "Degrees", 90.0);
  Set("BRAKE PARKING POSITION", "Position", 1.0);
  Set("GEAR HANDLE POSITION", "Number", 1.0);
  Set("FUEL TANK LEFT MAIN LEVEL", "Percent Over 100", 0.5);
  Set("FUEL TANK RIGHT MAIN LEVEL", "Percent Over 100", 0.5);
  SetText("TITLE", "KVZ27 Regional Turboprop");
}

// Detaches first, so that the port is told to let go of callbacks_ before the object that holds it
// is gone.
SimConnectWorld::~SimConnectWorld() { Detach(); }

bool SimConnectWorld::Attach(void* module) {
  if (!module) return false;
  // dlsym gives null when the symbol is not there; the overload below turns a null entry into
  // false.
  return Attach(reinterpret_cast<simconnect::SimConnectPortEntry>(dlsym(module, simconnect::kSimConnectPortSymbol)));
}

bool SimConnectWorld::Attach(simconnect::SimConnectPortEntry entry) {
  const simconnect::SimConnectPort* port = entry ? entry() : nullptr;
  // The version is compared before any function of the table is called, since another version may
  // lay the table out differently. port_ is set only once attach has succeeded, so a non-null
  // port_ means an attached world.
  if (!port || port->version != simconnect::kSimConnectPortVersion || !port->attach || !port->attach(&callbacks_))
    return false;
  port_ = port;
  return true;
}

void SimConnectWorld::Detach() {
  if (port_ && port_->detach) port_->detach();
  port_ = nullptr;
  // Forgetting the client makes the first frame after a later Attach treat a connected client as
  // new and greet it again.
  client_connected_ = false;
}

void SimConnectWorld::Frame(double dt_s) {
  // Cleared before the early return below, so the flag does not stay set from an earlier frame
  // once the port is gone.
  connected_this_frame_ = false;
  if (!paused_) {
    // The simulation rate stretches the step: a frame of 0.02 s at rate 4 moves the clock and the
    // traffic by 0.08 s. The frame event and the one-second tick further down use the unscaled
    // dt_s and go on while paused.
    absolute_time_s_ += dt_s * simulation_rate_;
    AdvanceTraffic(dt_s * simulation_rate_);
  }
  if (!port_) return;

  char name[256] = {};
  const bool connected = port_->client_connected(name, sizeof name);
  // Only the change from not connected to connected counts, so the greeting events go out once per
  // connection. A client that drops and returns between two frames is not noticed as new.
  if (connected && !client_connected_) {
    client_name_ = name;
    connected_this_frame_ = true;
    // Each connection to a running simulation learns so once, a client that
    // reconnects included.
    if (running_) {
      port_->queue_system_event("SimStart", 0);
      ++sim_starts_sent_;
    }
    // The pilot sits in the virtual cockpit; the module places its sound
    // (and plays its cockpit warnings) by the view the host reports.
    port_->queue_system_event("View", kVirtualCockpitView);
  }
  client_connected_ = connected;

  // The first value is the frame rate, 50 for a step of 0.02 s; a step of zero or less gives 0
  // instead of a division by zero.
  port_->queue_frame(dt_s > 0.0 ? static_cast<float>(1.0 / dt_s) : 0.0f, static_cast<float>(simulation_rate_));
  since_second_s_ += dt_s;
  const bool second_elapsed = since_second_s_ >= 1.0;
  // Takes off one second and keeps the rest, so ticks do not drift: 0.99 s plus a frame of 0.02 s
  // ticks and leaves 0.01 s. At most one tick is given per frame, however long it was.
  if (second_elapsed) since_second_s_ -= 1.0;
  // Comes last, so that the events queued above go out within this same frame.
  port_->serve_and_pump(second_elapsed);
}

bool SimConnectWorld::SaveFlight(const std::string& flight_file) {
  if (!port_ || !client_connected_) return false;
  const int32_t queued = port_->queue_filename_event("FlightSaved", flight_file.c_str());
  // Pumps right away instead of waiting for the next Frame. The false keeps this extra pump from
  // counting as a one-second tick.
  port_->serve_and_pump(false);
  return queued > 0;
}

void SimConnectWorld::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Only queued here; the next pump delivers it.
  if (port_ && client_connected_) port_->queue_system_event("Pause", paused ? 1 : 0);
}

void SimConnectWorld::StopSimulation() {
  if (!port_ || !client_connected_ || !running_) return;
  // Nothing sets this back to true, so a client that connects afterwards gets no "SimStart", and
  // the "Sim" state reads 0. Without a connected client the call returns above and the simulation
  // goes on running.
  running_ = false;
  port_->queue_system_event("SimStop", 0);
  port_->serve_and_pump(false);
}

double SimConnectWorld::Get(std::string_view name, const char* units) const {
  // Derived names win over stored values: after a Set of "SIM ON GROUND", Get still answers from
  // the altitudes.
  return BaseValue(UpperName(name).view()) / UnitFactor(units);
}

void SimConnectWorld::Set(std::string_view name, const char* units, double value) {
  const UpperName key(name);
  const double base = value * UnitFactor(units);
  // Searching by view first means that updating a variable already kept builds no string; only the
  // first Set of a name does.
  if (const auto found = values_.find(key.view()); found != values_.end())
    found->second = base;
  else
    values_.emplace(key.view(), base);
}

std::string SimConnectWorld::GetText(std::string_view name) const {
  const auto found = texts_.find(UpperName(name).view());
  return found != texts_.end() ? found->second : std::string();
}

void SimConnectWorld::SetText(std::string_view name, const std::string& text) {
  const UpperName key(name);
  if (const auto found = texts_.find(key.view()); found != texts_.end())
    found->second = text;
  else
    texts_.emplace(key.view(), text);
}

double SimConnectWorld::BaseValue(std::string_view key) const {
  auto stored = [&](std::string_view k) {
    const auto found = values_.find(k);
    return found != values_.end() ? found->second : 0.0;
  };
  const double zulu_s = std::fmod(absolute_time_s_, kSecondsPerDay);
  // The offset is zulu minus local, in seconds. The added day keeps the result from going
  // negative: 01:00 zulu with an offset of 18000 s gives 3600 - 18000 + 86400 = 72000 s, or 20:00.
  const auto local_s = [&] { return std::fmod(zulu_s - stored("TIME ZONE OFFSET") + kSecondsPerDay, kSecondsPerDay); };
  // Held at 0 when the aircraft is below the ground altitude. "SIM ON GROUND" uses the unheld
  // difference and is 1 for heights under about 7.06 ft (2 m plus the margin).
  if (key == "PLANE ALT ABOVE GROUND") return std::max(0.0, stored("PLANE ALTITUDE") - stored("GROUND ALTITUDE"));
  if (key == "SIM ON GROUND")
    return stored("PLANE ALTITUDE") - stored("GROUND ALTITUDE") < kParkedHeight_m * kFeetPerMetre + kOnGroundMargin_ft
               ? 1.0
               : 0.0;
  if (key == "ABSOLUTE TIME") return absolute_time_s_;
  if (key == "ZULU TIME") return zulu_s;
  if (key == "LOCAL TIME") return local_s();
  if (key == "TIME OF DAY") {  // 0 dawn, 1 day, 2 dusk, 3 night
    const double h = local_s() / 3600.0;
    return h >= 5.0 && h < 7.0 ? 0.0 : h >= 7.0 && h < 18.0 ? 1.0 : h >= 18.0 && h < 20.0 ? 2.0 : 3.0;
  }
  if (key == "SIMULATION RATE") return simulation_rate_;
  // Over the ground the aircraft moves at its speed less the vertical part:
  // the module reads it to tell a flying host aircraft from one that stands.
  if (key == "GROUND VELOCITY") {
    const double x = stored("VELOCITY BODY X"), y = stored("VELOCITY BODY Y"), z = stored("VELOCITY BODY Z");
    const double vs = stored("VERTICAL SPEED");
    // A body speed of 250 ft/s with 70 ft/s vertical gives the root of 62500 - 4900, or 240 ft/s.
    // The floor at 0 keeps the root valid when the stored vertical speed is greater than the body
    // speed.
    return std::sqrt(std::max(0.0, x * x + y * y + z * z - vs * vs));
  }
  // The outside air at the aircraft's height, so that the temperature the
  // module reads gives the same deviation from standard at every height.
  if (key == "AMBIENT TEMPERATURE")
    return StandardTemperature_c(stored("PLANE ALTITUDE")) + weather_.temperature_deviation_c;
  if (key == "SEA LEVEL PRESSURE") return weather_.sea_level_pressure_hpa;
  if (key == "AMBIENT WIND DIRECTION") return weather_.wind_direction_deg * kPi / 180.0;
  if (key == "AMBIENT WIND VELOCITY") return weather_.wind_speed_kt * kFpsPerKnot;
  if (key == "AMBIENT VISIBILITY") return weather_.visibility_m * kFeetPerMetre;
  if (key == "AMBIENT PRECIP STATE") return 2.0;  // no precipitation
  // Names not worked out above come straight from the map, 0 if nobody set them.
  return stored(key);
}

WorldTraffic& SimConnectWorld::PlaceTraffic(uint32_t object_id, double relative_bearing_deg, double range_nm,
                                           double relative_altitude_ft, double relative_heading_deg,
                                           double ground_speed_kt, double vertical_speed_fpm) {
  constexpr double kFeetPerNm = 6076.11549;
  const double lat = Get("Plane Latitude", "Radians");
  const double lon = Get("Plane Longitude", "Radians");
  const double heading = Get("PLANE HEADING DEGREES TRUE", "Radians");
  // Turns the bearing from the nose into a true one: heading 90 with a relative bearing of 90 puts
  // the aircraft due south.
  const double bearing = heading + relative_bearing_deg * kPi / 180.0;
  const double d_ft = range_nm * kFeetPerNm;
  WorldTraffic t;
  t.object_id = object_id;
  t.atc_id = "TFC" + std::to_string(object_id);
  // Flat-earth placing: north and east offsets in feet are divided by the earth's radius. East is
  // divided by the cosine of the latitude as well, since meridians draw together; at a pole, where
  // that is 0, the longitude stays the user's.
  t.latitude_rad = lat + d_ft * std::cos(bearing) / kEarthRadius_ft;
  const double c = std::cos(lat);
  t.longitude_rad = lon + (std::fabs(c) > 1e-9 ? d_ft * std::sin(bearing) / (kEarthRadius_ft * c) : 0.0);
  t.altitude_ft = Get("PLANE ALTITUDE", "Feet") + relative_altitude_ft;
  t.heading_rad = std::fmod(heading + relative_heading_deg * kPi / 180.0, 2.0 * kPi);
  // fmod keeps the sign of its argument, so a negative heading is lifted by a full turn: heading
  // 90 with -180 relative gives -90, stored as 270 degrees.
  if (t.heading_rad < 0.0) t.heading_rad += 2.0 * kPi;
  t.ground_speed_kt = ground_speed_kt;
  t.vertical_speed_fps = vertical_speed_fpm / 60.0;
  if (WorldTraffic* there = FindTraffic(object_id)) return *there = t;
  // The reference points into the vector and is no longer valid once another aircraft is added and
  // the storage moves.
  return traffic_.emplace_back(t);
}

WorldTraffic* SimConnectWorld::FindTraffic(uint32_t object_id) {
  for (WorldTraffic& t : traffic_)
    if (t.object_id == object_id) return &t;
  return nullptr;
}

double SimConnectWorld::TrafficValue(const WorldTraffic& t, std::string_view key, const char* units) const {
  // Stays 0 for a name that traffic does not carry, so such a datum reads 0 rather than failing.
  double base = 0.0;
  if (key == "PLANE LATITUDE") base = t.latitude_rad;
  if (key == "PLANE LONGITUDE") base = t.longitude_rad;
  if (key == "PLANE ALTITUDE") base = t.altitude_ft;
  if (key == "PLANE HEADING DEGREES TRUE") base = t.heading_rad;
  if (key == "GROUND VELOCITY") base = t.ground_speed_kt * kFpsPerKnot;
  if (key == "VERTICAL SPEED") base = t.vertical_speed_fps;
  return base / UnitFactor(units);
}

void SimConnectWorld::AdvanceTraffic(double dt_s) {
  for (WorldTraffic& t : traffic_) {
    // Knots become feet per second first: 120 kt over 10 s covers about 2025 ft. Heading and
    // speeds are not changed here, so the track is straight.
    const double d_ft = t.ground_speed_kt * kFpsPerKnot * dt_s;
    t.latitude_rad += d_ft * std::cos(t.heading_rad) / kEarthRadius_ft;
    const double c = std::cos(t.latitude_rad);
    if (std::fabs(c) > 1e-9) t.longitude_rad += d_ft * std::sin(t.heading_rad) / (kEarthRadius_ft * c);
    t.altitude_ft += t.vertical_speed_fps * dt_s;
  }
}

void SimConnectWorld::ReadDatum(void* context, uint32_t object_id, const char* name, const char* units,
                                uint32_t data_type, uint8_t* value, uint32_t size) {
  auto* w = static_cast<SimConnectWorld*>(context);
  const UpperName upper(name ? name : "");
  const std::string_view key = upper.view();
  if (object_id != simconnect::kUserAircraftObjectId) {
    WorldTraffic* t = w->FindTraffic(object_id);
    // For an id not in the traffic the caller's field is left as it was. The same holds for a text
    // datum other than "ATC ID" and, further down, for a vector nobody has set.
    if (!t) return;
    if (IsText(data_type)) {
      if (key == "ATC ID") PutText(t->atc_id, reinterpret_cast<char*>(value), size);
      return;
    }
    PutNumber(data_type, w->TrafficValue(*t, key, units), value, size);
    return;
  }
  if (IsText(data_type)) {
    PutText(w->GetText(key), reinterpret_cast<char*>(value), size);
  } else if (IsVector(data_type)) {
    const auto found = w->vectors_.find(key);
    if (found == w->vectors_.end()) return;
    const double factor = UnitFactor(units);
    // Copies only as many whole doubles as fit: a field of 20 bytes gets two.
    for (size_t i = 0; i < found->second.size() && (i + 1) * sizeof(double) <= size; ++i) {
      const double v = found->second[i] / factor;
      std::memcpy(value + i * sizeof(double), &v, sizeof v);
    }
  } else {
    PutNumber(data_type, w->BaseValue(key) / UnitFactor(units), value, size);
  }
}

void SimConnectWorld::WriteDatum(void* context, uint32_t object_id, const char* name, const char* units,
                                 uint32_t data_type, const uint8_t* value, uint32_t size) {
  auto* w = static_cast<SimConnectWorld*>(context);
  const UpperName upper(name ? name : "");
  const std::string_view key = upper.view();
  // Counts each call, also those whose datum is then ignored or cannot be read.
  ++w->writes_received_;
  if (object_id != simconnect::kUserAircraftObjectId) {
    // An object the module places itself (its training targets) joins the
    // traffic on its first write.
    WorldTraffic* t = w->FindTraffic(object_id);
    if (!t) {
      WorldTraffic added;
      // The object joins whatever the datum is, even one that is not kept; its other fields stay
      // at their defaults until written.
      added.object_id = object_id;
      w->traffic_.push_back(added);
      // Taken after push_back, since growth may move the vector's elements.
      t = &w->traffic_.back();
    }
    double v = 0.0;
    if (IsText(data_type)) {
      // strnlen bounds the read by the field, which need not hold a terminator when the text fills
      // it.
      if (key == "ATC ID") t->atc_id.assign(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), size));
      return;
    }
    if (!TakeNumber(data_type, value, size, &v)) return;
    const double base = v * UnitFactor(units);
    if (key == "PLANE LATITUDE") t->latitude_rad = base;
    if (key == "PLANE LONGITUDE") t->longitude_rad = base;
    if (key == "PLANE ALTITUDE") t->altitude_ft = base;
    if (key == "PLANE HEADING DEGREES TRUE") t->heading_rad = base;
    // base is in feet per second here, but WorldTraffic keeps ground speed in knots. The other
    // fields are already in base units.
    if (key == "GROUND VELOCITY") t->ground_speed_kt = base / kFpsPerKnot;
    if (key == "VERTICAL SPEED") t->vertical_speed_fps = base;
    return;
  }
  if (IsText(data_type)) {
    w->SetText(key, std::string(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), size)));
  } else if (IsVector(data_type)) {
    auto found = w->vectors_.find(key);
    if (found == w->vectors_.end()) found = w->vectors_.emplace(key, std::vector<double>()).first;
    std::vector<double>& v = found->second;
    // A stored vector always gets three elements, and those a short field does not supply are 0
    // rather than left over from an earlier write.
    v.assign(3, 0.0);
    const double factor = UnitFactor(units);
    for (size_t i = 0; i < 3 && (i + 1) * sizeof(double) <= size; ++i) {
      std::memcpy(&v[i], value + i * sizeof(double), sizeof(double));
      v[i] *= factor;
    }
  } else {
    double v = 0.0;
    if (TakeNumber(data_type, value, size, &v)) w->Set(key, units, v);
  }
}

bool SimConnectWorld::SystemState(void* context, const char* state, char* text, uint32_t capacity,
                                  uint32_t* integer, float* float_value) {
  auto* w = static_cast<SimConnectWorld*>(context);
  const std::string key = Upper(state ? state : "");
  *integer = 0;
  *float_value = 0.0f;
  if (key == "FLIGHTLOADED") {
    PutText(w->loaded_flight_, text, capacity);
    return true;
  }
  if (key == "SIM") {
    *integer = w->running_ ? 1 : 0;
    PutText("", text, capacity);
    return true;
  }
  if (key == "DIALOGMODE") {
    PutText("", text, capacity);
    return true;
  }
  // An unknown state returns false with both numbers at zero and the text buffer untouched.
  return false;
}

uint32_t SimConnectWorld::ObjectsInRadius(void* context, uint32_t object_type, uint32_t radius_m, uint32_t* ids,
                                          uint32_t capacity) {
  auto* w = static_cast<SimConnectWorld*>(context);
  // The traffic holds aircraft only, so any other object type finds nothing. The user aircraft is
  // not in the traffic and is not listed.
  if (object_type != simconnect::kObjectTypeAll && object_type != simconnect::kObjectTypeAircraft) return 0;
  const double lat = w->Get("Plane Latitude", "Radians");
  const double lon = w->Get("Plane Longitude", "Radians");
  uint32_t count = 0;
  for (const WorldTraffic& t : w->traffic_) {
    const double north_ft = (t.latitude_rad - lat) * kEarthRadius_ft;
    const double east_ft = (t.longitude_rad - lon) * kEarthRadius_ft * std::cos(lat);
    if (std::hypot(north_ft, east_ft) > radius_m * kFeetPerMetre) continue;
    // Counting goes on after the list is full: with 5 aircraft in range and a capacity of 2, two
    // ids are written and 5 is returned. A caller must not read past capacity.
    if (count < capacity) ids[count] = t.object_id;
    ++count;
  }
  return count;
}

std::string SimConnectWorld::Observation(const std::string& station) const {
  // Whole days since 0001-01-01. The default time is day 739781 plus 12 hours, which is stamped as
  // 151200Z.
  const auto days = static_cast<int64_t>(std::floor(absolute_time_s_ / kSecondsPerDay));
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  const int minutes = static_cast<int>(std::fmod(absolute_time_s_, kSecondsPerDay) / 60.0);
  // The clamps here and on the visibility keep each group to its width in the report: 20000 m is
  // given as 9999.
  const int wind_kt = static_cast<int>(std::lround(std::clamp(weather_.wind_speed_kt, 0.0, 99.0)));
  // A report gives a wind from the north as 360 and a calm as 00000KT.
  int wind_dir = static_cast<int>(std::lround(weather_.wind_direction_deg / 10.0) * 10) % 360;
  // The direction is rounded to tens before this: 357 degrees becomes 360, wraps to 0, and with 10
  // kt of wind is written 36010KT.
  if (wind_kt == 0) wind_dir = 0;
  else if (wind_dir == 0) wind_dir = 360;
  const int visibility = static_cast<int>(std::lround(std::clamp(weather_.visibility_m, 0.0, 9999.0)));
  const int temperature = static_cast<int>(std::lround(StandardTemperature_c(0.0) + weather_.temperature_deviation_c));
  const int dew_point = temperature - 5;
  auto celsius = [](int t) {
    char s[8];
    // Below zero the sign is written as M: -5 becomes M05.
    std::snprintf(s, sizeof s, t < 0 ? "M%02d" : "%02d", t < 0 ? -t : t);
    return std::string(s);
  };
  // A station with its own groups keeps only the name and the current time from here. The lookup
  // is by exact name; SetStationObservation and WeatherObservation both fold to upper case, so
  // they meet.
  if (const auto own = station_observations_.find(station); own != station_observations_.end()) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, " %02d%02d%02dZ ", day, minutes / 60, minutes % 60);
    return station + stamp + own->second;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s %02d%02d%02dZ %03d%02dKT %04d %s/%s Q%04d", station.c_str(), day,
                minutes / 60, minutes % 60, wind_dir, wind_kt, visibility, celsius(temperature).c_str(),
                celsius(dew_point).c_str(), static_cast<int>(std::lround(weather_.sea_level_pressure_hpa)));
  return text;
}

void SimConnectWorld::SetStationObservation(const std::string& station, const std::string& groups) {
  station_observations_[Upper(station)] = groups;
}

bool SimConnectWorld::WeatherObservation(void* context, const char* icao, float, float, float, char* text,
                                         uint32_t capacity) {
  auto* w = static_cast<SimConnectWorld*>(context);
  // One weather everywhere: the interpolated observation is the global one.
  const std::string station = icao && icao[0] ? Upper(icao) : std::string("GLOB");
  PutText(w->Observation(station), text, capacity);
  return true;
}


void SimConnectWorld::SetLocalTimeOfDay_s(double local_s) {
  const auto found = values_.find("TIME ZONE OFFSET");
  const double offset_s = found != values_.end() ? found->second : 0.0;  // zulu - local
  // The local clock's day, and the zulu time of the wanted local time on it.
  const double local_now_s = absolute_time_s_ - offset_s;
  // The day is cut on the local clock, not the zulu one. With an offset of -7200 s, 23:00 zulu is
  // already 01:00 local on the next day, so asking for 08:00 gives 06:00 zulu on that next day.
  const double local_day_s = std::floor(local_now_s / kSecondsPerDay) * kSecondsPerDay;
  absolute_time_s_ = local_day_s + local_s + offset_s;
}

void SimConnectWorld::ClientEvent(void* context, uint32_t object_id, const char* event_name, uint32_t data) {
  auto* w = static_cast<SimConnectWorld*>(context);
  if (object_id != simconnect::kUserAircraftObjectId || !event_name) return;
  // The pitch trim set from a signed word, full nose up to full nose down
  // over -16383..16383; the aircraft keeps it, so it reads back as sent.
  constexpr double kTrimSetFullScale = 16383.0;
  if (UpperName(event_name).view() == "ELEVATOR_TRIM_SET") {
    // Brings the sign back from the unsigned event data: 0xFFFFC001 becomes -16383, and so -100
    // percent.
    const double word = static_cast<int32_t>(data);
    w->Set("ELEVATOR TRIM PCT", "Percent", std::clamp(word / kTrimSetFullScale * 100.0, -100.0, 100.0));
  }
}

void SimConnectWorld::StepTrim(const char* name, double step_pct) {
  // A trim nobody has set reads 0, so the first step gives plus or minus 0.5. At either end
  // further steps change nothing.
  Set(name, "Percent", std::clamp(Get(name, "Percent") + step_pct, -100.0, 100.0));
}

void SimConnectWorld::ApplyKeyEvent(uint32_t event_id, int32_t parameter) {
  // The aft console's trim switches: left and right, one step per event.
  constexpr uint32_t kAileronTrimLeft = 66276, kAileronTrimRight = 66277;
  constexpr uint32_t kRudderTrimLeft = 66278, kRudderTrimRight = 66279;
  constexpr double kTrimStep_pct = 0.5;
  // The trim events return from here, so the clock is taken apart only for the other events.
  switch (event_id) {
    case kAileronTrimLeft: return StepTrim("AILERON TRIM PCT", -kTrimStep_pct);
    case kAileronTrimRight: return StepTrim("AILERON TRIM PCT", kTrimStep_pct);
    case kRudderTrimLeft: return StepTrim("RUDDER TRIM PCT", -kTrimStep_pct);
    case kRudderTrimRight: return StepTrim("RUDDER TRIM PCT", kTrimStep_pct);
    default: break;
  }
  constexpr uint32_t kClockHoursEvent = 0x1021B;
  constexpr uint32_t kClockMinutesEvent = 0x1021C;
  constexpr uint32_t kClockSecondsZeroEvent = 0x1007D;
  // The gear handle's two events: the first is sent with the handle down and
  // puts it up, the second puts it down.
  constexpr uint32_t kGearUpEvent = 0x1021F;
  constexpr uint32_t kGearDownEvent = 0x10220;
  // Splits the time into day, hours, minutes and seconds so that a clock event replaces one part
  // and keeps the rest: at 12:34:56 an hours event with 7 gives 07:34:56 on the same day. This is
  // the zulu clock, with no time zone offset applied.
  const double day_start_s = std::floor(absolute_time_s_ / kSecondsPerDay) * kSecondsPerDay;
  const double of_day_s = absolute_time_s_ - day_start_s;
  const double hours = std::floor(of_day_s / 3600.0);
  const double minutes = std::floor((of_day_s - hours * 3600.0) / 60.0);
  const double seconds = of_day_s - hours * 3600.0 - minutes * 60.0;
  switch (event_id) {
    case kClockHoursEvent:
      // An hour or minute out of range is dropped, not clamped, and the clock stays as it is.
      if (parameter < 0 || parameter > 23) return;
      absolute_time_s_ = day_start_s + parameter * 3600.0 + minutes * 60.0 + seconds;
      break;
    case kClockMinutesEvent:
      if (parameter < 0 || parameter > 59) return;
      absolute_time_s_ = day_start_s + hours * 3600.0 + parameter * 60.0 + seconds;
      break;
    case kClockSecondsZeroEvent:
      // Drops the fraction of a second too; the hour and minute events keep it.
      absolute_time_s_ = day_start_s + hours * 3600.0 + minutes * 60.0;
      break;
    case kGearUpEvent:
      Set("GEAR HANDLE POSITION", "Number", 0.0);
      break;
    case kGearDownEvent:
      Set("GEAR HANDLE POSITION", "Number", 1.0);
      break;
    default:
      ApplyLeverKeyEvent(event_id, parameter);
      break;
  }
}

// The lever events carry the lever's place in 1/16384 of full travel
// (negative in the throttle's reverse range); the lever is held to the range
// its variable takes. The flap event's 0..16384 picks one of the handle's
// five positions; the parking-brake event toggles the brake.
void SimConnectWorld::ApplyLeverKeyEvent(uint32_t event_id, int32_t parameter) {
  struct LeverEvent {
    uint32_t id;
    const char* variable;
    double lowest_pct;
  };
  static constexpr LeverEvent kLevers[] = {
      {0x1011C, "GENERAL ENG THROTTLE LEVER POSITION:1", kThrottleReverseLimitPct},
      {0x1011D, "GENERAL ENG THROTTLE LEVER POSITION:2", kThrottleReverseLimitPct},
      {0x10183, "GENERAL ENG PROPELLER LEVER POSITION:1", 0.0},
      {0x10184, "GENERAL ENG PROPELLER LEVER POSITION:2", 0.0},
  };
  constexpr uint32_t kFlapsSetEvent = 65698, kParkingBrakeEvent = 65752;
  // 8192 gives 50 percent. -8192 gives -50, held to -25 for a throttle and to 0 for a propeller
  // lever.
  for (const LeverEvent& l : kLevers)
    if (l.id == event_id) Set(l.variable, "Percent", std::clamp(parameter / 16384.0 * 100.0, l.lowest_pct, 100.0));
  // Each step is 4096 wide and the nearest one is taken: 6000 gives 1, 10240 lies halfway and
  // rounds up to 3, and 16384 gives 4.
  if (event_id == kFlapsSetEvent)
    Set("FLAPS HANDLE INDEX", "Number", static_cast<double>(std::lround(std::clamp(parameter, 0, 16384) / 4096.0)));
  // The parameter is not looked at: a value above 0.5 counts as set and goes to 0, any other goes
  // to 1.
  if (event_id == kParkingBrakeEvent)
    Set("BRAKE PARKING POSITION", "Position", Get("BRAKE PARKING POSITION", "Position") > 0.5 ? 0.0 : 1.0);
}

}  // namespace simhost
