#pragma once
// The centre-console lever quadrant: two power levers with a go-around strip
// each, two condition levers, the flap lever, the parking-brake handle, the
// control lock and the elevator-trim indicator. A lever drag snaps to a
// detent and triggers the host's own lever key event; the pictures follow the
// FADEC and flight-controls blocks that the host connector fills from the
// host's levers. The control lock and the go-around button are written
// directly. No screens, no click sounds. Host thread only.
#include <cstdint>

struct LookupCurve;
namespace gauge {
struct GaugeHeader;
struct MouseRect;
struct PixelPoint;
}  // namespace gauge

extern gauge::GaugeHeader CntMidPanel_gauge;

// Host key events the quadrant triggers.
inline constexpr uint32_t kCntMidParkingBrakeEvent = 65752;
inline constexpr uint32_t kCntMidThrottleEvent[2] = {65820, 65821};
inline constexpr uint32_t kCntMidPropellerEvent[2] = {65923, 65924};
inline constexpr uint32_t kCntMidFlapsEvent = 65698;

enum class CntMidLever { kPower, kCondition, kFlap };

// The highest-numbered detent whose centre (row + offset) is within the
// lever kind's capture distance of y; -1 when none is in reach.
int32_t CntMidDetentAt(CntMidLever kind, int32_t y);
// The detent's centre row, or -1 for a detent the kind does not have.
int32_t CntMidDetentCentre(CntMidLever kind, int32_t detent);

// The raw input giving a wanted angle or position: the calibration curve
// evaluated with its halves exchanged (its y as x, its x as y), truncated
// toward zero; NaN when the curve gives a value that is not finite.
double CntMidRawFor(const LookupCurve& curve, double wanted);
// The event parameters, held to the host's range; -1 (send nothing) for a
// raw value that is not finite.
int32_t CntMidThrottleParameter(double raw);
int32_t CntMidPropellerParameter(double raw);
int32_t CntMidFlapParameter(int32_t detent);

// The nine click handlers, in table order.
bool CntMidParkingBrakeSet(gauge::PixelPoint* point, uint32_t flags);
bool CntMidParkingBrakeRelease(gauge::PixelPoint* point, uint32_t flags);
bool CntMidPowerLever1(gauge::PixelPoint* point, uint32_t flags);
bool CntMidPowerLever2(gauge::PixelPoint* point, uint32_t flags);
bool CntMidControlLockEngage(gauge::PixelPoint* point, uint32_t flags);
bool CntMidControlLockRelease(gauge::PixelPoint* point, uint32_t flags);
bool CntMidConditionLever1(gauge::PixelPoint* point, uint32_t flags);
bool CntMidConditionLever2(gauge::PixelPoint* point, uint32_t flags);
bool CntMidFlapLever(gauge::PixelPoint* point, uint32_t flags);

// The mouse-area table (15 rows), written while the module loads.
inline constexpr int kCntMidMouseRows = 15;
void InitCntMidPanelMouseTable();
const gauge::MouseRect* CntMidPanelMouseTable();

// The panel's own bytes, module-wide (tests).
struct CntMidPanelState {
  double scale_x, scale_y;
  int32_t brake_frame, lock_frame;
  int32_t power_detent[2], condition_detent[2];
  int32_t condition_raw_seen[2];
  int32_t base_record, trim_record;
};
CntMidPanelState CntMidPanelNow();
// Back to the load state: frames 2 and 0, detents 0, raw values 555, scale 1.
void ResetCntMidPanel();
