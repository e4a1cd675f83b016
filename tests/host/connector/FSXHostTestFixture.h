#pragma once
// A connected connector with a stand-in panel-service table (named variables
// by name, token values, recorded key events) and helpers that send it frame
// events and tagged list packets, for the tests of the host data exchange.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/CProp.h"
#include "framework/Random.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/gauge/PanelServices.h"
#include "platform/simconnect/Messages.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"

namespace fsx_test {

struct KeyEvent {
  uint32_t id;
  int32_t parameter;
  bool operator==(const KeyEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const KeyEvent& e) {
  return os << "{0x" << std::hex << e.id << std::dec << ", " << e.parameter << "}";
}

// The host's panel services as the connector reaches them.
class PanelHost {
 public:
  PanelHost() {
    self_ = this;
    auto set = [this](int slot, auto fn) { table_.slots[slot] = reinterpret_cast<void*>(fn); };
    set(gauge::kTriggerKeyEvent, &Trigger);
    set(gauge::kLookupTokenVariable, &Lookup);
    set(gauge::kRegisterNamedVariable, &Register);
    set(gauge::kGetNamedVariableValue, &Get);
    set(gauge::kSetNamedVariableValue, &Set);
    SetPanelServiceTableOverride(&table_);
  }
  ~PanelHost() {
    SetPanelServiceTableOverride(nullptr);
    self_ = nullptr;
  }

  double Var(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return values[i];
    return 0.0;
  }
  // A value the pilot or another add-on put into the variable.
  void SetVar(const std::string& name, double value) { values[Id(name)] = value; }
  // Names written by the module since the last ClearLog, in order.
  std::vector<std::string> written;
  std::vector<KeyEvent> events;
  std::map<int32_t, double> tokens;
  void ClearLog() {
    written.clear();
    events.clear();
  }
  int WriteCount(const std::string& name) const {
    int n = 0;
    for (const std::string& w : written) n += w == name;
    return n;
  }

  std::vector<std::string> names;
  std::vector<double> values;

 private:
  int32_t Id(const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int32_t>(i);
    names.push_back(name);
    values.push_back(0.0);
    return static_cast<int32_t>(names.size() - 1);
  }
  static bool Trigger(uint32_t id, int32_t parameter) {
    self_->events.push_back({id, parameter});
    return true;
  }
  static void Lookup(gauge::TokenVariable* record) {
    auto it = self_->tokens.find(record->token_id);
    record->value = it == self_->tokens.end() ? 0.0 : it->second;
  }
  static int32_t Register(const char* name) { return self_->Id(name); }
  static double Get(int32_t id) { return self_->values.at(static_cast<size_t>(id)); }
  static void Set(int32_t id, double value) {
    self_->values.at(static_cast<size_t>(id)) = value;
    self_->written.push_back(self_->names[static_cast<size_t>(id)]);
  }

  static inline PanelHost* self_ = nullptr;
  gauge::PanelServiceTable table_{};
};

// Values of one tagged packet by host variable name; the rest are zero.
using Values = std::map<std::string, std::vector<uint8_t>>;
template <class T>
std::vector<uint8_t> Bytes(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
inline std::vector<uint8_t> D(double v) { return Bytes(v); }
inline std::vector<uint8_t> I(int32_t v) { return Bytes(v); }
inline std::vector<uint8_t> LatLonAlt(double lat, double lon, double alt) {
  std::vector<uint8_t> b = D(lat);
  for (double v : {lon, alt}) {
    const auto more = D(v);
    b.insert(b.end(), more.begin(), more.end());
  }
  return b;
}

class ConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    connector->SetRandom(&random);
    server.ClearCalls();
  }
  void TearDown() override {
    connector.reset();
    ReleaseAllBlocks(reg);
  }
  void Deliver(const simconnect::Message& m) {
    FSXConnector::Dispatch(reinterpret_cast<const simconnect::RecvHeader*>(m.data()),
                           static_cast<uint32_t>(m.size()), connector.get());
  }
  void Frame() { Deliver(simconnect::MakeEventFrame(FSXConnector::kEventFrame, 20.0f, 1.0f)); }
  // One tagged packet of request 1234, 2345 or 3456 with the given values.
  void Packet(uint32_t request_id, const Values& values) {
    const SimVarList& list = request_id == FSXConnector::kRequestListA   ? connector->ReadListA()
                             : request_id == FSXConnector::kRequestListB ? connector->ReadListB()
                                                                         : connector->ReadListC();
    std::vector<simconnect::TaggedItem> items;
    for (const SimVarBinding& e : list) {
      simconnect::TaggedItem item{simconnect::kUnusedId, std::vector<uint8_t>(static_cast<size_t>(e.size))};
      auto it = values.find(e.name);
      if (it != values.end()) {
        EXPECT_EQ(it->second.size(), item.value.size()) << e.name;
        std::memcpy(item.value.data(), it->second.data(), std::min(it->second.size(), item.value.size()));
      }
      items.push_back(std::move(item));
    }
    simconnect::SimObjectDataFields fields;
    fields.request_id = request_id;
    Deliver(simconnect::MakeSimObjectData(fields, items));
  }
  std::vector<simconnect::SetDataOnSimObjectCall> Writes() const {
    return server.CallsOf<simconnect::SetDataOnSimObjectCall>();
  }

  CProp reg;
  simconnect::Server server;
  Random15 random{12345};
  PanelHost host;
  std::unique_ptr<FSXConnector> connector;
};

}  // namespace fsx_test
