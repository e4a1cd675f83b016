#pragma once
#include <cstdint>
#include <memory>

#include "blocks/ASNSystemData.h"
#include "framework/BlockSystem.h"

struct AHRSSystemData;
struct EFISSystemData;
struct WXRSystemData;
struct SettingsTable;
namespace weatherengine {
class ModuleLoader;
}

// Reads the optional outside weather engine into "ASN System data": icing and
// turbulence at the aircraft, and weather-radar pictures for the ranges of
// the two multi-function displays. Switched by INTERFACE/"ASN_INTERFACE"
// (default 1). The scheduler lists it in no pass, so in the running module
// its block keeps what the constructor wrote; the update describes what it
// does when it is run.
class CASNSystem : public BlockSystem<ASNSystemData, GetASNSystemData, ReleaseASNSystemData> {
 public:
  explicit CASNSystem(CProp* registry);
  ~CASNSystem() override;
  void Update() override;

  void ReadWeather();
  // The engine's picture callback: rows rows of 2 x rows bytes, 450 m a row;
  // context is the system.
  static void ASNRadarImageCallback(int32_t rows, const uint8_t* picture, void* context);

  uint32_t PicturesReceived() const { return pictures_received_; }
  uint8_t RadarSide() const { return radar_side_; }

 private:
  bool EnsureModule();
  void ReceivePicture(int32_t rows, const uint8_t* picture);

  const SettingsTable* settings_;
  const AHRSSystemData* ahrs_;
  const WXRSystemData* wxr_;
  const EFISSystemData* efis_;
  uint32_t pictures_received_ = 0;
  uint8_t radar_side_ = 1;      // 1 or 2: the display whose range the next request asks for
  uint8_t module_present_ = 1;  // cleared when the engine or an export is missing
  uint8_t load_failed_ = 0;     // the engine could not be loaded: no further attempts
  std::shared_ptr<weatherengine::ModuleLoader> loader_;
  void* module_ = nullptr;  // loaded once, given back at teardown
};
