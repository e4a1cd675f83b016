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
      {33, &CFMSSystem::DrawBlankPage, nullptr},  // FUEL: DrawCduFuelPage, HandleFuelKeys
      {34, &CFMSSystem::DrawBlankPage, nullptr},  // FUEL OPTIONS: DrawFuelOptionsPage, HandleFuelOptionsKeys
      {35, &CFMSSystem::DrawBlankPage, nullptr},  // FUEL ONBOARD: DrawFuelOnboardPage, HandleFuelOnboardKeys
      {36, &CFMSSystem::DrawBlankPage, nullptr},  // FUEL ENTRY: DrawFuelEntryPage, HandleFuelEntryKeys
      {37, &CFMSSystem::DrawBlankPage, nullptr},  // PERF: DrawPerfPage, HandlePerfKeys
      {38, &CFMSSystem::DrawBlankPage, nullptr},  // PERF MENU: DrawPerfMenuPage, HandlePerfMenuKeys
      {39, &CFMSSystem::DrawBlankPage, nullptr},  // ETP/PNR: DrawEtpPnrPage, HandleEtpPnrKeys
      {40, &CFMSSystem::DrawBlankPage, nullptr},  // ALTN ARPTS: DrawAltnArptsPage, HandleAltnArptsKeys
      {41, &CFMSSystem::DrawBlankPage, nullptr},  // ETP/PNR TYPE: DrawEtpPnrTypePage, HandleEtpPnrTypeKeys
      {42, &CFMSSystem::DrawBlankPage, nullptr},  // DATA: DrawDataPage, HandleDataKeys
      {43, &CFMSSystem::DrawBlankPage, &CFMSSystem::HandleReturnKey},  // DATA/PLT: DrawDataPilotPage
      {44, &CFMSSystem::DrawBlankPage, nullptr},  // PLT WPTS: DrawPilotWptsPage, HandlePilotWptsKeys
      {45, &CFMSSystem::DrawBlankPage, nullptr},  // MODIFY: DrawModifyWptPage, HandleModifyWptKeys
      {46, &CFMSSystem::DrawCabinDispPage, &CFMSSystem::HandleCabinDispKeys},  // CABIN DISP
      {47, &CFMSSystem::DrawServicesPage, &CFMSSystem::HandleServicesKeys},  // SERVICES
      {48, &CFMSSystem::DrawTcasFilterPage, &CFMSSystem::HandleTcasFilterKeys},  // TCAS FILTER
      {49, &CFMSSystem::DrawXfillPage, &CFMSSystem::HandleXfillKeys},  // XFILL
      {50, &CFMSSystem::DrawApprPlanPage, &CFMSSystem::HandleApprPlanKeys},  // APPR PLAN
      {51, &CFMSSystem::DrawLandingPage, &CFMSSystem::HandleLandingKeys},  // LANDING
      {52, &CFMSSystem::DrawBlankPage, nullptr},  // TUNE: DrawTunePage, HandleTuneKeys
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
