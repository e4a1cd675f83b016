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
      {9, &CFMSSystem::DrawFplWindPage, nullptr},  // FPL WIND: HandleFplWindKeys
      {10, &CFMSSystem::DrawPposToWptPage, nullptr},  // PPOS TO WPT; no keys
      {11, &CFMSSystem::DrawWptToDestPage, nullptr},  // WPT TO DEST; no keys
      {12, &CFMSSystem::DrawFplWptDefnPage, nullptr},  // WPT DEFN: HandleFplWptDefnKeys
      {13, &CFMSSystem::DrawBlankPage, nullptr},  // FPL MENU: DrawFplMenuPage, HandleFplMenuKeys
      {14, &CFMSSystem::DrawBlankPage, nullptr},  // DEPARTURE: DrawDeparturePage, HandleDepartureKeys
      {15, &CFMSSystem::DrawBlankPage, nullptr},  // ARRIVAL: DrawArrivalPage, HandleArrivalKeys
      {16, &CFMSSystem::DrawBlankPage, nullptr},  // PLT RTE: DrawPilotRoutePage, HandlePilotRouteKeys
      {17, &CFMSSystem::DrawBlankPage, nullptr},  // route LIST: DrawRouteListPage, HandleRouteListKeys
      {18, &CFMSSystem::DrawBlankPage, nullptr},  // NAV: DrawNavPage, HandleNavKeys
      {19, &CFMSSystem::DrawBlankPage, nullptr},  // NAV LEG: DrawNavLegPage, HandleNavLegKeys
      {20, &CFMSSystem::DrawBlankPage, nullptr},  // LIST: DrawListPage, HandleListKeys
      {21, &CFMSSystem::DrawBlankPage, nullptr},  // AIRWAYS: DrawAirwaysPage, HandleAirwaysKeys
      {22, &CFMSSystem::DrawBlankPage, nullptr},  // direct-to: DrawDirectToPage, HandleDirectToKeys
      {23, &CFMSSystem::DrawBlankPage, nullptr},  // HOLD FIX: DrawHoldFixPage, HandleHoldFixKeys
      {24, &CFMSSystem::DrawBlankPage, nullptr},  // HOLDING: DrawHoldingPage, HandleHoldingKeys
      {25, &CFMSSystem::DrawBlankPage, nullptr},  // PVOR: DrawPvorPage, HandlePvorKeys
      {26, &CFMSSystem::DrawBlankPage, nullptr},  // MANEUVER: DrawManeuverPage, HandleManeuverKeys
      {27, &CFMSSystem::DrawBlankPage, nullptr},  // VNAV PATH: DrawVnavPathPage, HandleVnavPathKeys
      {28, &CFMSSystem::DrawBlankPage, nullptr},  // VNAV MENU: DrawVnavMenuPage, HandleVnavMenuKeys
      {29, &CFMSSystem::DrawBlankPage, nullptr},  // VWPT SEL: DrawVwptSelPage, HandleVwptSelKeys
      {30, &CFMSSystem::DrawBlankPage, nullptr},  // MESSAGE: DrawMessagePage, HandleMessageKeys
      {31, &CFMSSystem::DrawDatalinkPage, nullptr},  // datalink: title only, no keys
      {32, &CFMSSystem::DrawBlankPage, nullptr},  // VERTICAL TO: DrawVerticalToPage, HandleVerticalToKeys
      {33, &CFMSSystem::DrawCduFuelPage, &CFMSSystem::HandleFuelKeys},  // FUEL
      {34, &CFMSSystem::DrawFuelOptionsPage, &CFMSSystem::HandleFuelOptionsKeys},  // FUEL OPTIONS
      {35, &CFMSSystem::DrawFuelOnboardPage, &CFMSSystem::HandleFuelOnboardKeys},  // FUEL ONBOARD
      {36, &CFMSSystem::DrawFuelEntryPage, &CFMSSystem::HandleFuelEntryKeys},  // FUEL ENTRY
      {37, &CFMSSystem::DrawPerfPage, &CFMSSystem::HandlePerfKeys},  // PERF
      {38, &CFMSSystem::DrawPerfMenuPage, &CFMSSystem::HandlePerfMenuKeys},  // PERF MENU
      {39, &CFMSSystem::DrawEtpPnrPage, &CFMSSystem::HandleEtpPnrKeys},  // ETP/PNR
      {40, &CFMSSystem::DrawAltnArptsPage, &CFMSSystem::HandleAltnArptsKeys},  // ALTN ARPTS
      {41, &CFMSSystem::DrawEtpPnrTypePage, &CFMSSystem::HandleEtpPnrTypeKeys},  // ETP/PNR TYPE
      {42, &CFMSSystem::DrawBlankPage, nullptr},  // DATA: DrawDataPage, HandleDataKeys
      {43, &CFMSSystem::DrawBlankPage, &CFMSSystem::HandleReturnKey},  // DATA/PLT: DrawDataPilotPage
      {44, &CFMSSystem::DrawBlankPage, nullptr},  // PLT WPTS: DrawPilotWptsPage, HandlePilotWptsKeys
      {45, &CFMSSystem::DrawBlankPage, nullptr},  // MODIFY: DrawModifyWptPage, HandleModifyWptKeys
      {46, &CFMSSystem::DrawBlankPage, nullptr},  // CABIN DISP: DrawCabinDispPage, HandleCabinDispKeys
      {47, &CFMSSystem::DrawBlankPage, nullptr},  // SERVICES: DrawServicesPage, HandleServicesKeys
      {48, &CFMSSystem::DrawBlankPage, nullptr},  // TCAS FILTER: DrawTcasFilterPage, HandleTcasFilterKeys
      {49, &CFMSSystem::DrawBlankPage, nullptr},  // XFILL: DrawXfillPage, HandleXfillKeys
      {50, &CFMSSystem::DrawBlankPage, nullptr},  // APPR PLAN: DrawApprPlanPage, HandleApprPlanKeys
      {51, &CFMSSystem::DrawBlankPage, nullptr},  // LANDING: DrawLandingPage, HandleLandingKeys
      {52, &CFMSSystem::DrawBlankPage, nullptr},  // TUNE: DrawTunePage, HandleTuneKeys
      {53, &CFMSSystem::DrawBlankPage, nullptr},  // DISPLAY: DrawDisplayPage, HandleDisplayKeys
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
