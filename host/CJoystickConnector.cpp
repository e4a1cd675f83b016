/*
 * Hands the registry and 0 to the base, then marks itself constructed; Update does nothing.
 */
#include "host/CJoystickConnector.h"

CJoystickConnector::CJoystickConnector(CProp* registry) : BlockSystem(registry, 0) { constructed = 1; }

void CJoystickConnector::Update() {}
