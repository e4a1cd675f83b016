#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class SGPropertyNode;

namespace flightdynamics {

// The library's property tree, SimGear's SGPropertyNode, with the ties the
// models use to publish their members under paths such as
// "propulsion/engine[0]/NH" or "KVZ/WingLiftFactorLeft".
//
//   FGPropertyManager pm;
//   pm.Tie("propulsion/engine[0]/NH", &NH);                    // read and write
//   pm.Tie("KVZ/ExternalForce", this, &CFDESystem::FdeExternalForce);  // read only
//   pm.GetDouble("propulsion/engine[0]/NH");
//   pm.Untie("propulsion/engine[0]/NH");                       // keeps the last value
//
// A tie with `use_default` (the default) first copies a value the property
// already holds into the tied member, so a value set before the model loaded
// survives the tie. Tying a property that is already tied, or an invalid
// path, fails: the tie returns false, writes a console line and leaves the
// existing tie alone. The manager unties what it tied when it is destroyed,
// so no property keeps reaching into a destroyed model.
//
// The tree is not locked: it belongs to the thread that steps the model.
class FGPropertyManager {
 public:
  FGPropertyManager();                           // a tree of its own
  explicit FGPropertyManager(SGPropertyNode* root);  // shares an existing tree
  ~FGPropertyManager();
  FGPropertyManager(const FGPropertyManager&) = delete;
  FGPropertyManager& operator=(const FGPropertyManager&) = delete;

  SGPropertyNode* GetNode() const;  // the root
  // The node at `path` relative to the root; null when absent (and not to be
  // created) or when the path is not a valid property path.
  SGPropertyNode* GetNode(std::string_view path, bool create = false) const;
  bool HasNode(std::string_view path) const;

  // Values by path; an absent property reads `fallback`. The setters create
  // the property; they return false for an invalid path or a read-only tie.
  double GetDouble(std::string_view path, double fallback = 0.0) const;
  int GetInt(std::string_view path, int fallback = 0) const;
  bool GetBool(std::string_view path, bool fallback = false) const;
  bool SetDouble(std::string_view path, double value);
  bool SetInt(std::string_view path, int value);
  bool SetBool(std::string_view path, bool value);

  // Ties to member variables.
  bool Tie(const std::string& name, double* pointer, bool use_default = true);
  bool Tie(const std::string& name, int* pointer, bool use_default = true);
  bool Tie(const std::string& name, bool* pointer, bool use_default = true);

  // Ties to a getter and, unless null, a setter of `object`; T is double, int or bool.
  template <class C, class T>
  bool Tie(const std::string& name, C* object, T (C::*getter)() const,
           void (std::type_identity_t<C>::*setter)(std::type_identity_t<T>) = nullptr, bool use_default = true) {
    std::function<void(T)> set;
    if (setter) set = [object, setter](T value) { (object->*setter)(value); };
    return TieFunctions(name, std::function<T()>([object, getter] { return (object->*getter)(); }),
                        std::move(set), use_default);
  }

  // Ties to an indexed getter and setter, such as an axis of a vector.
  template <class C, class T>
  bool Tie(const std::string& name, C* object, int index, T (C::*getter)(int) const,
           void (std::type_identity_t<C>::*setter)(int, std::type_identity_t<T>) = nullptr, bool use_default = true) {
    std::function<void(T)> set;
    if (setter) set = [object, index, setter](T value) { (object->*setter)(index, value); };
    return TieFunctions(name, std::function<T()>([object, index, getter] { return (object->*getter)(index); }),
                        std::move(set), use_default);
  }

  // Properties a definition reads, noted while it loads and checked once the
  // whole aircraft is read (a model may publish a property after another one
  // has started to read it). ReportUndefinedReads writes one console line
  // for each noted property that nothing has tied or given a value, naming
  // it and the file that reads it (it reads 0), and forgets the notes;
  // ForgetReads drops them after a failed load.
  void NoteRead(const std::string& path, const std::string& file);
  void ReportUndefinedReads();
  void ForgetReads();

  // Unties the property, which keeps its last value as a plain value.
  // Untying a property that is not tied returns false with a console line.
  bool Untie(const std::string& name);
  bool IsTied(std::string_view name) const;

 private:
  bool TieFunctions(const std::string& name, std::function<double()> get, std::function<void(double)> set,
                    bool use_default);
  bool TieFunctions(const std::string& name, std::function<int()> get, std::function<void(int)> set,
                    bool use_default);
  bool TieFunctions(const std::string& name, std::function<bool()> get, std::function<void(bool)> set,
                    bool use_default);
  // The node a tie may use, or null after writing why not.
  SGPropertyNode* NodeToTie(const std::string& name);
  // Records a successful tie, or writes that SimGear refused it.
  bool Finish(const std::string& name, SGPropertyNode* node, bool is_tied);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace flightdynamics
