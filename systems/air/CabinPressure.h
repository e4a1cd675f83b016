#pragma once
#include <cstdint>

#include "blocks/AirSystemData.h"
#include "systems/air/AirNode.h"

// What the cabin indications need besides the node table.
struct CabinIndicationInputs {
  bool is_powered = false;     // either pressurisation indication breaker is powered
  uint8_t gauge_selector = 0;  // 0 left mixer, 1 right mixer, 2 cabin; others hold the gauge
};

// Cabin altitude, rate and differential pressure from the cabin and
// atmosphere nodes, and the duct temperature gauge. Unpowered, the three
// indications and the gauge read 0 and the unfiltered rate keeps its value.
// Reads the node table only.
void StepCabinIndications(AirLogicType& logic, const AirSystemComponents& network,
                          const CabinIndicationInputs& inputs);

// What the outflow valve law needs besides the block's logic and nodes.
struct OutflowValveInputs {
  bool is_on_ground = false;               // debounced weight on wheels
  bool are_power_levers_below_60 = false;  // both power levers below 60 deg
  uint8_t mode_switch = 2;                 // 0 manual, 1 outflow valve open, 2 automatic
  bool is_increase_pressed = false;
  bool is_decrease_pressed = false;
};

// The outflow valve: ground opening, the manual, open and automatic modes,
// the door opening; then the cabin's outflow conductance and the flight
// deck's opening and forward outflow leak, which the next sub-step's links
// use. previous_cabin_mass and cabin_doors_open are kept between calls by the
// caller.
void StepOutflowValve(AirLogicType& logic, AirSystemComponents& network, const OutflowValveInputs& inputs,
                      double& previous_cabin_mass, uint8_t& cabin_doors_open);

// The crew oxygen bottle after one controller call: it is drawn on while the
// cabin is above 14000 ft, and nothing refills it.
double OxygenPressureAfterCall(double oxygen_pressure_psi, double cabin_altitude_ft);
