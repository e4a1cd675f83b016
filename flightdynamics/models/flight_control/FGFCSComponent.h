#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGParameter.h"

class SGPropertyNode;

namespace flightdynamics {

class FGFCS;
class FGXMLElement;

// The base of every flight-control component: its inputs, clipping, and
// outputs. Elements every component may have:
//
//   <summer name="Pitch Trim Sum">             type and name
//     <input> fcs/elevator-cmd-norm </input>   a property ('-' negates) or a number
//     <clipto> <min> -1 </min> <max> 1 </max> </clipto>
//     <output> fcs/elevator-pos-norm </output> properties the value is written to
//   </summer>
//
// The component publishes its value read-only as "fcs/" plus its name in
// lower case with blanks as '-' ("fcs/pitch-trim-sum"); a name holding '/'
// is the path itself. Where that property is already tied (a position of
// the flight controls), the value is written into it like an output.
class FGFCSComponent {
 public:
  FGFCSComponent(FGFCS& fcs, FGXMLElement& element);
  virtual ~FGFCSComponent();
  FGFCSComponent(const FGFCSComponent&) = delete;
  FGFCSComponent& operator=(const FGFCSComponent&) = delete;

  // One step: computes Output from the inputs, clips it, writes the outputs.
  virtual void Run() = 0;

  double GetOutput() const { return Output; }
  const std::string& GetName() const { return Name; }
  const std::string& GetType() const { return Type; }
  const std::vector<std::string>& GetOutputNames() const { return output_names_; }

  // A number, or else a property (with an optional leading '-').
  static std::unique_ptr<FGParameter> MakeParameter(FGPropertyManager& property_manager, const std::string& text,
                                                    const FGXMLElement& where);

 protected:
  // Clips Output and writes it to every output property.
  void Finish();
  double InputValue(std::size_t i = 0) const { return InputNodes[i]->GetValue(); }
  // What the first output property holds now (Output when there is none).
  double PresentOutput() const;
  double Dt() const;
  // A load error for any child that neither this base nor the component
  // (`own`) reads.
  void CheckElements(const FGXMLElement& element, std::initializer_list<std::string_view> own) const;

  FGFCS& fcs;
  FGPropertyManager* PropertyManager;
  std::string Name, Type;
  std::vector<std::unique_ptr<FGParameter>> InputNodes;
  double Output = 0.0;

 private:
  std::unique_ptr<FGParameter> clip_min_, clip_max_;
  std::vector<std::string> output_names_;
  std::vector<SGPropertyNode*> output_nodes_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
