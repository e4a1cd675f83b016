#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "blocks/FMCSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "fms/LateralSteering.h"
#include "fms/LegPathBuilder.h"
#include "fms/cdu/CduUnitState.h"
#include "fms/cdu/FuelPredictions.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"

class CNavDataSystem;
struct StatesSystemData;
struct AHRSUnitType;
struct FDESystemData;
struct FADECSystemData;
struct AirdataSystemData;
struct ElectricalSystemData;
struct PSEUSystemData;
struct EFISSystemData;
struct NavSystemData;
struct AFCSSystemData;
struct SoundSystemData;
struct CabinSystemData;
struct ScriptingSystemData;
struct FuelSystemData;
struct AudioSystemData;
struct SharedCockpitSystemData;
struct TCASSystemData;
struct electricsCBType;

// Runs the two flight-management units. Every pass drives each unit through
// its chain of steps (sensors, CDU keys, annunciators, page refresh, lateral
// navigation, VNAV, steering and fuel records), once the navigation database
// is ready. The block is this system's own ("fmcData"); the others it reads.
class CFMSSystem : public BlockSystem<FMCSystemData, GetFMCSystemData, ReleaseFMCSystemData> {
 public:
  static constexpr uint8_t kPowerUpPasses = 200;
  static constexpr uint8_t kPowerUpDone = 201;
  static constexpr uint8_t kKeyOnOff = 242;
  static constexpr uint8_t kCduSelftestSteps = 232;  // the power-up self-test's countdown
  static constexpr double kPoundsPerKilogram = 2.20463414;
  static constexpr const char* kNextVnavLegInvalid = "NEXT VNAV LEG INVALID";
  static constexpr const char* kVnavDisconnect = "VNAV DISCONNECT";
  static constexpr const char* kAlerterAboveVnavAlt = "ALERTER ABOVE VNAV ALT";
  // Codes of vnavMessage.
  enum VnavMessageCode : uint8_t {
    kVnavAdcAltInval = 1,
    kVnavClrSxtk = 4,
    kVnavFpaTooSteep = 6,
    kVnavRestriction = 7,
    kVnavNoVwptAlt = 13,
    kVnavTargetVsHigh = 14,
    kVnavTargetVsLow = 15,
    kVnavTopOfDescentAlert = 16,
    kVnavVerticalWptAlert = 17,
    kVnavVpathCapture = 18,
    kVnavXtkTooGreat = 19,
  };
  // The text of a message code as the VNAV pages show it; codes above 18 read as 19.
  static const char* VnavMessageText(uint8_t code);
  // Ground speed (kt) on a true course (degrees) at a true airspeed, with the
  // wind blowing from a direction (degrees) at a speed; 0 below 50 kt of
  // airspeed, and never less than 0.00001 kt otherwise.
  static double GroundSpeedFromWind(double wind_direction_deg, double wind_speed_kt, double true_airspeed_kt,
                                    double true_course_deg);

  explicit CFMSSystem(CProp* registry);
  ~CFMSSystem() override;
  void Update() override;

  // A loaded situation resets both units' route data. It takes no bytes of its own.
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);

  // Read from other threads too (the host's test frames): the count is
  // written and read as one atomic word.
  uint32_t FmsPassCount() const { return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(fmsPassCount)).load(); }
  uint32_t FmsChangedBits() const { return fmsChangedBits; }
  CNavDataSystem* NavDataLink() const { return navDataLink; }
  double WeightUnitFactor() const { return weightUnitFactor; }
  // The generator of new plan-entry ids (the module's by default).
  void SetRandom(Random15& random) { random_ = &random; }
  // True when a key written now into unit's key byte counts once: the last
  // key is released, its release seen, and the hold-off of a page change is
  // over. Set at the end of each unit's pass, read from the host's thread.
  bool CduTakesKey(int unit) const { return cduTakesKey[unit != 0 ? 1 : 0].load(std::memory_order_acquire) != 0; }
  // The distance to the destination the FUEL pages show (nm, -1 none).
  double DestinationDistance(int unit) const { return cduState[unit != 0 ? 1 : 0].to_distance; }
  // Whether a page build waits for the CDU renderer to leave the screen
  // instead of holding back to a later pass. Under the host's hand-driven
  // clock it waits, so that when a key counts does not depend on how far the
  // render thread has got.
  void WaitForCduRenderer(bool wait) { waitsForCduRenderer_ = wait; }
  bool WaitsForCduRenderer() const { return waitsForCduRenderer_; }

 protected:
  // The steps of a unit's chain, in the order a pass calls them. They are
  // virtual so that a test can record that order and the unit each is given.
  virtual void UpdateFmsSensors(FMCUnitType& unit);
  virtual void ProcessCduKeys(FMCUnitType& unit);
  virtual void UpdateFmsAnnunciators(FMCUnitType& unit);
  virtual void RefreshCduPage(FMCUnitType& unit);
  virtual void UpdateNavigation(FMCUnitType& unit);
  virtual void UpdateVnav(FMCUnitType& unit);
  virtual void ComputeLateralSteering(FMCUnitType& unit);
  virtual void ComputeSteeringCommand(FMCUnitType& unit);
  virtual void UpdateFuelRecords(FMCUnitType& unit);

  // The stages of UpdateFmsSensors, in their order (fms/FmsSensors.h).
  void UpdateIrs(FMCUnitType& unit);
  void UpdateGps(FMCUnitType& unit);
  void UpdateFmsPosition(FMCUnitType& unit);
  void CopySensorValues(FMCUnitType& unit);
  void CheckSensorMessages(FMCUnitType& unit);
  // The IRS breaker cell both units share.
  electricsCBType* IrsBreaker() const;

  // The unit's CDU message list (fms/cdu/FmsMessageList.h).
  // Posted by leg sequencing and by the map route, cleared by the map route.
  static constexpr const char* kCurrentLegExtended = "CURRENT LEG EXTENDED";
  virtual void PostFmsMessage(FMCUnitType& unit, const char* text);
  virtual void ClearFmsMessage(FMCUnitType& unit, const char* text);

  // The CDU (fms/cdu/). The page table gives every page id 1..53 its display
  // builder and its key handler; a page id outside it builds and handles
  // nothing.
  using CduPageBuilder = void (CFMSSystem::*)(FMCUnitType& unit, bool first_drawing);
  using CduKeyHandler = void (CFMSSystem::*)(FMCUnitType& unit);
  struct CduPage {
    uint16_t id;
    CduPageBuilder draw;
    CduKeyHandler keys;  // null: the page takes no page keys
  };
  static constexpr uint16_t kCduPageCount = 53;
  static const CduPage* FindCduPage(uint16_t page_id);

  void ApplyCduModeKey(FMCUnitType& unit);
  // Shared cockpit (fms/cdu/CduKeyReplication.cpp): queues this seat's key
  // presses in the unit's key queue of the shared-cockpit block and feeds the
  // other seat's presses into key_edge; returns the key taken from the other
  // seat on this pass, 0 none.
  uint8_t SyncSharedCockpitKeys(FMCUnitType& unit);
  // The per-unit key logs "CKVZ27FMS1.log" and "CKVZ27FMS2.log". Values equal
  // to kLogValueAbsent are left out.
  void LogFmsKeyEvent(int unit, const char* message, uint8_t key, uint8_t page_code);
  void WriteFmsLog(int unit, const std::string& text, int32_t value1, int32_t value2, int32_t value3,
                   int32_t value4);
  // The key replication's state of one unit; zero after the unit reset except
  // sc_last_key.
  struct SharedCockpitKeyState {
    fmsQueueDataType sc_queue_copy;  // the queue as this seat last wrote or accepted it
    int32_t sc_last_signature;       // newest signature processed
    uint8_t sc_last_key;             // key value last sent or received
    uint16_t sc_sequence;            // this seat's sequence after its last send
    int32_t sc_wait;                 // passes to wait before the next received key, at most 64
    uint16_t sc_key_block;           // passes during which local keys are dropped
  };
  SharedCockpitKeyState scKeys[2] = {};
  // Each unit's key log, opened for appending at its first line and kept
  // open, and the bytes it holds; a log that would pass its cap is kept as
  // "<name>.1" and a new one begun.
  std::FILE* fmsKeyLogFile[2] = {};
  size_t fmsKeyLogBytes[2] = {};
  bool fmsKeyLogFailed[2] = {};  // the last write failed and was reported
  void CloseFmsLogs();
  void DispatchPageKeys(FMCUnitType& unit);
  void DrawCurrentPage(FMCUnitType& unit);
  void PushPage(FMCUnitType& unit);
  void PopPage(FMCUnitType& unit);
  // The screen writers with the shared blink and reverse-video flags.
  void ClearCduScreen(FMCUnitType& unit);
  void WriteCduText(FMCUnitType& unit, const char* text, uint8_t column, uint8_t row, uint8_t colour, uint8_t size);
  // The unit's breaker cell in the avionics grid.
  electricsCBType* CduBreaker(int unit) const;

  // The shared page-building routines (fms/cdu/CFMSSystemCduFormat.cpp). The
  // formatters leave their text in cduTextBuffer, valid until the next call;
  // the writers write in small characters unless given a size.
  void SetLineSelectField(FMCUnitType& unit, uint8_t index, uint8_t kind, uint8_t column, uint8_t row, uint8_t length,
                          uint16_t field_id, int16_t format);
  void AddCduLine(FMCUnitType& unit, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);
  void BlankCduArea(FMCUnitType& unit, uint8_t column, uint8_t row, uint8_t width, uint8_t height);
  const char* FormatCoordinate(double degrees, uint8_t kind);
  // Seconds since 1970; a time the calendar cannot hold keeps the previous text.
  const char* FormatTimeHms(int64_t unix_seconds);
  int FindPlanEntryById(const FMCUnitType& unit, int32_t id) const;
  void WriteLegLabel(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour, uint8_t size);
  void WriteLegPathText(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                        bool compact);
  void FormatEta(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour, uint8_t size);
  void FormatAltitude(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                      uint8_t size);
  void WriteLegDistance(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                        bool left_aligned);
  // "(M)" in green small characters when the value was entered by the pilot.
  void WriteManualMark(FMCUnitType& unit, bool manual, int column, int row);
  // The title's "sub-page/count" in green large characters: each number
  // right-aligned in width digits, the number from the column, the "/" after it.
  void WriteSubPageCount(FMCUnitType& unit, uint8_t column, int width);
  // WriteCduText from a computed column: a column or row off the screen writes nothing.
  void WriteCduTextAt(FMCUnitType& unit, const char* text, int column, int row, uint8_t colour, uint8_t size);

  // The flight-plan edits every route page uses (fms/cdu/FlightPlanEntries.cpp).
  // A new en-route entry of a search result; a result without a magnetic
  // variation gets it computed, in the result too.
  void MakeFixLegEntry(NavSearchResult& result, tFMS_waypoint& out);
  // A marker entry ("*GAP*", the procedure markers) of the given entry kind.
  tFMS_waypoint& MakeDiscontinuityEntry(tFMS_waypoint& out, const char* text, uint8_t entry_kind);
  // Inserts a copy of the entry before index (index = count appends). A full
  // plan or an index outside 0..count refuses it. The caller's entry then
  // gets a new id, so the same buffer can be inserted again.
  void InsertPlanEntry(tFMS_flight_plan& plan, int index, tFMS_waypoint& entry);
  // Empties the unit's plan, its procedures and the route state on it.
  void ClearFlightPlan(FMCUnitType& unit);
  // Radians east positive at a position, at the flight model's altitude.
  double GetMagneticVariationAt(double latitude, double longitude);
  // The navigation database object, looked up once it is registered.
  CNavDataSystem* NavData();

  // FPL and ACCEPT page keys (fms/cdu/CduFplPages.cpp).
  void HandleFplKeys(FMCUnitType& unit);
  // FPL's DEL: removes the plan entry; the TO waypoint's only with a direct-to the next.
  void DeleteFplEntry(FMCUnitType& unit, int index);
  void EditFlightPlanPage(FMCUnitType& unit, tFMS_flight_plan& plan);
  void HandleFplSummaryKeys(FMCUnitType& unit);
  void HandleAcceptKeys(FMCUnitType& unit);
  // The FPL page's builder (fms/cdu/CduFplPageBuilder.cpp): the plan lines
  // with the fields the FPL keys act on, and on the ground FPL SUMMARY.
  void DrawFplPage(FMCUnitType& unit, bool first_drawing);
  void DrawFplLines(FMCUnitType& unit, const tFMS_flight_plan& plan, int first_entry);
  void DrawFplSummary(FMCUnitType& unit, bool rebuild);
  // The other views of the plan (fms/cdu/CduFplViews.cpp).
  void DrawFplCompressedPage(FMCUnitType& unit, bool first_drawing);
  void DrawFplClearancePage(FMCUnitType& unit, bool first_drawing);
  void DrawFplWindPage(FMCUnitType& unit, bool first_drawing);
  void DrawPposToWptPage(FMCUnitType& unit, bool first_drawing);
  void DrawWptToDestPage(FMCUnitType& unit, bool first_drawing);
  void DrawDistanceList(FMCUnitType& unit, bool from_present_position);
  // FPL MENU with the whole-plan functions, and the FPL WIND keys
  // (fms/cdu/CduFplMenu.cpp). The XFILL page cross-fills as well.
  void DrawFplMenuPage(FMCUnitType& unit, bool first_drawing);
  void HandleFplMenuKeys(FMCUnitType& unit);
  void HandleFplWindKeys(FMCUnitType& unit);
  // TCAS FILTER, XFILL and DISPLAY (fms/cdu/CduSystemPages.cpp).
  void DrawTcasFilterPage(FMCUnitType& unit, bool first_drawing);
  void HandleTcasFilterKeys(FMCUnitType& unit);
  void DrawXfillPage(FMCUnitType& unit, bool first_drawing);
  void HandleXfillKeys(FMCUnitType& unit);
  void DrawDisplayPage(FMCUnitType& unit, bool first_drawing);
  void HandleDisplayKeys(FMCUnitType& unit);
  // APPR PLAN and LANDING (fms/cdu/CduApproachLandingPages.cpp).
  void DrawApprPlanPage(FMCUnitType& unit, bool first_drawing);
  void HandleApprPlanKeys(FMCUnitType& unit);
  void DrawLandingPage(FMCUnitType& unit, bool first_drawing);
  void HandleLandingKeys(FMCUnitType& unit);
  // CABIN DISP and SERVICES (fms/cdu/CduCabinPages.cpp).
  void DrawCabinDispPage(FMCUnitType& unit, bool first_drawing);
  void HandleCabinDispKeys(FMCUnitType& unit);
  void DrawServicesPage(FMCUnitType& unit, bool first_drawing);
  void HandleServicesKeys(FMCUnitType& unit);
  // Cuts a sound file's four-character extension, then its folders up to the
  // last "/"; a text of fewer than four characters stays whole. Given a copy:
  // the scripting system's list names are compared and requested whole.
  static void ShortAnnouncementName(char* text);
  // Keeps the en-route entries only, in reverse order, for the way back.
  void InvertFlightPlan(FMCUnitType& unit);
  // Copies the other unit's plan into this one once both have accepted INIT.
  void CrossFillFlightPlan(FMCUnitType& unit);
  // The waypoint pages (fms/cdu/CduWaypointPages.cpp).
  void DrawAcceptPage(FMCUnitType& unit, bool first_drawing);
  void DrawWptInfoPage(FMCUnitType& unit, bool first_drawing);
  void DrawFplWptDefnPage(FMCUnitType& unit, bool first_drawing);
  void DrawDefineWptPage(FMCUnitType& unit, bool first_drawing);
  // The detail block of one search result; nothing when it is the one shown.
  void DrawFacilityInfo(FMCUnitType& unit, bool first_drawing, int result_index);
  // The unit's search results in use, held to the list.
  int SearchResultCount(const FMCUnitType& unit);

  // The per-leg writers of the NAV, NAV LEG, direct-to, HOLD and VNAV pages
  // (fms/cdu/CduNavFormat.cpp); each writes nothing where the leg has no value.
  void WriteLegRemainingTime(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                             uint8_t size);
  void WriteVnavAngle(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour);
  void WriteLegCourse(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour);
  void WriteVnavAltitude(FMCUnitType& unit, const tFMS_waypoint& entry, int last_column, int row, uint8_t colour);
  void WritePlanEntryIdent(FMCUnitType& unit, const tFMS_waypoint& entry, int column, int row, uint8_t colour,
                           uint8_t size);

  // LIST (20) and AIRWAYS (21), builders and keys (fms/cdu/CduListPages.cpp).
  void DrawListPage(FMCUnitType& unit, bool first_drawing);
  void HandleListKeys(FMCUnitType& unit);
  void DrawAirwaysPage(FMCUnitType& unit, bool first_drawing);
  void HandleAirwaysKeys(FMCUnitType& unit);
  // The direct-to (22), HOLD FIX (23) and PVOR (25) builders
  // (fms/cdu/CduLateralPages.cpp) and the plan list they share: eight
  // entries a sub-page from row 2, numbered, the active TO entry marked.
  struct PlanListLayout {
    int number_column;        // the number right-aligned in this column and the next
    int ident_column;
    const char* active_mark;  // after the number, on the active TO entry
    uint8_t ident_colour;
  };
  void DrawPlanEntryList(FMCUnitType& unit, const PlanListLayout& layout);
  void DrawDirectToPage(FMCUnitType& unit, bool first_drawing);
  void DrawHoldFixPage(FMCUnitType& unit, bool first_drawing);
  void DrawPvorPage(FMCUnitType& unit, bool first_drawing);

  // VNAV PATH (27), VNAV MENU (28), VWPT SEL (29) and VERTICAL TO (32):
  // builders in fms/cdu/CduVnavPages.cpp, keys in fms/cdu/CduVnavKeys.cpp.
  static constexpr uint16_t kFieldTargetVsId = 10012;
  static constexpr uint16_t kFieldPointAltitude = 17050;  // + the further point's index 0..9
  static constexpr uint16_t kFieldVerticalToId = 65535;
  void DrawVnavPathPage(FMCUnitType& unit, bool first_drawing);
  void DrawVnavMenuPage(FMCUnitType& unit, bool first_drawing);
  void DrawVwptSelPage(FMCUnitType& unit, bool first_drawing);
  void DrawVerticalToPage(FMCUnitType& unit, bool first_drawing);
  void DrawVnavMessageBox(FMCUnitType& unit);
  void DrawVnavFurtherLines(FMCUnitType& unit, int sub_page, bool for_selection);
  void MarkVwptChoice(FMCUnitType& unit, uint8_t index, uint8_t row, uint16_t id);
  void DeclareVnavStepField(FMCUnitType& unit, uint8_t index, uint8_t row, bool altitude, uint16_t id);
  void WritePageTitle(FMCUnitType& unit, const char* title, uint8_t column, uint8_t number_column);
  // One VNAV point on rows row - 1 and row; a point whose entry left the plan loses its id.
  void WriteVnavPointLine(FMCUnitType& unit, int column, int row, tFMS_vnav_point& point, bool ident_only);
  void WriteVnavDistance(FMCUnitType& unit, int last_column, int row, double value);
  void WriteVerticalToLine(FMCUnitType& unit, int row, tFMS_vnav_point& point);
  // The point of a vertical direct-to at the entry, with the angle and
  // vertical speed from the present position and altitude. False (and id -1)
  // when the entry's leg does not end at a point.
  bool ComputeVerticalToPoint(FMCUnitType& unit, tFMS_vnav_point& point, const tFMS_waypoint& entry);
  // Plan indexes VWPT SEL offers, in plan order; returns their number.
  int CollectVwptCandidates(const FMCUnitType& unit, int* indices) const;
  // Plan index VERTICAL TO numbers from: the TO entry's, 0 without one.
  int VerticalToFirstIndex(const FMCUnitType& unit) const;
  void HandleVnavPathKeys(FMCUnitType& unit);
  void HandleVnavMenuKeys(FMCUnitType& unit);
  void HandleVwptSelKeys(FMCUnitType& unit);
  void HandleVerticalToKeys(FMCUnitType& unit);
  void TakeVwptChoice(FMCUnitType& unit);
  bool SetVnavPointAltitude(tFMS_vnav_point& point, double value);
  void SetVnavPointOffset(FMCUnitType& unit, tFMS_vnav_point& point, double value);
  uint8_t IsPointInApproach(const FMCUnitType& unit, const tFMS_vnav_point& point) const;
  // MESSAGE (30, fms/cdu/CduMessagePage.cpp); the MSG key leaves it too.
  void DrawMessagePage(FMCUnitType& unit, bool first_drawing);
  void HandleMessageKeys(FMCUnitType& unit);
  void LeaveMessagePage(FMCUnitType& unit);
  // NAV (page 18) and NAV LEG (page 19): builders in fms/cdu/CduNavPages.cpp,
  // keys in fms/cdu/CduNavKeys.cpp.
  enum class NavSubPage : uint8_t { kNav1, kNav2, kAppr1, kAppr2 };
  void DrawNavPage(FMCUnitType& unit, bool first_drawing);
  void DrawNavPage1(FMCUnitType& unit, bool first_drawing);
  void DrawNavPage2(FMCUnitType& unit, bool first_drawing);
  void DrawNavApprPage1(FMCUnitType& unit, bool first_drawing);
  void DrawNavApprPage2(FMCUnitType& unit, bool first_drawing);
  void DrawNavPositionPage(FMCUnitType& unit, bool first_drawing);
  void DrawNavDataPage(FMCUnitType& unit, bool first_drawing, NavSubPage page);
  void DrawNavLegRows(FMCUnitType& unit, bool approach_variant);
  void DrawNavLowerHalf(FMCUnitType& unit, NavSubPage page);
  void DrawCmdHdgPanel(FMCUnitType& unit);
  void DrawNavLegPage(FMCUnitType& unit, bool first_drawing);
  void HandleNavKeys(FMCUnitType& unit);
  void HandleNavPage1Keys(FMCUnitType& unit);
  void HandleNavPage2Keys(FMCUnitType& unit);
  void HandleNavApprPage1Keys(FMCUnitType& unit);
  void HandleNavApprPage2Keys(FMCUnitType& unit);
  void HandleNavSubPageKeys(FMCUnitType& unit, bool rnp_entry, bool sxtk_entry);
  void HandleNavLegKeys(FMCUnitType& unit);
  // HOLDING (24), MANEUVER (26) and the HOLD FIX keys (23) in
  // fms/cdu/CduHoldPages.cpp; the direct-to (22), PVOR (25) and MANEUVER keys
  // in fms/cdu/CduDirectToKeys.cpp.
  void DrawHoldingPage(FMCUnitType& unit, bool first_drawing);
  void DrawManeuverPage(FMCUnitType& unit, bool first_drawing);
  // The labels inside HOLDING's picture for a turn direction (1 left, 2
  // right), and the picture's line item of that direction.
  void DrawHoldPicture(FMCUnitType& unit, uint8_t turn_direction, uint8_t colour);
  // The first plan entry with a hold leg from the TO entry on (from the
  // first when TO is not in the plan), -1 none.
  int FindNextHoldEntry(const FMCUnitType& unit) const;
  // A hold at the facility (its variation computed when 0) with the given
  // id, or with an id the unit's plan does not hold for -1.
  void MakeHoldPlanEntry(FMCUnitType& unit, NavSearchResult& facility, tFMS_waypoint& out, int32_t id);
  void HandleHoldFixKeys(FMCUnitType& unit);
  void HandleHoldingKeys(FMCUnitType& unit);
  // Puts a leg to the hold's fix before the hold in the plan, unless the
  // entry before it ends there; the hold's index after it, -1 not in the plan.
  int InsertHoldLeadIn(FMCUnitType& unit, const tFMS_waypoint& hold);
  // Flies the unit's hold now, from the present position.
  void DirectToHold(FMCUnitType& unit);
  void HandleManeuverKeys(FMCUnitType& unit);
  void HandleDirectToKeys(FMCUnitType& unit);
  void HandlePvorKeys(FMCUnitType& unit);
  // The facility typed on the direct-to, PVOR or HOLD FIX page, found in the
  // plan by ident (the last match) or by entry number: its plan index, and
  // the facility in found. -1 when the plan has none: the database is then
  // searched and ACCEPT asked for.
  int LookUpPlanFacility(FMCUnitType& unit, NavSearchResult& found);
  // Rebuilds the entry as a direct leg ("DF") to the facility, keeping its
  // entry kind and procedure leg type; a new id when asked for.
  void MakeDirectToEntry(FMCUnitType& unit, NavSearchResult& facility, tFMS_waypoint& entry, bool new_id);
  // The "(PPOS)" FROM of a direct-to: a copy of TO, with the turn chosen on the page.
  void MakePposFromEntry(FMCUnitType& unit);
  // Direct from the present position to plan entry index (its facility given),
  // the plan going on after it.
  void FlyDirectToPlanEntry(FMCUnitType& unit, int index, NavSearchResult facility, int32_t turn_direction);
  // The active leg becomes a leg from the present position to the TO.
  void FlyDirectFromPresentPosition(FMCUnitType& unit);
  // After a new plan replaced the unit's: FROM, TO and NEXT found again in it.
  void RelinkActiveLeg(FMCUnitType& unit);
  // An id for a FROM or TO entry a page makes: none of the plan's, nor other_id.
  void GivePathEntryId(FMCUnitType& unit, tFMS_waypoint& entry, int32_t other_id);
  // The unit's search result at index (a pick of ACCEPT or LIST), null outside the list.
  const NavSearchResult* SearchResult(const FMCUnitType& unit, int index);
  // Opens the page as its mode key would: the return stack emptied, a first drawing.
  void CallPageAsModeKey(FMCUnitType& unit, uint16_t page);
  // The approach prompt's action (NAV and MANEUVER): a remote tune or a request.
  void ApplyApproachAction(FMCUnitType& unit);
  // DATA and DATA/PLT (fms/cdu/CduDataPages.cpp). The position difference is
  // DATA's third sub-page and LANDING's second, each with its own choice of
  // sensor: 0 IRS1, 1 GPS1, 2 GPS2, 3 the other unit's FMS position.
  void DrawDataPage(FMCUnitType& unit, bool first_drawing);
  void DrawDataPilotPage(FMCUnitType& unit, bool first_drawing);
  void HandleDataKeys(FMCUnitType& unit);
  void HandleDataPilotKeys(FMCUnitType& unit);
  void DrawPositionDifference(FMCUnitType& unit, uint8_t source);
  // The compared sensor's label, rebuilt by every drawing of a position
  // difference; one text serves both units, as the two are drawn in turn.
  char diff_source_label[5] = {};
  // TUNE (fms/cdu/CduTunePage.cpp): lines 0 active, 1 standby, 2..9 presets
  // 1..8 of the unit's selected radio. The formatters leave their text in
  // cduTextBuffer; a refused number parses as 0.
  void DrawTunePage(FMCUnitType& unit, bool first_drawing);
  void HandleTuneKeys(FMCUnitType& unit);
  void FormatTuneLine(FMCUnitType& unit, int line);
  void FormatTuneValue(FMCUnitType& unit, uint16_t value);
  uint16_t ParseTuneEntry(FMCUnitType& unit, double number);
  bool StoreTuneValue(FMCUnitType& unit, int line, uint16_t value);
  void SwapTuneActiveStandby(FMCUnitType& unit);
  // PLT WPTS and MODIFY (fms/cdu/CduPilotWptPages.cpp).
  void DrawPilotWptsPage(FMCUnitType& unit, bool first_drawing);
  void HandlePilotWptsKeys(FMCUnitType& unit);
  void DrawModifyWptPage(FMCUnitType& unit, bool first_drawing);
  void HandleModifyWptKeys(FMCUnitType& unit);
  // Pilot routes, PLT RTE (16) and route LIST (17) (fms/cdu/CduPilotRoutes.cpp).
  void DrawPilotRoutePage(FMCUnitType& unit, bool first_drawing);
  void DrawRouteListPage(FMCUnitType& unit, bool first_drawing);
  void HandlePilotRouteKeys(FMCUnitType& unit);
  void HandleRouteListKeys(FMCUnitType& unit);
  // False when nothing was stored or loaded (logged by the file layer); a
  // refused load leaves the plan and the unit as they were.
  bool SavePilotRoute(FMCUnitType& unit, const tFMS_flight_plan& plan, const char* name);
  bool LoadPilotRoute(FMCUnitType& unit, tFMS_flight_plan& plan, const char* name);
  std::string RouteListFilter(const FMCUnitType& unit) const;
  void WriteRoutePageNumbers(FMCUnitType& unit);
  // The install folder of "States System data".
  std::string InstallFolder() const;
  // DEPARTURE and ARRIVAL (fms/cdu/CduProcedurePages.cpp) and the insertion
  // of the chosen procedures into the plan (fms/cdu/ProcedureInsertion.cpp).
  void DrawDeparturePage(FMCUnitType& unit, bool first_drawing);
  void DrawArrivalPage(FMCUnitType& unit, bool first_drawing);
  void HandleDepartureKeys(FMCUnitType& unit);
  void HandleArrivalKeys(FMCUnitType& unit);
  void HandleProcedurePageKeys(FMCUnitType& unit, bool arrival);
  // Screen cleared; title with sub-pages, airport and runway lines.
  void DrawProcedureHeader(FMCUnitType& unit, const char* title, const char* airport_label, uint8_t label_column,
                           const char* airport, const char* runway);
  // The numbered candidates of the active step under their heading; none without one.
  void DrawProcedureList(FMCUnitType& unit, const char* heading);
  // Reads the procedure's legs for the transition and runway and inserts them.
  void InsertChosenProcedure(FMCUnitType& unit, int32_t procedure_id, const char* transition, const char* runway);
  // Puts the legs of a procedure ("Terminals" record: "Proc" 2 SID, 1 STAR,
  // 3 approach) into the plan in place of an earlier one of its kind, with
  // the airport entry and the markers, and writes the plan's record of it.
  // The legs are changed on the way (kinds, codes, courses, altitudes).
  void InsertProcedureLegs(FMCUnitType& unit, tFMS_flight_plan& plan, const TerminalRow& procedure, int leg_count,
                           tFMS_waypoint* legs);

  // Builders and handlers of the page table.
  static constexpr const char* kDatalinkTitle = "DATALINK";  // page 31's title, named on DATA too
  void DrawBlankPage(FMCUnitType& unit, bool first_drawing);
  void DrawDatalinkPage(FMCUnitType& unit, bool first_drawing);
  void DrawInitPage(FMCUnitType& unit, bool first_drawing);
  void DrawConfigPage(FMCUnitType& unit, bool first_drawing);
  void HandleInitKeys(FMCUnitType& unit);
  void HandleConfigKeys(FMCUnitType& unit);
  void HandleReturnKey(FMCUnitType& unit);

  // The fuel and time predictions of the FUEL and PERF pages
  // (fms/cdu/FuelPredictions.cpp): UpdateFuelPredictions refreshes the unit's
  // prediction state in cduState before the values are written; redraw is
  // set on a fresh drawing of the page.
  void UpdateFuelPredictions(FMCUnitType& unit, bool redraw);
  FuelPrediction PredictFuelAt(const FMCUnitType& unit, double t_s, double ground_speed_kt, double fuel_flow_pph,
                               double fuel_onboard_lbs) const;
  // "HH:MM" of a time in seconds since 1970, "--:--" when the calendar cannot hold it.
  const char* FormatTimeHm(int64_t unix_seconds);
  // FUEL (fms/cdu/CduFuelPage.cpp, CduFuelKeys.cpp): five sub-pages of
  // weights, flows, times, fuel summary, economy and flows by source.
  void DrawCduFuelPage(FMCUnitType& unit, bool first_drawing);
  void WriteFuelWeights(FMCUnitType& unit);
  void WriteFuelTimes(FMCUnitType& unit, bool redraw);
  void WriteFuelSummary(FMCUnitType& unit, bool redraw);
  void WriteFuelEconomy(FMCUnitType& unit, bool redraw);
  void WriteFuelBySource(FMCUnitType& unit, bool redraw);
  void WriteFuelFlowAndSpeed(FMCUnitType& unit);
  void HandleFuelKeys(FMCUnitType& unit);
  void HandleFuelWeightsKeys(FMCUnitType& unit);
  void HandleFuelFlowKeys(FMCUnitType& unit);
  void HandleFuelStatusKeys(FMCUnitType& unit);
  void HandleFuelEngineFlowKeys(FMCUnitType& unit);
  // The FUEL FLOW and GS entries of sub-pages 2 and 3; false for another field.
  bool TakePredictionEntry(FMCUnitType& unit);
  // The zero-fuel weight from its three parts, the total reserves from theirs.
  static void UpdateZeroFuelWeight(FMC_fuel_type& fuel);
  static void UpdateTotalReserves(FMC_fuel_type& fuel);
  // FUEL OPTIONS, FUEL ONBOARD and FUEL ENTRY (fms/cdu/CduFuelOptionPages.cpp).
  void DrawFuelOptionsPage(FMCUnitType& unit, bool first_drawing);
  void HandleFuelOptionsKeys(FMCUnitType& unit);
  void ShowFuelConversions(FMCUnitType& unit, double factor);
  void DrawFuelOnboardPage(FMCUnitType& unit, bool first_drawing);
  void HandleFuelOnboardKeys(FMCUnitType& unit);
  void DrawFuelEntryPage(FMCUnitType& unit, bool first_drawing);
  void HandleFuelEntryKeys(FMCUnitType& unit);

  // PERF and PERF MENU (fms/cdu/CduPerfPages.cpp).
  void DrawPerfPage(FMCUnitType& unit, bool first_drawing);
  void HandlePerfKeys(FMCUnitType& unit);
  void DrawPerfMenuPage(FMCUnitType& unit, bool first_drawing);
  void HandlePerfMenuKeys(FMCUnitType& unit);
  // ETP/PNR with its four sub-pages, ALTN ARPTS and ETP/PNR TYPE
  // (fms/cdu/CduEtpPnrPages.cpp; the computation is fms/cdu/EtpPnr.h).
  void DrawEtpPnrPage(FMCUnitType& unit, bool first_drawing);
  void DrawEtpDirectToSubPage(FMCUnitType& unit, bool full);
  void DrawEtpNormalSubPage(FMCUnitType& unit, bool full);
  void DrawEtpEngineOutSubPage(FMCUnitType& unit, bool full);
  void DrawEtpPnrResultSubPage(FMCUnitType& unit, bool full);
  void HandleEtpPnrKeys(FMCUnitType& unit);
  void HandleEtpDirectToKeys(FMCUnitType& unit);
  void HandleEtpNormalKeys(FMCUnitType& unit);
  void HandleEtpEngineOutKeys(FMCUnitType& unit);
  void DrawAltnArptsPage(FMCUnitType& unit, bool first_drawing);
  void HandleAltnArptsKeys(FMCUnitType& unit);
  void DrawEtpPnrTypePage(FMCUnitType& unit, bool first_drawing);
  void HandleEtpPnrTypeKeys(FMCUnitType& unit);
  static void ResetEtpData(CduUnitState& s);

  // The stages of UpdateVnav, in their order, and their helpers.
  void UpdateVnavDistance(FMCUnitType& unit);
  void UpdateVnavPoints(FMCUnitType& unit);
  void RefreshVnavPoints(FMCUnitType& unit);
  void ComputeVnavGuidance(FMCUnitType& unit);
  void CheckVnavAlerter(FMCUnitType& unit);
  double GetDistanceToVnavPoint(FMCUnitType& unit, const tFMS_vnav_point& point, uint8_t* ok = nullptr);
  bool MakeVnavPoint(FMCUnitType& unit, tFMS_vnav_point& point, const tFMS_waypoint& entry);
  double GetConstraintAltitude(const FMCUnitType& unit, const tFMS_vnav_point& point, uint8_t* flight_level = nullptr,
                               uint8_t* kind = nullptr) const;
  bool CheckVnavPoint(FMCUnitType& unit, tFMS_vnav_point& point);
  void ComputeSegmentAngle(FMCUnitType& unit, const tFMS_vnav_point& from, tFMS_vnav_point& to);

  // The parts of UpdateFuelRecords; the fuel pages call the first two after an entry.
  void UpdateFuelFlows(FMCUnitType& unit);
  void UpdateGrossWeight(FMCUnitType& unit);
  void UpdateLandingData(FMCUnitType& unit);
  // The aircraft is being repositioned: no distance is dead-reckoned, no fuel counted.
  bool IsRepositioning() const;

  // The unit's path (fms/LegPathBuilder.h) with the inputs gathered from the
  // blocks: RebuildPath once per navigation step, after the leg sequencing;
  // BuildLegPath for a builder of its own path (entry by entry, in order).
  void RebuildPath(FMCUnitType& unit);
  uint16_t BuildLegPath(FMCUnitType& unit, tFMS_waypoint* previousEntry, tFMS_waypoint* entry, uint16_t chunkIndex);
  LegPathInputs GatherLegPathInputs(const FMCUnitType& unit) const;

  // Lateral navigation of a unit: the navigation step and the functions it
  // runs (fms/NavigationStep.cpp, LegSequencing.cpp, InterceptCheck.cpp,
  // ApproachMode.cpp).
  void UpdateHoldState(FMCUnitType& unit);
  void CheckPositionQuality(FMCUnitType& unit);
  void CheckLegExtended(FMCUnitType& unit);
  void SequenceLegs(FMCUnitType& unit);
  // nm before the end of a leg at which a turn from the inbound onto the next
  // course (degrees true) begins; a following chunk, when given, limits it.
  double ComputeTurnAnticipation(FMCUnitType& unit, double nextCourse, double inboundCourse, double minChange,
                                 const FMCPathChunk* following);
  // The course (radians true) onto which the path turns at the end of a
  // chunk, and the chunk that limits the anticipation of that turn.
  struct TurnAtChunkEnd {
    double next_rad;
    const FMCPathChunk* guide;
  };
  TurnAtChunkEnd TurnAfterChunk(const FMCUnitType& unit, int index) const;
  // nm before the end of a chunk at which its leg is sequenced when the
  // aircraft flies it on its course; 0 for the last chunk and for a leg
  // that is not anticipated.
  double FlyByTurnLead(FMCUnitType& unit, int index);
  void CheckIntercept(FMCUnitType& unit);
  void UpdateApproachMode(FMCUnitType& unit);
  // Called by the navigation step after the path rebuild: the first chunks
  // of the path again (fms/ActivePath.cpp), the plan entries' distances,
  // courses, times and winds (fms/WaypointPredictions.cpp), the map route of
  // the unit's side and the next-leg alerts (fms/MapRouteOutput.cpp).
  void BuildActivePath(FMCUnitType& unit);
  void UpdateWaypointPredictions(FMCUnitType& unit);
  void UpdateMapAndVnavData(FMCUnitType& unit);
  void CheckNextLeg(FMCUnitType& unit);
  uint16_t activePathCounter[2] = {};  // calls of BuildActivePath, wrapping
  uint8_t mapCycle[2] = {};            // calls of UpdateMapAndVnavData modulo 16
  uint8_t waypointAlert[2] = {};       // the active waypoint is near, read by the annunciators
  uint8_t legExtendedShown[2] = {};    // "CURRENT LEG EXTENDED" held on the previous pass
  // Working state of the lateral navigation, per unit; all 0 after construction.
  int32_t lastToWaypointId[2] = {};
  uint32_t positionErrorCounter[2] = {};  // consecutive passes with a poor position
  uint16_t sequenceCounter[2] = {};        // 0..31, paces the leg sequencing
  uint8_t interceptCaptureDue[2] = {};    // the heading-mode intercept reached the path
  int32_t lastInterceptHeading[2] = {};
  uint8_t lastApproachRequest[2] = {};
  uint8_t approachHeadingSelect[2] = {};  // the NAV page's heading selection, set by an approach activation

  // The per-unit resets, run at construction only.
  void ResetPath(int unit);
  void ResetVnav(int unit);
  void ResetPages(int unit);
  void ResetCdu(int unit);
  void ResetFuelAndPerf(int unit);

  // Index of a unit record of this block (0 or 1).
  int UnitIndex(const FMCUnitType& unit) const { return &unit == &block_->FMC[1] ? 1 : 0; }

  StatesSystemData* statesData;
  AHRSUnitType* ahrsRecord[2];
  FDESystemData* fdeData;
  FADECSystemData* fadecData;
  AirdataSystemData* airData;
  ElectricalSystemData* electricalData;
  PSEUSystemData* pseuData;
  CNavDataSystem* navDataLink = nullptr;
  EFISSystemData* efisData;
  NavSystemData* navData;
  AFCSSystemData* afcsData;
  SoundSystemData* soundData;
  CabinSystemData* cabinData;
  ScriptingSystemData* scriptingData;
  FuelSystemData* fuelData;
  AudioSystemData* audioData;
  SharedCockpitSystemData* sharedCockpitData;
  TCASSystemData* tcasData;
  double weightUnitFactor = 1.0;
  uint8_t cduWriteBlink = 0;
  uint8_t cduWriteReverse = 0;
  char cduTextBuffer[32] = {};  // the formatters' shared text (one FMS pass at a time)
  uint8_t annunciatorPassCount[2] = {};
  CduUnitState cduState[2] = {};
  // The announcement-list entry playing on the cockpit or cabin channel, -1
  // none; one for both units, as the channels are the aircraft's. Worked out
  // again on every drawing of CABIN DISP.
  int32_t cabin_playing_entry = -1;
  // VNAV working state, per unit; all 0 after construction.
  uint8_t vnavMessage[2] = {};        // message code for the VNAV pages, 0 none; the pages take and clear it
  uint8_t vnavPageMessage[2] = {};    // the code the VNAV pages are showing (written by the pages)
  uint8_t vnavPointPassed[2] = {};    // the active point was reached: the points move up
  uint8_t vnavDistanceHeld[2] = {};   // the distance to the active point is dead-reckoned
  double vnavDistance[2] = {};        // nm from the aircraft to the active point
  double vnavTurnLead[2] = {};        // nm before the active point at which its leg is sequenced
  int32_t vnavLastPointId[2] = {};    // active point and lateral "to" ids at the last re-anchoring
  int32_t vnavLastToId[2] = {};
  uint16_t vnavRefreshCount[2] = {};  // runs since the segment angles were computed
  uint8_t vnavEngageRequest[2] = {};  // set by the VNAV pages, and by VNAV on an active approach
  uint8_t vnavTodAlerted[2] = {};
  uint8_t vnavCaptureAlerted[2] = {};
  double vnavTargetAltitude[2] = {};       // ft, the active point's constraint (read by the steering)
  uint8_t vnavHoldAtFix[2] = {};           // the lateral "to" entry is a holding leg
  int32_t vnavConstraintAltitude[2] = {};  // ft, the active point's constraint, for the alerter
  uint8_t vnavVerticalAlert[2] = {};       // vertical alert for the annunciators
  uint8_t vnavAlerterPosted[2] = {};       // "ALERTER ABOVE VNAV ALT" is listed
  uint16_t vnavAlertTimer[2] = {};         // runs left of CDU redraws after a message code

  // Fuel and landing working state, per unit; all 0 after construction.
  uint16_t fuelFlowHold[2][FMC_fuel_type::kSources] = {};  // updates a source still counts as flowing
  uint32_t fuelLastUpdate[2] = {};                         // scheduler pass count at the last update
  uint8_t airborne[2] = {};
  uint8_t airborneCount[2] = {};  // debounce of the latch, 0..2

  // Sensor working state, per unit; all 0 after construction.
  uint16_t irsAlignCounter[2] = {};     // passes of the current alignment
  uint8_t lastAdcFailed[2] = {};        // the side's air-data fail flag on the previous pass
  uint8_t lastAhrsHeadingValid[2] = {};  // the side's AHRS heading-valid flag on the previous pass

  PathRebuildState pathState[2] = {};  // what each unit's path was last built from

  // Lateral steering, its navigation-source output and the state reload
  // (fms/LateralSteering.h, fms/NavSourceOutput.cpp, fms/FmsStateReload.cpp); unit 0 or 1.
  void ComputeLateralSteering(int unit);
  void ComputeSteeringCommand(int unit);
  void WriteNavSourceOutput(int unit, const FMCPathChunk* chunk);
  SteeringInputs GatherSteeringInputs(int unit) const;
  const FMCPathChunk* SteeredChunk(int unit) const;
  // A loaded situation's chunk reset, carried out by the pass before any step uses the chunks.
  void ApplyStateReload();
  void EnrolStateReload();
  void WithdrawStateReload();
  uint16_t predictionCycle[2] = {};         // calls of the waypoint predictions modulo 8; bit 0 paces the steering
  std::atomic<uint8_t> stateReloadPending{0};  // set by the situation-load callback (low thread)

  uint8_t legSequenced[2] = {};
  uint8_t steeringEnabled[2] = {};
  double steeringGain = 0.0;
  uint8_t legChangePending[2] = {};
  uint8_t steeringOwnVertical[2] = {};
  uint32_t fmsPassCount = 0;
  uint32_t fmsPrevPassCount = 0;
  uint32_t fmsChangedBits = 0;
  Random15* random_ = &ModuleRandom();
  bool waitsForCduRenderer_ = false;

 private:
  void RunUnit(FMCUnitType& unit);
  std::atomic<uint8_t> cduTakesKey[2] = {};
};
