#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flightdynamics/math/FGColumnVector3.h"

namespace flightdynamics {

class FGXMLReaderBuilder;

// One element of a definition file as the XML reader builds it: name, source
// file and line, attributes, child elements and the text it holds, split into
// trimmed non-blank data lines.
//
//   <engine file="TestEngine">
//     <milthrust unit="HP"> 2750 </milthrust>
//     <table name="ITT_NL"> ... </table>
//   </engine>
//
//   engine->GetAttributeValue("file")                               "TestEngine"
//   engine->FindElementValueAsNumberConvertTo("milthrust", "HP")    2750
//
// Each element keeps a cursor over its children for the forward walks the
// loaders make. FindElement(name) finds the first child of that name and leaves
// the cursor just after it; FindNextElement(name) looks from the cursor on and
// moves it the same way; either one, finding nothing, sets the cursor back to
// the first child. The FindElementValue... readers move the cursor as
// FindElement does, so a walk with FindNextElement("function") that follows
// them starts after the last element read, or at the first child when that
// element was absent. An empty name matches any child.
//
// Readers that need a value throw FGLoadError naming this file and line.
class FGXMLElement {
 public:
  FGXMLElement(std::string name, std::shared_ptr<const std::string> file, int line);
  ~FGXMLElement();
  FGXMLElement(const FGXMLElement&) = delete;
  FGXMLElement& operator=(const FGXMLElement&) = delete;

  const std::string& GetName() const { return name_; }
  const std::string& GetFileName() const { return *file_; }
  int GetLineNumber() const { return line_; }

  // The element this one belongs to. A loader may give a separately read
  // document a parent (an engine file under the aircraft file's engine
  // element); the parent does not own it.
  FGXMLElement* GetParent() const { return parent_; }
  void SetParent(FGXMLElement* parent) { parent_ = parent; }

  // Attributes; the value is empty when the attribute is absent.
  bool HasAttribute(std::string_view name) const;
  std::string GetAttributeValue(std::string_view name) const;
  double GetAttributeValueAsNumber(std::string_view name) const;

  // Text.
  unsigned GetNumDataLines() const { return static_cast<unsigned>(data_.size()); }
  std::string GetDataLine(unsigned index = 0) const;  // empty past the end
  int GetDataLineSourceLine(unsigned index) const;    // file line of that data line
  // The whole text must be one number.
  double GetDataAsNumber() const;
  // Every blank-separated word of one data line as a number.
  std::vector<double> GetDataLineAsNumbers(unsigned index) const;

  // Children.
  unsigned GetNumElements() const { return static_cast<unsigned>(children_.size()); }
  unsigned GetNumElements(std::string_view name) const;
  // Child `index` (null past the end); the cursor moves just after it.
  FGXMLElement* GetElement(unsigned index = 0);
  // The child at the cursor, which moves on; null at the end, where the
  // cursor goes back to the first child.
  FGXMLElement* GetNextElement();
  FGXMLElement* FindElement(std::string_view name = "");
  FGXMLElement* FindNextElement(std::string_view name = "");

  // Text of the first data line of the named child; empty when it is absent.
  std::string FindElementValue(std::string_view name);
  // The named child's number; the child must exist.
  double FindElementValueAsNumber(std::string_view name);
  // The named child's number converted from the unit of its "unit" attribute
  // into `target_unit`; a child without the attribute gives its number
  // unchanged. An unknown unit, or one of another quantity, is a load error.
  double FindElementValueAsNumberConvertTo(std::string_view name, std::string_view target_unit);
  // This element's own number, converted as above.
  double GetDataAsNumberConvertTo(std::string_view target_unit) const;
  // The children x, y, z (or roll, pitch, yaw) of this element, converted from
  // this element's "unit" attribute into `target_unit`; an absent child is 0:
  //   <location unit="IN"> <x> 120 </x> <y> -60 </y> <z> -10 </z> </location>
  FGColumnVector3 GetTripletConvertTo(std::string_view target_unit);

  // Throws at the first child whose name is neither in `known` nor
  // "description" (text for readers): an element no reader takes would
  // otherwise be dropped without a word. `what` names this element in the
  // message ("unknown element <x> in " + what).
  void CheckChildren(const std::vector<std::string_view>& known, const std::string& what) const;

  // "file:line" of this element, for messages.
  std::string Location() const;
  // Throws FGLoadError at this element's line, or at `line` of its file.
  [[noreturn]] void ThrowError(const std::string& text) const;
  [[noreturn]] void ThrowErrorAtLine(int line, const std::string& text) const;

 private:
  friend class FGXMLReaderBuilder;
  void AddAttribute(std::string name, std::string value);
  void AddDataLine(std::string text, int line);
  FGXMLElement* AddChild(std::unique_ptr<FGXMLElement> child);
  FGXMLElement* FindRequiredElement(std::string_view name);

  struct DataLine {
    std::string text;
    int line;
  };

  std::string name_;
  std::shared_ptr<const std::string> file_;
  int line_;
  FGXMLElement* parent_ = nullptr;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<DataLine> data_;
  std::vector<std::unique_ptr<FGXMLElement>> children_;
  unsigned cursor_ = 0;
};

}  // namespace flightdynamics
