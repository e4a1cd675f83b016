#include "flightdynamics/models/flight_control/FGFCSComponent.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <simgear/props/props.hxx>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGPropertyValue.h"
#include "flightdynamics/math/FGRealValue.h"
#include "flightdynamics/models/FGFCS.h"

namespace flightdynamics {

namespace {

std::string PropertyName(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string path = "fcs/";
  for (char c : name) path += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

}  // namespace

std::unique_ptr<FGParameter> FGFCSComponent::MakeParameter(FGPropertyManager& property_manager,
                                                           const std::string& text, const FGXMLElement& where) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (!text.empty() && ec == std::errc() && ptr == end) return std::make_unique<FGRealValue>(value);
  return std::make_unique<FGPropertyValue>(property_manager, text, where);
}

FGFCSComponent::FGFCSComponent(FGFCS& fcs_model, FGXMLElement& element)
    : fcs(fcs_model), PropertyManager(fcs_model.GetPropertyManager()), ties_(PropertyManager) {
  Type = element.GetName();
  Name = element.GetAttributeValue("name");
  if (Name.empty()) element.ThrowError("<" + Type + "> has no name");
  for (FGXMLElement* input = element.FindElement("input"); input; input = element.FindNextElement("input")) {
    InputNodes.push_back(MakeParameter(*PropertyManager, input->GetDataLine(), *input));
  }
  if (FGXMLElement* clip = element.FindElement("clipto")) {
    if (!clip->FindElement("min") || !clip->FindElement("max")) clip->ThrowError("<clipto> needs <min> and <max>");
    clip_min_ = MakeParameter(*PropertyManager, clip->FindElementValue("min"), *clip->FindElement("min"));
    clip_max_ = MakeParameter(*PropertyManager, clip->FindElementValue("max"), *clip->FindElement("max"));
  }
  for (FGXMLElement* output = element.FindElement("output"); output; output = element.FindNextElement("output")) {
    std::string path = output->GetDataLine();
    SGPropertyNode* node = PropertyManager->GetNode(path, true);
    if (!node) output->ThrowError("\"" + path + "\" is not a valid property path");
    // Written from the first step on: a definition that reads it reads a defined 0 until then.
    if (!node->isTied() && node->getType() == simgear::props::NONE) node->setDoubleValue(0.0);
    output_names_.push_back(path);
    output_nodes_.push_back(node);
  }
  std::string own = PropertyName(Name);
  bool is_output = std::find(output_names_.begin(), output_names_.end(), own) != output_names_.end();
  if (PropertyManager->IsTied(own)) {
    if (!is_output) {
      output_names_.push_back(own);
      output_nodes_.push_back(PropertyManager->GetNode(own));
    }
  } else if (!is_output) {
    if (!ties_.Tie(own, this, &FGFCSComponent::GetOutput)) element.ThrowError("cannot publish \"" + own + "\"");
  }
}

FGFCSComponent::~FGFCSComponent() = default;

double FGFCSComponent::Dt() const { return fcs.GetDt(); }

double FGFCSComponent::PresentOutput() const {
  return output_nodes_.empty() ? Output : output_nodes_.front()->getDoubleValue();
}

void FGFCSComponent::CheckElements(const FGXMLElement& element, std::initializer_list<std::string_view> own) const {
  std::vector<std::string_view> known = {"input", "clipto", "output"};
  known.insert(known.end(), own.begin(), own.end());
  element.CheckChildren(known, "<" + Type + "> \"" + Name + "\"");
}

void FGFCSComponent::Finish() {
  if (clip_min_) Output = std::max(Output, clip_min_->GetValue());
  if (clip_max_) Output = std::min(Output, clip_max_->GetValue());
  for (SGPropertyNode* node : output_nodes_) node->setDoubleValue(Output);
}

}  // namespace flightdynamics
