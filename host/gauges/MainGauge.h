#pragma once
// The module's invisible main gauge: its callback carries the per-frame work
// on the host's thread, once per new host data packet. It keeps the host's
// cockpit lights in step with the electrical block, watches and opens host
// panel windows, keeps the 3-D cockpit's named variables in step, and
// recomputes the ambient light colour the panel images are tinted with.
#include <cstdint>

#include "framework/LookupCurves.h"

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge
struct ElectricalSystemData;
struct FDESystemData;
struct SoundSystemData;

// The main gauge's header, first in the module's gauge list.
extern gauge::GaugeHeader MainGauge;

void MainGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
// The per-packet host light and window synchronisation.
void KVZ27Base();
// Shows the pending panel window, if any, and clears it.
void ShowPendingPanelWindow();
// The ambient light colour and its refresh value; nothing for a null header.
void UpdateAmbientLightColour(gauge::GaugeHeader* gauge_header);
// Click on the main gauge: zeroes the connector's time difference.
bool MainGaugeClick(gauge::PixelPoint* position, uint32_t mouse_flags);

// Work that other parts of the module own, reached through hooks their
// owners set (null: nothing happens).
struct MainGaugeHooks {
  void (*OffsetLinkExchange)() = nullptr;
  void (*UpdateCameraTracking)() = nullptr;
  // At pre-kill: when the camera's callbacks are registered, sets its
  // release-requested byte and returns true, so one more tracking pass
  // releases them.
  bool (*RequestCameraRelease)() = nullptr;
  // Sets the connector's time difference (host simulation time minus its
  // reference time) to 0.
  void (*ResetTimeDifference)() = nullptr;
};
MainGaugeHooks& MainGaugeHook();

// What the main gauge reads of the rest of the module each call. The
// default source reads the base object, its SimConnect connector and the
// module's blocks; tests put in their own.
struct MainGaugeEnvironment {
  bool is_started = false;  // module start finished
  bool has_base = false;
  bool has_connector = false;
  uint32_t packet_counter = 0;  // the connector's count of host data packets
  int32_t light_states = 0;     // the host's light-states mask the connector keeps
  bool has_camera = false;      // the camera connector exists
  const ElectricalSystemData* electrics = nullptr;
  const FDESystemData* fde = nullptr;
  const SoundSystemData* sound = nullptr;
};
using MainGaugeEnvironmentSource = MainGaugeEnvironment (*)();
void SetMainGaugeEnvironmentSource(MainGaugeEnvironmentSource source);  // null: the module's own

// Module-wide state of the main gauge (load values in brackets).
struct MainGaugeState {
  uint32_t last_packet_count = 0;
  uint8_t update_pending = 0;
  uint8_t draw_pending = 0;
  int32_t panel_light_hold_off = 0;  // calls to skip after toggling the host's panel lights
  int32_t cabin_light_hold_off = 0;  // calls to skip after toggling the host's cabin light
  uint16_t window_check_count = 0;   // calls since the last panel-window check
  int32_t ambient_run_count = 0;     // pre-draw runs since the last colour computation
  int32_t refresh_countdown = 0;     // runs left until the second re-tint after a reposition
};
MainGaugeState& MainGaugeStatics();
// Back to the load values, shared panel values included (tests).
void ResetMainGauge();

// The outside light per channel over the sun's zenith angle in degrees:
// full day light up to 40 degrees, falling to the night value at 110.
inline constexpr LookupCurve kAmbientRedCurve = {{40, 110, 110, 110, 110, 110, 110, 110},
                                                 {215, 30, 30, 30, 30, 30, 30, 30}};
inline constexpr LookupCurve kAmbientGreenCurve = {{40, 110, 110, 110, 110, 110, 110, 110},
                                                   {215, 29, 29, 29, 29, 29, 29, 29}};
inline constexpr LookupCurve kAmbientBlueCurve = {{40, 110, 110, 110, 110, 110, 110, 110},
                                                  {215, 26, 26, 26, 26, 26, 26, 26}};
// RGB555 colour of the outside light at a zenith angle (radians), flag bit set.
uint16_t AmbientColourForZenith(double solar_zenith_angle_rad);
