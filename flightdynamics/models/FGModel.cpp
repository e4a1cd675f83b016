#include "flightdynamics/models/FGModel.h"

#include <utility>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

FGModel::FGModel(FGFDMExec* executive, std::string name)
    : FDMExec(executive), PropertyManager(executive->GetPropertyManager()), name_(std::move(name)) {}

void FGModel::DeclareProperty(FGPropertyManager& property_manager, FGXMLElement& element) {
  std::string path = element.GetDataLine();
  if (path.empty()) element.ThrowError("<property> names no property");
  bool has_value = element.HasAttribute("value");
  double value = has_value ? element.GetAttributeValueAsNumber("value") : 0.0;
  if (!has_value && property_manager.HasNode(path)) return;
  if (!property_manager.SetDouble(path, value)) {
    element.ThrowError("property \"" + path + "\" cannot be declared");
  }
}

void FGModel::DeclareProperties(FGPropertyManager& property_manager, FGXMLElement& section) {
  for (FGXMLElement* p = section.FindElement("property"); p; p = section.FindNextElement("property")) {
    DeclareProperty(property_manager, *p);
  }
}

}  // namespace flightdynamics
