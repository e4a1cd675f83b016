#include "blocks/FlightControlsSystemData.h"
#include "systems/FlightControlsSteps.h"

void StepAutopilotPositions(FlightControlsSystemData& fc, const FlightControlsInputs& in) {
  auto& out = fc.out;
  if (in.is_ap_engaged && !in.is_servo_released) {
    // Slow followers that settle at twice the elevator and six times the
    // aileron command, the wheel and column travel the servos produce.
    out.APColumnPos = static_cast<float>((200.0 * out.APColumnPos + 2.0 * out.Elevator_cmd) / 201.0);
    out.APWheelPos = static_cast<float>((30.0 * out.APWheelPos + 6.0 * out.Aileron_cmd) / 31.0);
  } else {
    out.APColumnPos = 0.0f;
    out.APWheelPos = 0.0f;
  }
}

void StepLightTest(FlightControlsSystemData& fc, const FlightControlsInputs& in) {
  const uint8_t bright = in.advcau_bright;
  auto& out = fc.out;
  // A lit lamp shows the cockpit brightness: a gear light is lit when not 0,
  // a light of the electronic unit when its logic left it at 1.
  for (uint8_t* lamp : {&out.gearL_open_ind, &out.gearL_unsafe_ind, &out.gearL_locked_ind, &out.gearR_open_ind,
                        &out.gearR_unsafe_ind, &out.gearR_locked_ind, &out.gearC_open_ind, &out.gearC_unsafe_ind,
                        &out.gearC_locked_ind, &out.GearLightOn, &out.gearL_alt_ind, &out.gearC_alt_ind,
                        &out.gearR_alt_ind})
    if (*lamp != 0 || in.is_lamp_test) *lamp = bright;
  auto& g = fc.FCECU.gaugedata;
  for (uint8_t* lamp : {&g.rudder_H_PCU_off_light, &g.rudder_L_PCU_off_light, &g.rudder_H_PCU_push_light,
                        &g.rudder_L_PCU_push_light, &g.spoiler_1_push_light, &g.spoiler_1_off_light,
                        &g.spoiler_2_push_light, &g.spoiler_2_off_light, &g.roll_outbd_adv_light,
                        &g.roll_inbd_adv_light, &g.elev_trim_off_light, &g.elev_trim_push_light})
    if (*lamp == 1 || in.is_lamp_test) *lamp = bright;
}

void StepCommandFilters(FlightControlsSystemData& fc, FlightControlsState& st, const FlightControlsInputs& in) {
  if (st.filter_phase < 8) {
    ++st.filter_phase;
    return;
  }
  st.filter_phase = 3;  // every sixth pass
  auto& out = fc.out;
  const auto& s = fc.sensors;
  auto filter = [](float old, double input, double a, double b) { return static_cast<float>(a * old + b * input); };
  out.ColumnPos0 = filter(out.ColumnPos0, s.Elevator0, 0.8, 0.2);
  out.ColumnPos1 = filter(out.ColumnPos1, s.Elevator1, 0.8, 0.2);
  // The wheels move slowly while the autopilot flies, as the servo drives them.
  const double a = in.is_ap_engaged ? 0.98 : 0.8;
  out.WheelPos0 = filter(out.WheelPos0, s.Aileron0, a, 1.0 - a);
  out.WheelPos1 = filter(out.WheelPos1, s.Aileron1, a, 1.0 - a);
  out.PedalPos0 = filter(out.PedalPos0, s.Rudder0, 0.8, 0.2);
  out.PedalPos1 = filter(out.PedalPos1, s.Rudder1, 0.8, 0.2);
}
