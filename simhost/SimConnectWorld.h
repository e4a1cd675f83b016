#pragma once
// The stand-in host's world as its SimConnect server tells it to the module:
// the user aircraft (whose position follows what the module writes), the
// time, the simulation rate and pause, the weather, other traffic, and the
// host's flight-saved and flight-loaded notifications.
//
// The world keeps every simulation variable of the user aircraft by name in
// one base unit per kind of quantity (feet, radians, feet per second,
// percent, seconds) and converts on each read and write, so a value the
// module writes in metres reads back in feet. Variables nobody set read 0.
//
// Threads: the host's thread only (the module's writes arrive from inside its
// dispatch procedure, which the world's own pump runs).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "module/SimConnectPort.h"

namespace simhost {

// The one weather of the world, the same at every place: a standard
// atmosphere moved by the temperature deviation and the sea-level pressure,
// and one wind at every height. Calm and standard unless a scenario or the
// command line sets it.
struct WorldWeather {
  double temperature_deviation_c = 0.0;  // from the standard atmosphere, at every height
  double sea_level_pressure_hpa = 1013.25;
  double wind_direction_deg = 270.0;  // from, true
  double wind_speed_kt = 0.0;
  double visibility_m = 20000.0;
};

// An aircraft of the other traffic: flies straight on at its speeds.
struct WorldTraffic {
  uint32_t object_id = 0;
  std::string atc_id;
  double latitude_rad = 0.0;
  double longitude_rad = 0.0;
  double altitude_ft = 0.0;
  double heading_rad = 0.0;  // true
  double ground_speed_kt = 0.0;
  double vertical_speed_fps = 0.0;
};

class SimConnectWorld {
 public:
  // 2026-06-15 12:00:00 UTC in the host's absolute time (seconds since
  // 0001-01-01 00:00).
  static constexpr double kDefaultAbsoluteTime_s = 63917078400.0 + 12.0 * 3600.0;

  SimConnectWorld();
  ~SimConnectWorld();
  SimConnectWorld(const SimConnectWorld&) = delete;
  SimConnectWorld& operator=(const SimConnectWorld&) = delete;

  // Looks the port up in the loaded module and attaches the world to the
  // server there; false when the module offers no port of this version.
  bool Attach(void* module);
  bool Attach(simconnect::SimConnectPortEntry entry);
  void Detach();
  bool IsAttached() const { return port_ != nullptr; }

  // One host frame of dt_s seconds: moves time and traffic on (by the
  // simulation rate, not while paused), tells a newly connected client that
  // the simulation runs, sends the frame event, answers the requests due and
  // delivers the messages.
  void Frame(double dt_s);
  // A key event the module sent through the panel services: the clock's
  // hour, minute and seconds-zero events set the world's time of day, the
  // gear-up and gear-down events move its gear handle, the lever events the
  // throttle and propeller levers, the aileron and rudder trim events (66276
  // to 66279) step their trim by half a percent; other events change nothing
  // here. Of the events the client sends through SimConnect, the pitch trim's
  // set event ("ELEVATOR_TRIM_SET") sets the aircraft's elevator trim.
  void ApplyKeyEvent(uint32_t event_id, int32_t parameter);
  // The throttle levers' reverse end, in percent of forward travel.
  static constexpr double kThrottleReverseLimitPct = -25.0;
  bool ClientConnected() const { return client_connected_; }
  const std::string& ClientName() const { return client_name_; }
  // True on the one frame on which the client's connection was first seen.
  bool ConnectedThisFrame() const { return connected_this_frame_; }
  // "SimStart" events sent so far: one per connection while the simulation runs.
  uint32_t SimStartsSent() const { return sim_starts_sent_; }

  // The pilot saves the flight: the flight-saved notification with the
  // flight file's path (extension included) reaches the client at once.
  // False while no client is connected.
  bool SaveFlight(const std::string& flight_file);
  // The flight the host loaded: the answer to the client's "FlightLoaded"
  // request (extension included; empty: none).
  void SetLoadedFlight(const std::string& flight_file) { loaded_flight_ = flight_file; }
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  void SetSimulationRate(double rate) { simulation_rate_ = rate; }
  double SimulationRate() const { return simulation_rate_; }
  void StopSimulation();

  // The user aircraft's variables, in the units named (null: as kept).
  double Get(std::string_view name, const char* units) const;
  void Set(std::string_view name, const char* units, double value);
  std::string GetText(std::string_view name) const;
  void SetText(std::string_view name, const std::string& text);
  // Every variable kept, by upper-case name, in its base unit.
  const std::map<std::string, double, std::less<>>& Values() const { return values_; }
  // Three-double variables (eye point, positions) by upper-case name, in the base unit.
  std::map<std::string, std::vector<double>, std::less<>>& Vectors() { return vectors_; }
  uint32_t WritesReceived() const { return writes_received_; }

  double AbsoluteTime_s() const { return absolute_time_s_; }
  void SetAbsoluteTime_s(double t) { absolute_time_s_ = t; }
  // Moves the clock to the local time of day (seconds after midnight) on the
  // day the host's local clock shows now.
  void SetLocalTimeOfDay_s(double local_s);
  WorldWeather& Weather() { return weather_; }
  std::vector<WorldTraffic>& Traffic() { return traffic_; }
  // Puts an aircraft into the traffic relative to the user aircraft: its
  // bearing clockwise from the user's nose, its range, its height above the
  // user, its heading relative to the user's (180 meets it head-on), its
  // ground and vertical speeds. One already there under the id is replaced.
  WorldTraffic& PlaceTraffic(uint32_t object_id, double relative_bearing_deg, double range_nm, double relative_altitude_ft,
                             double relative_heading_deg, double ground_speed_kt, double vertical_speed_fpm);
  // A station's own observation groups (after the station and time); other
  // stations report the global weather.
  void SetStationObservation(const std::string& station, const std::string& groups);

  // The callbacks the server's hooks call, for the port and for tests.
  const simconnect::SimConnectWorld& Callbacks() const { return callbacks_; }

 private:
  void ApplyLeverKeyEvent(uint32_t event_id, int32_t parameter);
  static void ReadDatum(void* context, uint32_t object_id, const char* name, const char* units, uint32_t data_type,
                        uint8_t* value, uint32_t size);
  static void WriteDatum(void* context, uint32_t object_id, const char* name, const char* units, uint32_t data_type,
                         const uint8_t* value, uint32_t size);
  static bool SystemState(void* context, const char* state, char* text, uint32_t capacity, uint32_t* integer,
                          float* float_value);
  static uint32_t ObjectsInRadius(void* context, uint32_t object_type, uint32_t radius_m, uint32_t* ids,
                                  uint32_t capacity);
  static bool WeatherObservation(void* context, const char* icao, float latitude_deg, float longitude_deg,
                                 float altitude_ft, char* text, uint32_t capacity);
  static void ClientEvent(void* context, uint32_t object_id, const char* event_name, uint32_t data);

  // A value of the user aircraft in its base unit, derived ones included.
  double BaseValue(std::string_view key) const;
  void StepTrim(const char* name, double step_pct);
  double TrafficValue(const WorldTraffic& t, std::string_view key, const char* units) const;
  WorldTraffic* FindTraffic(uint32_t object_id);
  void AdvanceTraffic(double dt_s);
  std::string Observation(const std::string& station) const;

  const simconnect::SimConnectPort* port_ = nullptr;
  simconnect::SimConnectWorld callbacks_{};
  bool client_connected_ = false;
  bool connected_this_frame_ = false;
  bool running_ = true;  // until StopSimulation
  uint32_t sim_starts_sent_ = 0;
  bool paused_ = false;
  double simulation_rate_ = 1.0;
  double absolute_time_s_ = kDefaultAbsoluteTime_s;
  double since_second_s_ = 0.0;
  std::string client_name_;
  std::string loaded_flight_;
  uint32_t writes_received_ = 0;

  // By upper-case name; looked up by any string without making one.
  std::map<std::string, double, std::less<>> values_;  // base-unit value
  std::map<std::string, std::vector<double>, std::less<>> vectors_;  // three-double variables
  std::map<std::string, std::string, std::less<>> texts_;
  WorldWeather weather_;
  std::map<std::string, std::string> station_observations_;
  std::vector<WorldTraffic> traffic_;
};

}  // namespace simhost
