#pragma once
// The host's end of the SimConnect stand-in: an in-process server that the
// client calls reach once it is attached. It serves one client connection at
// a time, records every call, keeps the client's data definitions, requests
// and subscriptions, and queues messages for the client. It owns no thread:
// the host drives it from its own thread with Serve (answers the requests due)
// and Pump (delivers the queued messages, one call of the client's dispatch
// procedure per record, in queue order).
//
// Threads: client calls may come from any thread (the module connects from a
// worker thread and calls back from inside its dispatch procedure); the
// server's state is locked for each call. Serve, Pump and the queueing
// functions belong to the host's thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect/Calls.h"
#include "platform/simconnect/Messages.h"

namespace simconnect {

// One item of a client's data definition, as added.
struct DataDefinitionItem {
  std::string datum_name;
  std::string units_name;
  bool has_units = false;
  uint32_t datum_type = 0;
  float epsilon = 0.0f;
  uint32_t datum_id = 0;
  uint32_t size = 0;  // value bytes, from the data type
};

struct SystemStateAnswer {
  uint32_t integer = 0;
  float float_value = 0.0f;
  std::string text;
};

// A weather observation asked for: at a station (icao not empty) or
// interpolated at a position.
struct WeatherRequest {
  uint32_t request_id = 0;
  std::string icao;
  float latitude_deg = 0.0f;
  float longitude_deg = 0.0f;
  float altitude_ft = 0.0f;
};

// How the host answers. Every hook is optional. The answering hooks run inside
// Serve with the server locked: they must not call the server or the client
// library. refuse_call runs inside the client's call with the server locked
// (the same rule); call_observer runs after the call, unlocked, on the caller's
// thread, and may queue messages.
struct ServerHooks {
  // True makes the call fail with E_FAIL (it is recorded as refused).
  std::function<bool(const Call& call)> refuse_call;
  // Sees every recorded call with its result.
  std::function<void(const Call& call)> call_observer;
  // Answer to a system state request; none gives a kExceptionError.
  std::function<std::optional<SystemStateAnswer>(const std::string& state)> system_state;
  // Object id for a created AI aircraft; none gives a kExceptionError. Without
  // the hook the server numbers the objects from kFirstAIObjectId.
  std::function<std::optional<uint32_t>(const AICreateNonATCAircraftCall& call)> create_ai_object;
  // Whether an object of the host's world exists besides the user aircraft
  // and the AI objects created and not removed, which always do. Data
  // requested for an object that does not exist gives a
  // kExceptionUnrecognizedId and ends the request.
  std::function<bool(uint32_t object_id)> object_exists;
  // Objects of a type within a radius of the user, for requests by type.
  std::function<std::vector<uint32_t>(uint32_t object_type, uint32_t radius_m)> objects_in_radius;
  // Fills one value of requested data (value arrives zero-filled, sized for
  // the item's type). Without the hook every value is zero.
  std::function<void(uint32_t object_id, const DataDefinitionItem& item, std::span<uint8_t> value)> object_data;
  // Observation text for a weather request; none gives a
  // kExceptionWeatherUnableToGetObservation.
  std::function<std::optional<std::string>(const WeatherRequest& request)> weather_observation;
};

class Server {
 public:
  static constexpr uint32_t kFirstAIObjectId = 100;

  Server();
  ~Server();  // detaches
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Makes this the server the client calls reach; false when another one is
  // attached. Detaching ends the connection without a message to the client.
  // A second open while a connection is open ends the first one, whose handle
  // then fails.
  bool Attach();
  void Detach();
  bool IsAttached() const;

  void SetHooks(ServerHooks hooks);
  // The name and version sent in the greeting record of every connection.
  void SetApplication(std::string name, uint32_t version_major, uint32_t version_minor, uint32_t build_major,
                      uint32_t build_minor);
  // The host's library delivers messages already waiting while the client
  // hands over its procedure, on the client's thread; on: the stand-in does
  // the same. Off (the default): only Pump delivers.
  void SetDeliverDuringCallDispatch(bool deliver);
  // Off: calls are no longer kept (the observer still sees them), for a long
  // run of the host.
  void SetCallRecording(bool record);

  // --- Messages to the client ---
  // Appends a record (exactly as many bytes as its header states, at least a
  // header); false for a malformed one. Messages queued while no connection is
  // open wait for the next; ending a connection drops what it did not receive.
  bool Queue(Message message);
  // A system event to every subscription of the client with that name (ASCII
  // case ignored), by the client's event ids. Each returns the records queued.
  int QueueSystemEvent(std::string_view name, uint32_t data);
  int QueueFrameEvent(float frame_rate, float sim_speed);  // to "frame"
  int QueueFilenameEvent(std::string_view name, std::string_view file_name, uint32_t flags = 0);
  int QueueObjectAddRemoveEvent(std::string_view name, uint32_t object_id, uint32_t object_type);
  size_t QueuedMessages() const;

  // Answers, in call order, the system state, AI object, weather and by-type
  // requests made since the last Serve and the removals of AI objects; then
  // sends the data of every object request due, in request order: once
  // requests on the first Serve after them, frame requests on every Serve,
  // second requests when second_elapsed.
  void Serve(bool second_elapsed);
  // Delivers up to max_messages of the messages queued when it was called (so
  // answers to calls made during delivery wait for the next pump). Messages
  // stay queued while the client has no procedure. Returns the count delivered.
  size_t Pump(size_t max_messages = SIZE_MAX);

  // --- What the client did ---
  std::vector<Call> Calls() const;
  template <class T>
  std::vector<T> CallsOf() const;
  void ClearCalls();
  bool IsConnected() const;
  std::string ClientName() const;  // empty while not connected
  bool HasDispatchProcedure() const;
  // The items of a definition of the open connection, in the order added.
  std::vector<DataDefinitionItem> DataDefinition(uint32_t define_id) const;
  // The client's event id for a subscribed system event name.
  std::optional<uint32_t> SubscribedEventId(std::string_view name) const;

  struct State;  // defined by the server's source; the client calls reach it too

 private:
  // Shared with a client call in progress, so that a call finishing on another
  // thread never touches a freed server.
  std::shared_ptr<State> state_;
};

template <class T>
std::vector<T> Server::CallsOf() const {
  std::vector<T> result;
  for (Call& call : Calls()) {
    if (auto* args = std::get_if<T>(&call.args)) result.push_back(std::move(*args));
  }
  return result;
}

}  // namespace simconnect
