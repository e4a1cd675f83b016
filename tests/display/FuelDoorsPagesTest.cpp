#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/EnginePages.h"
#include "platform/graphics/CallRecorder.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

class FuelDoorsPagesTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    fuel_->systems[0].FuelQuantity_Kgs = 2310.4;
    fuel_->systems[1].FuelQuantity_Kgs = 2287.9;
    fuel_->systems[0].FuelTankTemperature = 12;
    fuel_->systems[1].FuelTankTemperature = -30;  // never shown
  }
  void SetTransferInKilograms() {
    efis_->FUEL_KG_UNITS = 1;
    fuel_->fuelTransferSwitch = 2;
    fuel_->systems[0].AuxFuelPumpButtonCopy = 1;
    fuel_->systems[0].AuxFuelPumpOperating = 1;
    fuel_->systems[0].transferActive = 1;
  }
  void OpenAllDoors() {
    CabinDataInputsType& in = cabin_->inputs;
    in.DoorFWDPAX_open = in.DoorAFTPAX_open = in.DoorFWDBAGGAGE_open = 1;
    in.DoorAFTBAGGAGE_open = in.DoorEMERGEXIT_open = in.DoorSERVICE_open = 1;
  }
  void RecordRedraw(uint8_t page) {
    surface_.graphics->AttachRecorder(&recorder_);
    PowerAll(page, 6, 6);
    Table() = {};
    EXPECT_TRUE(RenderEd(surface_.memory_dc, surface_.graphics, &surface_, 0));
    surface_.graphics->AttachRecorder(nullptr);
  }
  bool Shows(const std::string& text) const {
    for (const gdi::CallRecord& r : recorder_.records)
      if (r.has_text && r.text.text == text) return true;
    return false;
  }
  int TextsIn(uint32_t colour) const {
    int count = 0;
    for (const gdi::CallRecord& r : recorder_.records)
      count += r.has_text && r.brush_colour == drawing_.ScaleColour(colour);
    return count;
  }
  // The rotation of a filled shape counted from the last (the second dial's
  // needle).
  double LastShapeRotation(int from_end = 0) const {
    const auto shapes = recorder_.Of("FillPolygon");
    const gdi::CallRecord* r = shapes[shapes.size() - 1 - from_end];
    double angle = std::atan2(r->world[1], r->world[0]) * 180 / M_PI;
    return angle < 0 ? angle + 360 : angle;
  }

  gdi::CallRecorder recorder_;
};

TEST_F(FuelDoorsPagesTest, TheFuelPageInKilogramsIsItsGoldenPicture) {
  SetTransferInKilograms();
  PowerAll(2, 6, 6);
  EXPECT_TRUE(MatchesGolden("fuel_page_transfer", DrawThrough(RenderEd)));
  EXPECT_EQ(uint32_t{Table().ED_interval[2]}, 1u);
}

TEST_F(FuelDoorsPagesTest, AnImbalanceInPoundsIsItsGoldenPicture) {
  fuel_->systems[0].FuelQuantity_Kgs = 3000;
  fuel_->systems[1].FuelQuantity_Kgs = 1800;
  fuel_->fuel_disbalance = 1;
  fuel_->fuelTransferSwitch = 3;  // neither OFF nor an arrow
  PowerAll(2, 6, 6);
  EXPECT_TRUE(MatchesGolden("fuel_page_imbalance_lbs", DrawThrough(RenderEd)));
}

TEST_F(FuelDoorsPagesTest, TheTotalIsRoundedToFivesInKilogramsAndConvertedForPounds) {
  fuel_->systems[0].FuelQuantity_Kgs = 1234;
  fuel_->systems[1].FuelQuantity_Kgs = 1236;
  efis_->FUEL_KG_UNITS = 1;
  RecordRedraw(2);
  EXPECT_TRUE(Shows("2470"));
  EXPECT_TRUE(Shows("+12")) << "tank 1's temperature";
  EXPECT_FALSE(Shows("-30"));
  recorder_.records.clear();
  efis_->FUEL_KG_UNITS = 0;
  RecordRedraw(2);
  EXPECT_TRUE(Shows("5445")) << "2470 kg / 0.45359237";
}

TEST_F(FuelDoorsPagesTest, TheNeedleTurnsFortyFiveDegreesPerThousandDisplayUnits) {
  fuel_->systems[0].FuelQuantity_Kgs = 3000;
  fuel_->systems[1].FuelQuantity_Kgs = 0;
  fuel_->fuelTransferSwitch = 3;
  efis_->FUEL_KG_UNITS = 1;
  RecordRedraw(2);
  EXPECT_NEAR(LastShapeRotation(1), 337.5, 1e-3) << "on the label 3";
  EXPECT_NEAR(LastShapeRotation(0), 202.5, 1e-3) << "empty";
  EXPECT_EQ(recorder_.Of("FillPolygon").size(), 2u) << "no transfer arrow for switch value 3";
}

TEST_F(FuelDoorsPagesTest, OneOpenDoorAmongClosedOnesIsItsGoldenPicture) {
  cabin_->inputs.DoorFWDPAX_open = 1;
  PowerAll(3, 6, 6);
  EXPECT_TRUE(MatchesGolden("doors_page_one_open", DrawThrough(RenderEd)));
  EXPECT_EQ(uint32_t{Table().ED_interval[2]}, 8u);
}

TEST_F(FuelDoorsPagesTest, NoTwoTextsOverlapOnTheFuelOrTheDoorsPage) {
  SetTransferInKilograms();
  PowerAll(2, 6, 6);
  std::vector<std::string> overlaps = OverlappingTexts("FUEL", TextsOf([&] { DrawThrough(RenderEd); }));
  OpenAllDoors();
  PowerAll(3, 6, 6);
  Table() = {};
  for (const std::string& pair : OverlappingTexts("DOORS", TextsOf([&] { DrawThrough(RenderEd); })))
    overlaps.push_back(pair);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(FuelDoorsPagesTest, AllDoorsOpenShowSixRedSymbolsAndSevenTexts) {
  OpenAllDoors();
  PowerAll(3, 6, 6);
  EXPECT_TRUE(MatchesGolden("doors_page_all_open", DrawThrough(RenderEd)));
  RecordRedraw(3);
  EXPECT_EQ(TextsIn(0xFD334E), 7);
  int red_fills = 0;
  for (const gdi::CallRecord* r : recorder_.Of("FillRectangle"))
    red_fills += r->brush_colour == drawing_.ScaleColour(0xFD334E);
  EXPECT_EQ(red_fills, 6);
}

}  // namespace
