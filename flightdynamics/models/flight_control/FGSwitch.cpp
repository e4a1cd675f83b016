#include "flightdynamics/models/flight_control/FGSwitch.h"

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGSwitch::FGSwitch(FGFCS& fcs, FGXMLElement& element) : FGFCSComponent(fcs, element) {
  CheckElements(element, {"default", "test"});
  if (FGXMLElement* d = element.FindElement("default")) {
    default_ = MakeParameter(*PropertyManager, d->GetAttributeValue("value"), *d);
  }
  for (FGXMLElement* test = element.FindElement("test"); test; test = element.FindNextElement("test")) {
    if (!test->HasAttribute("value")) test->ThrowError("<test> of switch \"" + Name + "\" has no value");
    Test t;
    t.value = MakeParameter(*PropertyManager, test->GetAttributeValue("value"), *test);
    t.condition = std::make_unique<FGCondition>(*PropertyManager, *test);
    tests_.push_back(std::move(t));
  }
  if (tests_.empty() && !default_) element.ThrowError("<switch> \"" + Name + "\" has neither tests nor a default");
}

FGSwitch::~FGSwitch() = default;

void FGSwitch::Run() {
  Output = default_ ? default_->GetValue() : Output;
  for (const Test& t : tests_) {
    if (t.condition->Evaluate()) {
      Output = t.value->GetValue();
      break;
    }
  }
  Finish();
}

}  // namespace flightdynamics
