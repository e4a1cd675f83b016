#pragma once
#include <cstdio>
#include <string>

#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "tests/fms/cdu/CduTestBed.h"

// Unit 0 switched on with its position accepted and on the FUEL page. The
// tests set the unit record, the prediction state and the blocks the page
// reads, then draw or hand a key to a page directly, as the pass would.
class CduFuelTestBed : public CduTestBed {
 protected:
  static constexpr uint16_t kPageFuel = 33;
  static constexpr int64_t kNoon = 1765886400;  // 2025-12-16 12:00 UTC, seconds since 1970

  CduFuelTestBed() {
    Operate();
    Tap(cdu_key::kFuel);
    Unit().sensorData.gmtSeconds = kNoon + 62135596800;
  }

  FMC_fuel_type& Fuel() { return Unit().fuel; }
  FDESystemData& Fde() { return *GetFDESystemData(&registry_); }
  airdataDataADCType& Adc(int n = 0) { return GetAirdataSystemData(&registry_)->ADC[n]; }
  void SetOnGround(bool on) { GetPSEUSystemData(&registry_)->outputs.WOW = on ? 1 : 0; }
  void UseKilograms() { system_->weightUnitFactor = CFMSSystem::kPoundsPerKilogram; }

  // A drawing of the page as it is shown, or (Show) its drawing on entry to
  // that sub-page from another page.
  void Redraw() { system_->DrawCurrentPage(Unit()); }
  void Show(uint16_t page, uint16_t sub_page = 1) {
    Events().page_id = page;
    Events().sub_page = sub_page;
    Cdu().last_drawn_page = 255;
    system_->DrawCurrentPage(Unit());
  }
  void ShowFuel(uint16_t sub_page) { Show(kPageFuel, sub_page); }

  // Fuel on board entered and confirmed.
  void Confirm(double fuel_lbs) {
    Fuel().fuel_onboard_lbs = fuel_lbs;
    Fuel().initial_fuel = fuel_lbs;
    Fuel().fuel_onboard_confirmed = 1;
  }

  // The editor's result of one pass, handed to the shown page's handler.
  void Complete(int field_id, double value, const char* text = "") {
    Events().entry_status = cdu_entry::kCompleted;
    Unit().coursors.entry_id = static_cast<uint16_t>(field_id);
    Unit().coursors.entry_value = value;
    std::snprintf(Unit().coursors.edit_text, sizeof Unit().coursors.edit_text, "%.21s", text);
    HandleKeys();
    Events().entry_status = cdu_entry::kNothing;
  }
  void Key(uint8_t key) {
    Events().key_edge = key;
    HandleKeys();
    Events().key_edge = 0;
  }
  void HandleKeys() {
    const CduUnderTest::CduPage* page = CduUnderTest::FindCduPage(Events().page_id);
    if (page && page->keys) (system_.get()->*page->keys)(Unit());
  }

  std::string Text(int row, int column, int length) { return Row(row).substr(column, length); }
};
