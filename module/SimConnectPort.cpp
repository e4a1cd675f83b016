// The module's side of the stand-in host's SimConnect port: one server, whose
// hooks ask the host's world model.
#include "module/SimConnectPort.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/simconnect/Server.h"

namespace simconnect {
namespace {

std::unique_ptr<Server> g_server;

const char* UnitsOf(const DataDefinitionItem& item) { return item.has_units ? item.units_name.c_str() : nullptr; }

std::string TerminatedText(const std::vector<char>& buffer) {
  return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

// Splits a write into its definition's items: the server has already checked
// that the data is whole units of the definition's size.
void DeliverWrite(const SimConnectWorld& world, const SetDataOnSimObjectCall& call) {
  const std::vector<DataDefinitionItem> items = g_server->DataDefinition(call.define_id);
  const uint32_t object_id = call.object_id == kObjectIdUser ? kUserAircraftObjectId : call.object_id;
  size_t at = 0;
  while (at < call.data.size()) {
    for (const DataDefinitionItem& item : items) {
      if (at + item.size > call.data.size()) return;
      world.write_datum(world.context, object_id, item.datum_name.c_str(), UnitsOf(item), item.datum_type,
                        call.data.data() + at, item.size);
      at += item.size;
    }
    if (items.empty()) return;
  }
}

ServerHooks HooksFor(const SimConnectWorld& world) {
  constexpr uint32_t kTextCapacity = 1024;
  ServerHooks hooks;
  hooks.object_data = [w = world](uint32_t object_id, const DataDefinitionItem& item, std::span<uint8_t> value) {
    w.read_datum(w.context, object_id, item.datum_name.c_str(), UnitsOf(item), item.datum_type, value.data(),
                 static_cast<uint32_t>(value.size()));
  };
  hooks.call_observer = [w = world](const Call& call) {
    const auto* write = std::get_if<SetDataOnSimObjectCall>(&call.args);
    if (write && Succeeded(call.result) && g_server) DeliverWrite(w, *write);
    // An event reaches the world under the host's name the client mapped it to.
    const auto* event = std::get_if<TransmitClientEventCall>(&call.args);
    if (event && Succeeded(call.result) && w.client_event && !event->event_name.empty()) {
      const uint32_t object_id = event->object_id == kObjectIdUser ? kUserAircraftObjectId : event->object_id;
      w.client_event(w.context, object_id, event->event_name.c_str(), event->data);
    }
  };
  hooks.system_state = [w = world](const std::string& state) -> std::optional<SystemStateAnswer> {
    std::vector<char> text(kTextCapacity, '\0');
    SystemStateAnswer answer;
    if (!w.system_state(w.context, state.c_str(), text.data(), kTextCapacity, &answer.integer, &answer.float_value))
      return std::nullopt;
    text.back() = '\0';
    answer.text = TerminatedText(text);
    return answer;
  };
  if (world.objects_in_radius) {
    hooks.objects_in_radius = [w = world](uint32_t object_type, uint32_t radius_m) {
      constexpr uint32_t kMaxObjects = 256;
      std::vector<uint32_t> ids(kMaxObjects);
      const uint32_t count = w.objects_in_radius(w.context, object_type, radius_m, ids.data(), kMaxObjects);
      ids.resize(std::min(count, kMaxObjects));
      return ids;
    };
    // The world's aircraft that a scan finds are objects a request may name
    // too, wherever they are.
    hooks.object_exists = [scan = hooks.objects_in_radius](uint32_t object_id) {
      const std::vector<uint32_t> ids = scan(kObjectTypeAircraft, std::numeric_limits<uint32_t>::max());
      return std::find(ids.begin(), ids.end(), object_id) != ids.end();
    };
  }
  if (world.weather_observation) {
    hooks.weather_observation = [w = world](const WeatherRequest& request) -> std::optional<std::string> {
      std::vector<char> text(kTextCapacity, '\0');
      if (!w.weather_observation(w.context, request.icao.c_str(), request.latitude_deg, request.longitude_deg,
                                 request.altitude_ft, text.data(), kTextCapacity))
        return std::nullopt;
      text.back() = '\0';
      return TerminatedText(text);
    };
  }
  return hooks;
}

bool Attach(const SimConnectWorld* world) {
  if (g_server || !world || !world->read_datum || !world->write_datum || !world->system_state) return false;
  auto server = std::make_unique<Server>();
  if (!server->Attach()) return false;
  // A host run lasts long: the calls are seen by the hooks, not kept.
  server->SetCallRecording(false);
  server->SetHooks(HooksFor(*world));
  g_server = std::move(server);
  return true;
}

void Detach() { g_server.reset(); }

bool ClientConnected(char* name, uint32_t capacity) {
  if (!g_server || !g_server->HasDispatchProcedure()) return false;
  if (name && capacity > 0) {
    const std::string client = g_server->ClientName();
    const size_t n = std::min<size_t>(client.size(), capacity - 1);
    client.copy(name, n);
    name[n] = '\0';
  }
  return true;
}

int32_t QueueFrame(float frame_rate, float sim_speed) {
  return g_server ? g_server->QueueFrameEvent(frame_rate, sim_speed) : 0;
}

int32_t QueueSystemEvent(const char* name, uint32_t data) {
  return g_server && name ? g_server->QueueSystemEvent(name, data) : 0;
}

int32_t QueueFilenameEvent(const char* name, const char* file_name) {
  return g_server && name && file_name ? g_server->QueueFilenameEvent(name, file_name) : 0;
}

uint32_t ServeAndPump(bool second_elapsed) {
  if (!g_server) return 0;
  g_server->Serve(second_elapsed);
  return static_cast<uint32_t>(g_server->Pump());
}

const SimConnectPort kPort = {kSimConnectPortVersion, Attach, Detach, ClientConnected, QueueFrame,
                              QueueSystemEvent, QueueFilenameEvent, ServeAndPump};

}  // namespace
}  // namespace simconnect

extern "C" __attribute__((visibility("default"))) const simconnect::SimConnectPort* kvz27_SimConnectPort() {
  return &simconnect::kPort;
}
