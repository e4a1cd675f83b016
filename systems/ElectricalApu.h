#pragma once

struct ElectricalSystemData;
struct ElectricalInputs;
struct ElectricalMemory;

// The APU, once per full pass: its electronic control (alive while its
// breaker RightDC[7][14] is powered) runs the state machine 0 off, 1 starting,
// 2 running, 3 stopping, the starter-generator and the lamps; speed, the line
// contactor K26, the starter switch spring and the lamp sequence run whether
// the control is powered or not.
void StepApu(ElectricalSystemData& d, const ElectricalInputs& in, ElectricalMemory& m);
