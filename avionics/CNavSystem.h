#pragma once
#include <cstdint>

#include "blocks/NavSystemData.h"
#include "framework/BlockSystem.h"

struct StatesSystemData;
struct FDESystemData;
struct ElectricalSystemData;
struct EFISSystemData;
struct StallSystemData;
struct NavDataSystemData;

// The radio-navigation receivers of both sides (NAV, ADF, DME), the marker
// receiver, the radio altimeters, the transponder modes and the ten-nearest
// lists of the map. Stations come from the navigation database's in-range
// lists; the FMS fills slots 7 and 8 itself.
class CNavSystem : public BlockSystem<NavSystemData, GetNavSystemData, ReleaseNavSystemData> {
 public:
  explicit CNavSystem(CProp* registry);
  void Update() override;

  void Reset();
  void ResetNearest();
  void UpdateReceivers();
  void UpdateStations();
  void ComputeReceiver(uint8_t slot);
  void UpdateMarkerBeacons();
  void UpdateTransponders();
  void UpdateRadioAltimeter(int side);
  void UpdateNearest();
  void ScanNearestNavaids();
  void ScanNearestAirports();
  void ComputeNearestBearings();

  // The reception factor of one signal (degrees and nautical miles): 0..1,
  // above 1 close in beyond the horizon band; in_cone is set inside the
  // station's overhead cone.
  static double ReceptionFactor(double horizon, double range, double cone, double fade, double distance,
                                double zenith, uint8_t& in_cone);

 private:
  uint32_t toggled_bits_ = 0;
  NavSourceType working_sources_[NavSystemData::kSourceCount] = {};
  double gs_reference_offset_ = 0.0;  // [ft] below the glideslope antenna
  uint32_t receiver_passes_ = 0;
  uint32_t previous_receiver_passes_ = 0;
  _10Nearest_stations_data_type working_navaids_[10] = {};
  uint32_t navaid_scan_index_ = 0;
  _10Nearest_stations_data_type working_airports_[10] = {};
  uint32_t airport_scan_index_ = 0;
  uint16_t nearest_passes_ = 0;
  uint16_t bearing_passes_ = 0;

  const StatesSystemData* StatesData_;
  const FDESystemData* fdeData_;
  ElectricalSystemData* electricsData_;
  const EFISSystemData* EFISdata_;
  const StallSystemData* Stall_;
  NavDataSystemData* NavData_;

  uint8_t radio_altimeter_test_passes_ = 0;  // one count for both sides
};
