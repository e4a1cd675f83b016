// The bridge's outputs on the project's aircraft, run through the scheduler's
// entry so that the pass counter and with it the cadences advance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <simgear/magvar/coremag.hxx>

#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/FdeFormulas.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropagate.h"
#include "framework/Random.h"
#include "tests/fdm/BridgeBed.h"
#include "tests/support/GmtWriteInProgress.h"

namespace {

constexpr double kFeetPerMetre = 3.2808399;
constexpr double kDeg = 0.017453292519943295;

// Unlike the inputs' bed this one places nothing when built, so a test can watch the state before
// the first placement. The date and time are fixed because the magnetic variation and the sun
// depend on them.
struct OutputsBed : BridgeBed {
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&reg);
  StatesSystemData* states = GetStatesSystemData(&reg);
  NavDataSystemData* navdata = GetNavDataSystemData(&reg);
  Random15 random{99};

  OutputsBed() {
    fde->SetRandom(random);
    states->time_GMT = {0, 0, 12, 15, 6, 2026, 0.0, 0};
    states->time_LOCAL = states->time_GMT;
  }
  flightdynamics::FGPropagate* propagate() const { return fde->FlightModel()->GetPropagate(); }
  // Goes through Run and not Update, since outputs computed every so many passes rely on the pass
  // counter moving.
  void Passes(int n) {
    for (int i = 0; i < n; ++i) fde->Run(1);
  }
  // One placement at the host's aircraft, then the model flies.
  void PlaceAt(double latitude_rad, double longitude_rad, double altitude_m, double ground_m, double heading_rad,
               double u_fps) {
    FDESystemPositionType& host = d->position_loopback;
    host = {};
    host.latitude_rad = latitude_rad;
    host.longitude_rad = longitude_rad;
    host.altitude_m = altitude_m;
    host.heading_rad = heading_rad;
    host.u_fps = u_fps;
    // Preset to the target altitude because the reposition trigger compares against the altitude
    // of the last pass.
    d->position.altitude_m = altitude_m;
    d->reportedAGL_m = ground_m;
    // The speeds in knots are made to agree with the body speed: 300 ft/s is about 177.7 kt.
    d->vision_GS = u_fps * 0.592483801;
    d->flightInstrumentData.TAS_kt = u_fps * 0.592483801;
    d->commendReposition = 1;
    Passes(1);
    d->commendReposition = 0;
  }
  void PlaceInFlight(double heading_rad = 1.0) { PlaceAt(0.83, 0.22, 3000.0, 500.0, heading_rad, 300.0); }
};

}  // namespace

// After 600 passes, 4.8 s at 8 ms each, the aircraft has to be resting on its legs: contact on
// each leg, some compression, and an altitude a little above the 500 m field.
TEST(CFDESystemOutputs, AParkedAircraftStandsOnItsGearWithItsAirspeedsNearZero) {
  OutputsBed bed;
  bed.PlaceAt(0.83, 0.22, 503.0, 500.0, 1.0, 0.0);
  bed.Passes(600);
  const FDESystemData& d = *bed.d;
  EXPECT_EQ(+bed.d->commendReposition, 0) << "standing on the ground triggers no placement";
  EXPECT_NEAR(+d.position.latitude_rad, 0.83, 1e-6);
  EXPECT_NEAR(+d.position.heading_rad, 1.0, 1e-3);
  EXPECT_GT(+d.position.altitude_m, 500.0);
  EXPECT_LT(+d.position.altitude_m, 506.0);
  EXPECT_EQ(+d.gearContactC, 1);
  EXPECT_EQ(+d.gearContactL, 1);
  EXPECT_EQ(+d.gearContactR, 1);
  EXPECT_GT(+bed.fc->out.GearCompressionL, 0.0f);
  EXPECT_LE(+bed.fc->out.GearContactL, 1.0f);
  EXPECT_GT(+bed.fc->out.GearContactL, 0.0f);
  EXPECT_TRUE(bed.fde->FlightModel()->GetGroundReactions()->GetGearUnit(1)->GetWOW());
  EXPECT_EQ(+d.airborneTime_s, 0.0);
  EXPECT_LT(+d.flightInstrumentData.IAS_kt, 1.0);
  EXPECT_LT(+d.flightInstrumentData.TAS_kt, 0.001);
  EXPECT_LT(std::fabs(d.GS), 0.5);
  EXPECT_EQ(+d.flightInstrumentData.WDA_rad, 0.0) << "no drift angle at 60 kt or below";
  // Standard day at 500 m: 11.75 degrees C.
  EXPECT_NEAR(+d.environmentalData.OAT_C, 11.75, 0.5);
  EXPECT_GT(+d.aircraftWeight_lbs, 25000.0);
  EXPECT_LT(+d.aircraftWeight_lbs, 70000.0);
  // About one g in ft/s2, negative as the vertical axis points down.
  EXPECT_NEAR(+d.pilot_acceleration_Z, -32.17, 1.0);
  // The advance ratio divides by propeller speed, so for a standing propeller a fixed large value
  // is expected instead of infinity.
  EXPECT_EQ(+d.prop_J[0], 1000.0) << "propellers standing";
  EXPECT_GE(+d.engine_Params[0].ITT_C, 0.0);
}

// The parked default start's standard day is not the host's: the first outside
// temperature handed out is the one the host's packet gave the atmosphere.
TEST(CFDESystemOutputs, TheOutsideTemperatureWaitsForTheHostsAtmosphere) {
  OutputsBed bed;
  // The bed starts with a reposition pending, which is the state before the host has sent its
  // position.
  ASSERT_EQ(+bed.d->commendReposition, 2);
  bed.Passes(10);
  EXPECT_EQ(+bed.d->environmentalData.OAT_C, 0.0) << "no host packet yet";

  bed.d->environmentalData.hostOAT_C = 25.0;
  bed.PlaceAt(0.83, 0.22, 503.0, 500.0, 1.0, 0.0);
  double first_C = bed.d->environmentalData.OAT_C;
  // The temperature may take a few passes to appear, and 0 means not handed out yet. Stopping at
  // the first other value catches a standard-day figure, near 11.7 degrees C here, that slips out
  // before the host's 25.
  for (int i = 0; i < 10 && first_C == 0.0; ++i) {
    bed.Passes(1);
    first_C = bed.d->environmentalData.OAT_C;
  }
  EXPECT_NEAR(first_C, 25.0, 0.1);
}

TEST(CFDESystemOutputs, TheSettleScalesThePilotsForeAndAftAndSidewaysAccelerationsOnly) {
  OutputsBed bed;
  bed.PlaceInFlight();
  const FDESystemData& d = *bed.d;
  // Right after the placement the settle factor is 0, which blanks the two scaled axes.
  EXPECT_EQ(+d.pilot_acceleration_X, 0.0);
  EXPECT_EQ(+d.pilot_acceleration_Y, 0.0);
  bed.Passes(1);
  EXPECT_NEAR(+d.pilot_acceleration_Z, bed.fde->FlightModel()->GetAuxiliary()->GetPilotAccel(3), 1e-12);
  EXPECT_LT(+d.pilot_acceleration_Z, -10.0) << "never scaled";
  bed.Passes(99);
  // The settle counter falls by one per pass from 255, so after 1 + 99 passes it is 155 and the
  // factor is 100 / 255, about 0.39.
  const double f = (255.0 - d.settleCounter) / 255.0;
  EXPECT_NEAR(f, 100.0 / 255.0, 1e-12);
  // The fore and aft value is the body acceleration, whereas the other two axes come from the
  // accelerations at the pilot's position.
  EXPECT_DOUBLE_EQ(+d.pilot_acceleration_X, bed.propagate()->GetUVWdot(1) * f);
  EXPECT_DOUBLE_EQ(+d.pilot_acceleration_Y, bed.fde->FlightModel()->GetAuxiliary()->GetPilotAccel(2) * f);
  EXPECT_DOUBLE_EQ(+d.pilot_acceleration_Z, bed.fde->FlightModel()->GetAuxiliary()->GetPilotAccel(3));
}

TEST(CFDESystemOutputs, FlyingTheStateAirborneTimeDriftAndWindComponents) {
  OutputsBed bed;
  bed.d->environmentalData.windDirection_dgr = 60.0;
  bed.d->environmentalData.windSpeed_kt = 20.0;
  bed.PlaceInFlight(60.0 * kDeg);  // heading into the wind
  bed.Passes(299);                 // passes 1..299 after the placement's pass 0
  const FDESystemData& d = *bed.d;
  EXPECT_EQ(+d.gearContactL, 0);
  // Pass 0 placed the model with its vanishing step; 125 and 250 add 1 s each.
  EXPECT_NEAR(+d.airborneTime_s, 2.0, 1e-5);
  EXPECT_GT(+d.flightInstrumentData.TAS_kt, 150.0);
  EXPECT_NEAR(+d.position.altitude_m, 3000.0, 30.0);
  const flightdynamics::FGAuxiliary* aux = bed.fde->FlightModel()->GetAuxiliary();
  // The drift angle is held at 0 up to 60 kt, so this makes sure the next check exercises the real
  // computation.
  EXPECT_GT(+d.flightInstrumentData.IAS_kt, 60.0);
  EXPECT_DOUBLE_EQ(+d.flightInstrumentData.WDA_rad,
                   BinaryAngleDifference_rad(aux->GetGroundTrack(), d.position.heading_rad));
  EXPECT_NEAR(+d.flightInstrumentData.track_rad, aux->GetGroundTrack(), 1e-12);
  // The last 32nd pass was pass 288.
  EXPECT_NEAR(+d.environmentalData.headwind_kt, 20.0, 1.0);
  EXPECT_NEAR(+d.environmentalData.crosswind_kt, 0.0, 1.0);
  EXPECT_NEAR(+d.position.vNorth_fps, bed.propagate()->GetVel(1), 1e-12);
  EXPECT_LE(std::fabs(d.flightPathAngle_rad), 6.29);
  EXPECT_GT(+d.engine_Params[0].torque_pct, -1e-12);
  double mag = d.position.heading_rad - d.flightInstrumentData.magVar_rad;
  // Brings the magnetic heading back into 0..2 pi: a true heading of 0.01 with a variation of 0.06
  // gives -0.05 and becomes about 6.233.
  if (mag < 0) mag += 2 * std::numbers::pi;
  EXPECT_NEAR(+d.flightInstrumentData.magHeading_rad, mag, 1e-12);
}

TEST(CFDESystemOutputs, ATrueAirspeedFlownDueNorthAlongThePrimeMeridianIsKept) {
  OutputsBed bed;
  bed.PlaceAt(0.8, 0.0, 3000.0, 500.0, 0.0, 300.0);
  bed.Passes(300);
  EXPECT_GT(+bed.d->flightInstrumentData.TAS_kt, 150.0);
  // Confirms the setup: flying north at longitude 0 leaves this earth-fixed component near zero,
  // which must not be taken for a standing aircraft.
  EXPECT_LT(std::fabs(bed.propagate()->GetLocationDot(2)), 0.1) << "the rate's second component is about 0 here";
}

TEST(CFDESystemOutputs, TheMagneticVariationIsSimGearsAndIsRecomputedOnlyOnItsKeys) {
  OutputsBed bed;
  bed.PlaceInFlight();
  bed.Passes(300);  // settled
  const FDESystemData& d = *bed.d;
  const FDESystemPositionType p = d.position;
  double field[6];
  // SimGear wants radians, kilometres and a Julian day, hence the division by 1000; it also fills
  // the six field components, which are not used here.
  const double direct = calc_magvar(p.latitude_rad, p.longitude_rad, p.altitude_m / 1000.0,
                                    static_cast<long>(yymmdd_to_julian_days(26, 6, 15)), field);
  EXPECT_NEAR(+d.flightInstrumentData.magVar_rad, direct, 1e-3) << "within the last quarter degree of flight";
  EXPECT_NE(+d.flightInstrumentData.magVar_rad, 0.0);

  // A database of another year changes no key: the variation stands.
  const double before = d.flightInstrumentData.magVar_rad;
  bed.navdata->NavDB_version = 1006;
  bed.Passes(1);
  EXPECT_EQ(+d.flightInstrumentData.magVar_rad, before);

  // 31 January to 1 February moves the key (942 to 54 in month and day) and
  // recomputes even standing still, now in the database's year 2010.
  bed.d->holdPositionAndOrientation = 1;
  bed.d->position_loopback = d.position;
  bed.states->time_GMT.month = 1;
  bed.states->time_GMT.day_of_the_month = 31;
  bed.Passes(1);
  // The key is year + 12 x month + 30 x day. 31 January gives 12 + 930 = 942 and 1 February gives
  // 24 + 30 = 54, so the year is subtracted here.
  EXPECT_EQ(CFDESystem::MagVarDateKey(*bed.states) - 2026, 942);
  const double january = d.flightInstrumentData.magVar_rad;
  EXPECT_NEAR(january,
              CFDESystem::ComputeMagVar(d.position.latitude_rad, d.position.longitude_rad, d.position.altitude_m,
                                        *bed.states, 1006),
              1e-12);
  bed.states->time_GMT.month = 2;
  bed.states->time_GMT.day_of_the_month = 1;
  bed.Passes(1);
  EXPECT_EQ(CFDESystem::MagVarDateKey(*bed.states) - 2026, 54);
  EXPECT_NE(+d.flightInstrumentData.magVar_rad, january);
  EXPECT_NEAR(+d.flightInstrumentData.magVar_rad,
              calc_magvar(d.position.latitude_rad, d.position.longitude_rad, d.position.altitude_m / 1000.0,
                          static_cast<long>(yymmdd_to_julian_days(10, 2, 1)), field),
              1e-12);
}

TEST(CFDESystemOutputs, TheVariationsDateIsTakenWholeWhileAWriteOfItIsUnderWay) {
  OutputsBed bed;
  WriteGmtTime(*bed.states, LastSecondOf2026());
  int32_t key = 0;
  ReadDuringGmtWrite(*bed.states, FirstSecondOf2027(), offsetof(StatesTimeType, month),
                     [&] { key = CFDESystem::MagVarDateKey(*bed.states); });
  // A whole read gives 3100 for 31 December 2026 or 2069 for 1 January 2027. A torn one with only
  // the new day would give 2026 + 144 + 30 = 2200.
  EXPECT_TRUE(key == 2026 + 12 * 12 + 30 * 31 || key == 2027 + 12 * 1 + 30 * 1) << key << ": 2026-12-01";
}

TEST(CFDESystemOutputs, TheSunIsRecomputedEvery129PassesAndAtOnceAfterATurn) {
  OutputsBed bed;
  bed.states->time_LOCAL = {0, 0, 15, 15, 6, 2026, 0.0, 0};
  bed.PlaceInFlight(1.0);
  bed.d->holdPositionAndOrientation = 1;  // the heading follows the host record
  bed.Passes(200);
  const FDESystemData& d = *bed.d;
  const double zenith = d.solar_zenith_angle_rad;
  const double azimuth = d.solar_azimuth_angle_rad;
  // The tiny amount added before the remainder keeps an angle that rounds to just under a multiple
  // of 5 from leaving almost 5 instead of 0.
  EXPECT_NEAR(std::fmod(zenith / kDeg + 1e-9, 5.0), 0.0, 1e-6) << "whole 5-degree steps";
  EXPECT_GT(azimuth, std::numbers::pi) << "afternoon: west";

  // Two hours later the sun has moved, but a 4-degree turn does not bring it round...
  bed.states->time_LOCAL.hours = 18;
  int passes_left = 0;
  // 130 passes are enough to meet the 129-pass cadence once. The count stays 0 if the azimuth
  // changes in the first pass or not at all, and the check below rejects both.
  for (int i = 0; i < 130; ++i) {
    bed.Passes(1);
    if (d.solar_azimuth_angle_rad != azimuth) {
      passes_left = i;
      break;
    }
  }
  EXPECT_GT(passes_left, 0) << "recomputed on its own cadence";
  // ...and a 6-degree turn does at once.
  const double later_azimuth = d.solar_azimuth_angle_rad;
  // The hour moves on first, so a recomputation would show in the azimuth; the 4-degree turn must
  // leave it alone.
  bed.states->time_LOCAL.hours = 19;
  bed.d->position_loopback.heading_rad = 1.0 + 4.0 * kDeg;
  bed.Passes(1);
  EXPECT_EQ(+d.solar_azimuth_angle_rad, later_azimuth);
  // The turn is measured from the heading at the last computation, 1.0 rad, and not from the
  // previous pass, where the step is only 2 degrees.
  bed.d->position_loopback.heading_rad = 1.0 + 6.0 * kDeg;
  bed.Passes(1);
  EXPECT_NE(+d.solar_azimuth_angle_rad, later_azimuth);
}
