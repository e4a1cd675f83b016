#include "fms/CFMSSystem.h"

// Every page id with its display builder and key handler. Pages whose own
// builder and handler are not written yet show a blank screen and take no
// page keys; the comment names what belongs in the row.
const CFMSSystem::CduPage* CFMSSystem::FindCduPage(uint16_t page_id) {
  static constexpr CduPage kPages[kCduPageCount] = {
      {1, &CFMSSystem::DrawInitPage, &CFMSSystem::HandleInitKeys},      // INIT
      {2, &CFMSSystem::DrawConfigPage, &CFMSSystem::HandleConfigKeys},  // configuration and self-test
      {3, &CFMSSystem::DrawAcceptPage, &CFMSSystem::HandleAcceptKeys},  // ACCEPT
      {4, &CFMSSystem::DrawWptInfoPage, &CFMSSystem::HandleReturnKey},  // waypoint information
      {5, &CFMSSystem::DrawDefineWptPage, nullptr},  // DEFINE WPT: gives way at once, takes no keys
      {6, &CFMSSystem::DrawFplPage, &CFMSSystem::HandleFplKeys},  // FPL
      {7, &CFMSSystem::DrawFplCompressedPage, nullptr},  // FPL compressed; no keys
      {8, &CFMSSystem::DrawFplClearancePage, nullptr},  // FPL CLR; no keys
      {9, &CFMSSystem::DrawFplWindPage, &CFMSSystem::HandleFplWindKeys},  // FPL WIND
      {10, &CFMSSystem::DrawPposToWptPage, nullptr},  // PPOS TO WPT; no keys
      {11, &CFMSSystem::DrawWptToDestPage, nullptr},  // WPT TO DEST; no keys
      {12, &CFMSSystem::DrawFplWptDefnPage, nullptr},  // WPT DEFN; declares no field, so no keys
      {13, &CFMSSystem::DrawFplMenuPage, &CFMSSystem::HandleFplMenuKeys},  // FPL MENU
      {14, &CFMSSystem::DrawDeparturePage, &CFMSSystem::HandleDepartureKeys},  // DEPARTURE
      {15, &CFMSSystem::DrawArrivalPage, &CFMSSystem::HandleArrivalKeys},  // ARRIVAL
      {16, &CFMSSystem::DrawPilotRoutePage, &CFMSSystem::HandlePilotRouteKeys},  // PLT RTE
      {17, &CFMSSystem::DrawRouteListPage, &CFMSSystem::HandleRouteListKeys},  // route LIST
      {18, &CFMSSystem::DrawNavPage, &CFMSSystem::HandleNavKeys},        // NAV
      {19, &CFMSSystem::DrawNavLegPage, &CFMSSystem::HandleNavLegKeys},  // NAV LEG
      {20, &CFMSSystem::DrawListPage, &CFMSSystem::HandleListKeys},  // LIST
      {21, &CFMSSystem::DrawAirwaysPage, &CFMSSystem::HandleAirwaysKeys},  // AIRWAYS
      {22, &CFMSSystem::DrawDirectToPage, &CFMSSystem::HandleDirectToKeys},  // direct-to
      {23, &CFMSSystem::DrawHoldFixPage, &CFMSSystem::HandleHoldFixKeys},  // HOLD FIX
      {24, &CFMSSystem::DrawHoldingPage, &CFMSSystem::HandleHoldingKeys},  // HOLDING
      {25, &CFMSSystem::DrawPvorPage, &CFMSSystem::HandlePvorKeys},  // PVOR
      {26, &CFMSSystem::DrawManeuverPage, &CFMSSystem::HandleManeuverKeys},  // MANEUVER
      {27, &CFMSSystem::DrawVnavPathPage, &CFMSSystem::HandleVnavPathKeys},  // VNAV PATH
      {28, &CFMSSystem::DrawVnavMenuPage, &CFMSSystem::HandleVnavMenuKeys},  // VNAV MENU
      {29, &CFMSSystem::DrawVwptSelPage, &CFMSSystem::HandleVwptSelKeys},  // VWPT SEL
      {30, &CFMSSystem::DrawMessagePage, &CFMSSystem::HandleMessageKeys},  // MESSAGE
      {31, &CFMSSystem::DrawDatalinkPage, nullptr},  // datalink: title only, no keys
      {32, &CFMSSystem::DrawVerticalToPage, &CFMSSystem::HandleVerticalToKeys},  // VERTICAL TO
      {33, &CFMSSystem::DrawCduFuelPage, &CFMSSystem::HandleFuelKeys},  // FUEL
      {34, &CFMSSystem::DrawFuelOptionsPage, &CFMSSystem::HandleFuelOptionsKeys},  // FUEL OPTIONS
      {35, &CFMSSystem::DrawFuelOnboardPage, &CFMSSystem::HandleFuelOnboardKeys},  // FUEL ONBOARD
      {36, &CFMSSystem::DrawFuelEntryPage, &CFMSSystem::HandleFuelEntryKeys},  // FUEL ENTRY
      {37, &CFMSSystem::DrawPerfPage, &CFMSSystem::HandlePerfKeys},  // PERF
      {38, &CFMSSystem::DrawPerfMenuPage, &CFMSSystem::HandlePerfMenuKeys},  // PERF MENU
      {39, &CFMSSystem::DrawEtpPnrPage, &CFMSSystem::HandleEtpPnrKeys},  // ETP/PNR
      {40, &CFMSSystem::DrawAltnArptsPage, &CFMSSystem::HandleAltnArptsKeys},  // ALTN ARPTS
      {41, &CFMSSystem::DrawEtpPnrTypePage, &CFMSSystem::HandleEtpPnrTypeKeys},  // ETP/PNR TYPE
      {42, &CFMSSystem::DrawDataPage, &CFMSSystem::HandleDataKeys},  // DATA
      {43, &CFMSSystem::DrawDataPilotPage, &CFMSSystem::HandleDataPilotKeys},  // DATA/PLT
      {44, &CFMSSystem::DrawPilotWptsPage, &CFMSSystem::HandlePilotWptsKeys},  // PLT WPTS
      {45, &CFMSSystem::DrawModifyWptPage, &CFMSSystem::HandleModifyWptKeys},  // MODIFY
      {46, &CFMSSystem::DrawCabinDispPage, &CFMSSystem::HandleCabinDispKeys},  // CABIN DISP
      {47, &CFMSSystem::DrawServicesPage, &CFMSSystem::HandleServicesKeys},  // SERVICES
      {48, &CFMSSystem::DrawTcasFilterPage, &CFMSSystem::HandleTcasFilterKeys},  // TCAS FILTER
      {49, &CFMSSystem::DrawXfillPage, &CFMSSystem::HandleXfillKeys},  // XFILL
      {50, &CFMSSystem::DrawApprPlanPage, &CFMSSystem::HandleApprPlanKeys},  // APPR PLAN
      {51, &CFMSSystem::DrawLandingPage, &CFMSSystem::HandleLandingKeys},  // LANDING
      {52, &CFMSSystem::DrawTunePage, &CFMSSystem::HandleTuneKeys},  // TUNE
      {53, &CFMSSystem::DrawDisplayPage, &CFMSSystem::HandleDisplayKeys},  // DISPLAY
  };
  static_assert([] {
    for (uint16_t i = 0; i < kCduPageCount; ++i) {
      if (kPages[i].id != i + 1) return false;
    }
    return true;
  }());
  if (page_id < 1 || page_id > kCduPageCount) return nullptr;
  return &kPages[page_id - 1];
}
