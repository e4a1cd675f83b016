#pragma once
// The variables and units of the host's aircraft that a scenario, a trace
// or the command line may name. The world would take any name and read it as
// 0, and any unit as the value kept: a misspelt name would pass a check
// without a word, so every name a user writes is looked up here first.
#include <string>
#include <string_view>

#include "simhost/Scenario.h"

namespace simhost {

class SimConnectWorld;

// A variable the host keeps or works out (any case; a numbered one such as
// "PAYLOAD STATION WEIGHT:3" with its number).
bool IsHostVariableName(std::string_view name);
// A unit the host converts or takes as it is (any case).
bool IsHostUnitName(std::string_view units);
// The host's units, for a message.
std::string HostUnitNames();
// Empty when the host has the variable of ref in its units (or the world
// already holds a value of that name); otherwise what is wrong, as "no host
// variable NAME" or "no unit UNITS ...".
std::string HostVariableProblem(const VariableRef& ref, const SimConnectWorld& world);

}  // namespace simhost
