#pragma once
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "blocks/ElectricalSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduKeys.h"
#include "fms/navdata/CNavDataSystem.h"
#include "tests/systems/SystemTestBed.h"

// A screen row as text.
inline std::string CduRow(const FMCInterfaceType& s, int row) {
  return std::string(s.screen_text[row], FMCInterfaceType::kColumns);
}

// An en-route plan entry: a TF leg to the waypoint of that ident.
inline tFMS_waypoint EnRouteTestEntry(const char* ident, int32_t id) {
  tFMS_waypoint w{};
  w.entry_kind = 4;
  w.id = id;
  std::snprintf(w.leg_code, sizeof w.leg_code, "TF");
  std::snprintf(w.fix.ident, sizeof w.fix.ident, "%s", ident);
  w.fix.kind = 1;
  return w;
}

// The FMS with its CDU state opened to tests.
class CduUnderTest : public CFMSSystem {
 public:
  using CFMSSystem::CFMSSystem;
  using CFMSSystem::annunciatorPassCount;
  using CFMSSystem::cduState;
  using CFMSSystem::scKeys;
  using CFMSSystem::WriteFmsLog;
  using CFMSSystem::cduWriteBlink;
  using CFMSSystem::ClearCduScreen;
  using CFMSSystem::ClearFmsMessage;
  using CFMSSystem::CduPage;
  using CFMSSystem::FindCduPage;
  using CFMSSystem::kCduPageCount;
  using CFMSSystem::PostFmsMessage;
  using CFMSSystem::vnavVerticalAlert;
  using CFMSSystem::WriteCduText;
  // The shared page-building routines.
  using CFMSSystem::cduTextBuffer;
  using CFMSSystem::FindPlanEntryById;
  using CFMSSystem::FormatAltitude;
  using CFMSSystem::FormatCoordinate;
  using CFMSSystem::FormatEta;
  using CFMSSystem::FormatTimeHms;
  using CFMSSystem::WriteLegDistance;
  using CFMSSystem::WriteLegLabel;
  using CFMSSystem::WriteLegPathText;
  using CFMSSystem::WriteManualMark;
  using CFMSSystem::DrawConfigPage;
  using CFMSSystem::DrawInitPage;
  using CFMSSystem::DrawFplPage;
  using CFMSSystem::DrawFplClearancePage;
  using CFMSSystem::DrawFplCompressedPage;
  using CFMSSystem::DrawFplWindPage;
  using CFMSSystem::DrawPposToWptPage;
  using CFMSSystem::DrawWptToDestPage;
  using CFMSSystem::DrawAcceptPage;
  using CFMSSystem::DrawWptInfoPage;
  using CFMSSystem::DrawFplWptDefnPage;
  using CFMSSystem::DrawDefineWptPage;
  // The flight-plan edits and the route pages' keys.
  using CFMSSystem::ClearFlightPlan;
  using CFMSSystem::EditFlightPlanPage;
  using CFMSSystem::HandleAcceptKeys;
  using CFMSSystem::HandleFplKeys;
  using CFMSSystem::HandleFplSummaryKeys;
  using CFMSSystem::InsertPlanEntry;
  using CFMSSystem::MakeDiscontinuityEntry;
  using CFMSSystem::MakeFixLegEntry;
  // The FUEL pages and the fuel and time predictions.
  using CFMSSystem::DrawCurrentPage;
  using CFMSSystem::DrawCduFuelPage;
  using CFMSSystem::DrawFuelEntryPage;
  using CFMSSystem::DrawFuelOnboardPage;
  using CFMSSystem::DrawFuelOptionsPage;
  using CFMSSystem::FormatTimeHm;
  using CFMSSystem::fuelFlowHold;
  using CFMSSystem::HandleFuelEntryKeys;
  using CFMSSystem::HandleFuelKeys;
  using CFMSSystem::HandleFuelOnboardKeys;
  using CFMSSystem::HandleFuelOptionsKeys;
  using CFMSSystem::PredictFuelAt;
  using CFMSSystem::UpdateFuelPredictions;
  using CFMSSystem::UpdateTotalReserves;
  using CFMSSystem::UpdateZeroFuelWeight;
  using CFMSSystem::weightUnitFactor;
  // FPL MENU and FPL WIND.
  using CFMSSystem::CrossFillFlightPlan;
  using CFMSSystem::DrawFplMenuPage;
  using CFMSSystem::HandleFplMenuKeys;
  using CFMSSystem::HandleFplWindKeys;
  using CFMSSystem::InvertFlightPlan;
  // The VNAV pages and MESSAGE.
  using CFMSSystem::ComputeVerticalToPoint;
  using CFMSSystem::DrawMessagePage;
  using CFMSSystem::DrawVerticalToPage;
  using CFMSSystem::DrawVnavMenuPage;
  using CFMSSystem::DrawVnavPathPage;
  using CFMSSystem::DrawVwptSelPage;
  using CFMSSystem::HandleMessageKeys;
  using CFMSSystem::HandleVerticalToKeys;
  using CFMSSystem::HandleVnavMenuKeys;
  using CFMSSystem::HandleVnavPathKeys;
  using CFMSSystem::HandleVwptSelKeys;
  using CFMSSystem::IsPointInApproach;
  using CFMSSystem::vnavEngageRequest;
  using CFMSSystem::vnavHoldAtFix;
  using CFMSSystem::vnavMessage;
  using CFMSSystem::vnavPageMessage;
  using CFMSSystem::vnavPointPassed;
  // NAV and NAV LEG pages and their per-leg writers.
  using CFMSSystem::approachHeadingSelect;
  using CFMSSystem::DrawNavLegPage;
  using CFMSSystem::DrawNavPage;
  using CFMSSystem::HandleNavKeys;
  using CFMSSystem::HandleNavLegKeys;
  using CFMSSystem::WriteLegCourse;
  using CFMSSystem::WriteLegRemainingTime;
  using CFMSSystem::WritePlanEntryIdent;
  using CFMSSystem::WriteVnavAltitude;
  using CFMSSystem::WriteVnavAngle;
  // LIST, AIRWAYS, direct-to, HOLD FIX and PVOR.
  using CFMSSystem::DrawAirwaysPage;
  using CFMSSystem::DrawListPage;
  using CFMSSystem::HandleAirwaysKeys;
  using CFMSSystem::HandleListKeys;
  using CFMSSystem::DrawDirectToPage;
  using CFMSSystem::DrawHoldFixPage;
  using CFMSSystem::DrawPvorPage;
  // DATA, TUNE, PLT WPTS and MODIFY.
  using CFMSSystem::diff_source_label;
  using CFMSSystem::kDatalinkTitle;
  using CFMSSystem::DrawDataPage;
  using CFMSSystem::DrawDataPilotPage;
  using CFMSSystem::DrawModifyWptPage;
  using CFMSSystem::DrawPilotWptsPage;
  using CFMSSystem::DrawPositionDifference;
  using CFMSSystem::DrawTunePage;
  using CFMSSystem::FormatTuneLine;
  using CFMSSystem::FormatTuneValue;
  using CFMSSystem::ParseTuneEntry;
  using CFMSSystem::StoreTuneValue;
  using CFMSSystem::SwapTuneActiveStandby;
  using CFMSSystem::HandleDataKeys;
  using CFMSSystem::HandleModifyWptKeys;
  using CFMSSystem::HandlePilotWptsKeys;
  // The pilot route pages.
  using CFMSSystem::DrawPilotRoutePage;
  using CFMSSystem::DrawRouteListPage;
  using CFMSSystem::HandlePilotRouteKeys;
  using CFMSSystem::HandleRouteListKeys;
  // DEPARTURE and ARRIVAL and the procedure insertion.
  using CFMSSystem::DrawArrivalPage;
  using CFMSSystem::DrawDeparturePage;
  using CFMSSystem::HandleArrivalKeys;
  using CFMSSystem::HandleDepartureKeys;
  using CFMSSystem::InsertChosenProcedure;
  using CFMSSystem::InsertProcedureLegs;
  // TCAS FILTER, XFILL and DISPLAY.
  using CFMSSystem::DrawDisplayPage;
  using CFMSSystem::DrawTcasFilterPage;
  using CFMSSystem::DrawXfillPage;
  using CFMSSystem::HandleDisplayKeys;
  using CFMSSystem::HandleTcasFilterKeys;
  using CFMSSystem::HandleXfillKeys;
  // APPR PLAN and LANDING.
  using CFMSSystem::DrawApprPlanPage;
  using CFMSSystem::DrawLandingPage;
  using CFMSSystem::HandleApprPlanKeys;
  using CFMSSystem::HandleLandingKeys;
  // CABIN DISP and SERVICES.
  using CFMSSystem::cabin_playing_entry;
  using CFMSSystem::DrawCabinDispPage;
  using CFMSSystem::DrawServicesPage;
  using CFMSSystem::HandleCabinDispKeys;
  using CFMSSystem::HandleServicesKeys;
  using CFMSSystem::ShortAnnouncementName;
  // HOLDING, HOLD FIX, MANEUVER, direct-to and PVOR.
  using CFMSSystem::DrawHoldingPage;
  using CFMSSystem::HandleDirectToKeys;
  using CFMSSystem::HandlePvorKeys;
  using CFMSSystem::DrawManeuverPage;
  using CFMSSystem::FindNextHoldEntry;
  using CFMSSystem::HandleHoldFixKeys;
  using CFMSSystem::HandleHoldingKeys;
  using CFMSSystem::HandleManeuverKeys;
  using CFMSSystem::InsertHoldLeadIn;
  using CFMSSystem::MakeHoldPlanEntry;
  using CFMSSystem::pathState;

 protected:
  // The pages are tested on navigation values the tests set themselves
  // (phase, path, messages); the navigation step has tests of its own.
  void UpdateNavigation(FMCUnitType&) override {}
};

// Both units with powered breakers and a ready navigation database, run by
// whole FMS passes. The automatic switch-on at start is spent, so the tests
// switch the units on themselves.
class CduTestBed : public SystemTestBed<CduUnderTest> {
 protected:
  CduTestBed() {
    nav_ = std::make_unique<CNavDataSystem>(&registry_);
    nav_->block()->NavDB_ready = 1;
    system_->block()->start_activator = CFMSSystem::kPowerUpDone;
    SetBreaker(0, true);
    SetBreaker(1, true);
  }
  ~CduTestBed() override {
    system_.reset();
    nav_.reset();
  }

  FMCUnitType& Unit(int n = 0) { return system_->block()->FMC[n]; }
  FMCEventStateType& Events(int n = 0) { return Unit(n).eventState; }
  CduUnitState& Cdu(int n = 0) { return system_->cduState[n]; }
  electricsCBType& Breaker(int n) { return GetElectricalSystemData(&registry_)->CBs.Avionics[n == 0 ? 3 : 4][9]; }
  void SetBreaker(int n, bool powered) { Breaker(n).powered = powered ? 1 : 0; }

  // What a click handler does: one byte from the host's thread.
  void Write(uint8_t code, int n = 0) {
    std::atomic_ref<uint8_t>(Events(n).key_press_input).store(code);
  }
  uint8_t KeyInput(int n = 0) { return std::atomic_ref<uint8_t>(Events(n).key_press_input).load(); }

  // A key press as a pilot makes it: waits out the hold-off of a page change,
  // writes the code, runs the pass that takes it and the passes until it is
  // released.
  void Tap(uint8_t code, int n = 0) {
    for (int i = 0; i < 20 && (Cdu(n).key_holdoff != 0 || Cdu(n).key_holdoff_page != Events(n).page_id); ++i)
      RunPasses(1);
    Write(code, n);
    RunPasses(1);
    for (int i = 0; i < 10 && KeyInput(n) != 0; ++i) RunPasses(1);
    RunPasses(1);  // the release is seen
  }

  // Switched on, past the self-test (cut short) and on the INIT page.
  void SwitchOnToInit(int n = 0) {
    Tap(cdu_key::kOnOff, n);
    Events(n).selftest_countdown = 0;
    RunPasses(1);
  }
  // Switched on with the initial position accepted: mode keys act.
  void Operate(int n = 0) {
    SwitchOnToInit(n);
    Tap(cdu_key::kL5, n);
  }

  // A screen row as text, and the attributes of its cells.
  static std::string Row(const FMCInterfaceType& s, int row) { return CduRow(s, row); }
  std::string Row(int row, int n = 0) { return CduRow(Unit(n).interfce, row); }
  uint8_t Attr(int column, int row, int n = 0) { return Unit(n).interfce.screen_attr[row][column]; }
  // Whether the screen's line list holds a line with these ends.
  bool HasLine(int x1, int y1, int x2, int y2, int n = 0) {
    const FMCInterfaceType& s = Unit(n).interfce;
    for (int i = 0; i < s.line_count; ++i) {
      const FMCCduLineItem l = s.lines[i];
      if (l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) return true;
    }
    return false;
  }

  std::unique_ptr<CNavDataSystem> nav_;
};
