/*
 * Keeps the registry, sets the rate divider to 0 and marks itself constructed; Update does
 * nothing.
 */
#include "host/P3DConnector.h"

P3DConnector::P3DConnector(CProp* registry) : registry_(registry) {
  rate_divider = 0;
  constructed = 1;
}

void P3DConnector::Update() {}
