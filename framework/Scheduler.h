#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class CSystem;

// The base object's forty system slots and the three passes that run them.
inline constexpr size_t kSystemSlotCount = 40;
// Null = not built yet; the passes skip it.
using SystemSlots = std::array<CSystem*, kSystemSlotCount>;

enum class PassThread : uint8_t { kCritical, kNormal, kLow, kNone };

struct SlotSchedule {
  uint8_t slot;
  const char* class_name;
  uint8_t rate_divider;  // what the class's constructor sets; Run uses the system's own
  PassThread thread;
  uint8_t phase;
  bool is_times_n;  // run n times per pass, n the clamped simulation-rate multiplier
};

// Every slot in execution order. The critical pass repeats its n-times group
// as a whole n times and then runs the two connectors once; the normal pass
// runs each n-times entry n times in a row before the next entry. Systems in
// no pass are constructed and destroyed like the others but never updated.
inline constexpr std::array<SlotSchedule, kSystemSlotCount> kSlotSchedule = {{
    {0, "CStatesSystem", 64, PassThread::kCritical, 0, true},
    {4, "CFDESystem", 0, PassThread::kCritical, 1, true},
    {2, "CAirdataSystem", 4, PassThread::kCritical, 2, true},
    {21, "CAHRSSystem", 0, PassThread::kCritical, 3, true},
    {22, "CFlightControlsSystem", 0, PassThread::kCritical, 0, true},
    {26, "CAFCSSystem", 4, PassThread::kCritical, 1, true},
    {5, "CFADECSystem", 4, PassThread::kCritical, 2, true},
    {20, "CPCUSystem", 4, PassThread::kCritical, 3, true},
    {38, "FSXConnector", 0, PassThread::kCritical, 0, false},
    {39, "P3DConnector", 0, PassThread::kCritical, 0, false},

    {3, "CEFISSystem", 1, PassThread::kNormal, 3, false},
    {1, "CElectricalSystem", 0, PassThread::kNormal, 0, true},
    {7, "CFuelSystem", 8, PassThread::kNormal, 1, false},
    {8, "CFireSystem", 32, PassThread::kNormal, 2, false},
    {9, "CClocksSystem", 8, PassThread::kNormal, 3, true},
    {10, "CAntiiceSystem", 0, PassThread::kNormal, 0, false},
    {11, "CFDRSystem", 32, PassThread::kNormal, 1, false},
    {13, "CAirSystem", 0, PassThread::kNormal, 2, true},
    {15, "CNavDataSystem", 0, PassThread::kNormal, 3, false},
    {16, "CNavSystem", 0, PassThread::kNormal, 0, false},
    {14, "CFMSSystem", 4, PassThread::kNormal, 1, false},
    {17, "COilSystem", 2, PassThread::kNormal, 2, true},
    {18, "CHydraulicSystem", 2, PassThread::kNormal, 3, false},
    {19, "CCautionWarningSystem", 16, PassThread::kNormal, 0, false},
    {6, "CPSEUSystem", 4, PassThread::kNormal, 1, false},
    {24, "CInstructorSystem", 32, PassThread::kNormal, 2, false},
    {25, "CMaintenanceSystem", 32, PassThread::kNormal, 1, false},
    {27, "CCabinSystem", 32, PassThread::kNormal, 3, false},
    {28, "CScriptingSystem", 1, PassThread::kNormal, 2, false},
    {30, "CStallSystem", 8, PassThread::kNormal, 0, false},
    {31, "CTCASSystem", 1, PassThread::kNormal, 1, false},
    {33, "CAudioSystem", 4, PassThread::kNormal, 2, false},
    {34, "CSharedCockpitSystem", 8, PassThread::kNormal, 3, false},
    {35, "CJoystickConnector", 0, PassThread::kNormal, 0, false},

    {37, "InterfaceSystem", 1, PassThread::kLow, 0, false},
    {23, "CSoundSystem", 0, PassThread::kLow, 1, false},
    {32, "CWXRSystem", 8, PassThread::kLow, 2, false},
    {29, "CEGPWSSystem", 4, PassThread::kLow, 3, false},

    {12, "CHGSSystem", 0, PassThread::kNone, 0, false},
    {36, "CASNSystem", 64, PassThread::kNone, 0, false},
}};

// The schedule entry of a slot, or null for a slot number out of range.
const SlotSchedule* FindSlotSchedule(size_t slot);

// Time spent in each slot's visits, summed while the meter is installed: the
// per-system breakdown of the pass benchmark. Each slot belongs to one pass,
// so each sum is only ever written from that pass's thread.
struct SlotMeter {
  std::array<double, kSystemSlotCount> seconds{};
};
// Installs a meter (null removes it). Without one the passes time nothing.
void SetSlotMeter(SlotMeter* meter);

// The simulation-rate multiplier as the passes use it: 1..64.
int32_t ClampRateMultiplier(int32_t N);

// Each pass takes N once, by value, so a change from the host's thread takes
// effect at the next pass. The normal and low passes do nothing before the
// first tick (tick count below 1).
void RunCriticalPass(const SystemSlots& slots, int32_t N);
void RunNormalPass(const SystemSlots& slots, int32_t tick_count, int32_t N);
void RunLowPass(const SystemSlots& slots, int32_t tick_count);
