#pragma once
#include <string>

namespace flightdynamics {

class FGFDMExec;
class FGPropertyManager;
class FGXMLElement;

// A model the executive runs once per step, in its fixed order. Before each
// run the executive copies what the model needs from the others into the
// model's public `in` record, so a model never reaches into another one.
class FGModel {
 public:
  FGModel(FGFDMExec* executive, std::string name);
  virtual ~FGModel() = default;
  FGModel(const FGModel&) = delete;
  FGModel& operator=(const FGModel&) = delete;

  // One step. `holding` is true when the time step is 0: outputs are brought
  // up to date but nothing moves. Returns false on success (the library's
  // convention: true means the model failed).
  virtual bool Run(bool holding) = 0;
  virtual bool InitModel() { return true; }
  const std::string& GetName() const { return name_; }
  // Steps of the executive per run of this model; every model runs each step.
  int GetRate() const { return 1; }
  FGPropertyManager* GetPropertyManager() const { return PropertyManager; }
  FGFDMExec* GetExec() const { return FDMExec; }

  // Declares the property a <property> element of any section names:
  //   <property value="0.5"> systems/flaps/setting </property>
  // A new property gets the value (0 without one); one that exists already
  // takes the value only when the element gives it, so a declaration never
  // clears a value the host set before the load.
  static void DeclareProperty(FGPropertyManager& property_manager, FGXMLElement& element);
  // Declares every <property> child of `section`.
  static void DeclareProperties(FGPropertyManager& property_manager, FGXMLElement& section);

 protected:
  FGFDMExec* FDMExec;
  FGPropertyManager* PropertyManager;

 private:
  std::string name_;
};

}  // namespace flightdynamics
