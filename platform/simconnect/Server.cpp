/*
 * Plays the host's side of SimConnect inside the process. A client call enters through
 * detail::SubmitOpen or detail::Submit, goes to the attached server, and CallApplier changes the
 * connection or sets the call aside for later. Serve then asks the hooks for the answers and
 * queues them as records, and Pump hands the queued records to the client's dispatch procedure.
 * One mutex guards all server state and is held while the hooks run, except call_observer, so
 * those hooks must not call back into the server or the client calls. Delivery and call_observer
 * run without it and may do so.
 */
#include "platform/simconnect/Server.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace simconnect {

namespace {

// A standing object-data request. It lives in the connection until it ends by itself, is cancelled
// or replaced under the same request id, or the connection goes.
struct DataRequest {
  RequestDataOnSimObjectCall call;
  uint32_t send_id = 0;
  uint64_t periods_due = 0;  // periods of the request's kind since it was made
  // Counts records actually queued. A period in which nothing had changed does not use up the
  // request's limit.
  uint32_t sends = 0;
  // For the changed flag: the values last sent, item after item, and each
  // item's size; and the buffer the next values are gathered in.
  std::vector<uint8_t> last_values;
  // Also tells whether there are earlier values: it is empty until the first gathering, and an
  // empty definition is never gathered, so its length then differs from the item count.
  std::vector<uint32_t> last_sizes;
  // Swapped with last_values after each gathering, so two buffers alternate instead of being
  // allocated anew.
  std::vector<uint8_t> next_values;
};

// All that belongs to one client session. It is dropped as a whole at close, detach or a new open,
// so no subscription, definition or request carries over to the next client.
struct Connection {
  uint32_t serial = 0;
  std::string client_name;
  DispatchProc procedure = nullptr;
  void* context = nullptr;
  std::map<uint32_t, std::string> subscriptions;  // client event id -> system event name
  std::map<uint32_t, std::string> client_events;  // client event id -> host event name
  std::map<uint32_t, std::vector<DataDefinitionItem>> definitions;
  std::vector<DataRequest> data_requests;  // in request order
  std::vector<Call> pending;               // one-shot requests that Serve answers
};

// Folds ASCII letters alone and does not depend on the locale. Lengths are compared first, which
// also keeps the walk over b inside its bounds.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A handle is the connection's serial number dressed as a pointer and is never dereferenced.
// Serials start at 1, which leaves null to mean no connection.
uint32_t SerialOf(HANDLE handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
HANDLE HandleOf(uint32_t serial) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(serial)); }

}  // namespace

// Held through shared_ptr: Submit takes its own reference, so a call in progress keeps the state
// alive even if the Server object is destroyed meanwhile.
struct Server::State {
  // The hook set is never changed in place but replaced as a whole, so a call that copied the
  // pointer can use its set after unlocking.
  std::shared_ptr<const ServerHooks> hooks = std::make_shared<ServerHooks>();
  std::string application_name = "kvz27-host";
  uint32_t version[4] = {1, 0, 0, 0};
  bool deliver_during_call_dispatch = false;
  bool record_calls = true;

  std::optional<Connection> connection;
  // Records waiting for Pump, oldest first. They stay here while the client has no dispatch
  // procedure.
  std::deque<Message> queue;
  // Grows with each recorded call until ClearCalls or until recording is switched off.
  std::vector<Call> calls;
  // Runs on across connections, so a send id is not used again after a reconnect.
  uint32_t next_send_id = 1;
  uint32_t next_ai_object_id = kFirstAIObjectId;
  // Not cleared when a connection ends, so objects made by an earlier client still count as
  // existing.
  std::set<uint32_t> ai_objects;  // created and not removed

  // Held around each delivery, so that deliveries from two threads (a pump and
  // a hand-over of the procedure) never overlap and keep the queue's order.
  std::recursive_mutex delivery_mutex;
};

namespace {

// Guards every server's state and which server is attached. One lock for all:
// only one server is attached at a time, the others are idle test objects.
std::mutex g_mutex;
// Holds a reference of its own, so the state would outlive its Server if the destructor did not
// detach.
std::shared_ptr<Server::State> g_attached;
// Connection serials are unique in the process, so a handle from an earlier
// connection or server never matches a later one.
std::atomic<uint32_t> g_next_serial{1};

// The queue goes with the connection, as its records carry the old client's event and request ids
// and would mislead the next one.
void EndConnection(Server::State& state) {
  state.connection.reset();
  state.queue.clear();
}

void Record(Server::State& state, const Call& call) {
  if (state.record_calls) state.calls.push_back(call);
}

// The user's aircraft, under either id, and the objects created here are known without the hook.
// Without a hook, other ids do not exist.
bool ObjectExists(const Server::State& state, const ServerHooks& hooks, uint32_t object_id) {
  if (object_id == kObjectIdUser || object_id == kUserAircraftObjectId || state.ai_objects.count(object_id) != 0)
    return true;
  return hooks.object_exists && hooks.object_exists(object_id);
}

// What a call changes in the connection; its result.
class CallApplier {
 public:
  // Needs an open connection, since it binds a reference to it. The object serves a single visit:
  // once CloseCall has ended the connection, connection_ must not be touched.
  CallApplier(Server::State& state, Call& call) : state_(state), connection_(*state.connection), call_(call) {}

  HRESULT operator()(OpenCall&) { return E_FAIL; }  // opened through SubmitOpen only

  HRESULT operator()(CloseCall&) {
    EndConnection(state_);
    return S_OK;
  }

  HRESULT operator()(CallDispatchCall& a) {
    connection_.procedure = a.procedure;
    // A null procedure stops delivery, and its context is dropped too, so no stale pointer is
    // kept.
    connection_.context = a.procedure != nullptr ? a.context : nullptr;
    return S_OK;
  }

  HRESULT operator()(SubscribeToSystemEventCall& a) {
    if (a.system_event_name.empty()) return E_FAIL;
    // Subscribing again with the same event id replaces the earlier name. The name is not checked
    // against known events; one that is never queued simply brings nothing.
    connection_.subscriptions[a.event_id] = a.system_event_name;
    return S_OK;
  }

  HRESULT operator()(UnsubscribeFromSystemEventCall& a) {
    // An id without a subscription is no error; the call succeeds and changes nothing.
    connection_.subscriptions.erase(a.event_id);
    return S_OK;
  }

  HRESULT operator()(MapClientEventToSimEventCall& a) {
    if (a.event_name.empty()) return E_FAIL;
    connection_.client_events[a.event_id] = a.event_name;
    return S_OK;
  }

  HRESULT operator()(TransmitClientEventCall& a) {
    const auto mapped = connection_.client_events.find(a.event_id);
    // Writes into the call itself, so the recorded call and the observer show the host event. An
    // unmapped id is still accepted and leaves the name empty.
    if (mapped != connection_.client_events.end()) a.event_name = mapped->second;
    return S_OK;
  }

  HRESULT operator()(AddToDataDefinitionCall& a) {
    const uint32_t size = DataTypeSize(a.datum_type);
    // Checked before the map is indexed, so a refused item does not leave an empty definition
    // behind.
    if (size == 0 || a.datum_name.empty()) return E_FAIL;
    // Items are appended, duplicates included, and their order becomes the order of values in the
    // records.
    connection_.definitions[a.define_id].push_back(
        DataDefinitionItem{a.datum_name, a.units_name, a.has_units, a.datum_type, a.epsilon, a.datum_id, size});
    return S_OK;
  }

  HRESULT operator()(RequestDataOnSimObjectCall& a) {
    // Relies on kPeriodSecond being the highest period served.
    if (a.period > kPeriodSecond) return E_FAIL;
    auto& requests = connection_.data_requests;
    // A request id names one request. Asking again restarts its counters and forgets its last
    // values, and asking with kPeriodNever ends here as a plain cancellation.
    std::erase_if(requests, [&](const DataRequest& r) { return r.call.request_id == a.request_id; });
    // The send id is kept because a later exception must name this call. The definition need not
    // exist yet; it is looked up at each send.
    if (a.period != kPeriodNever) requests.push_back(DataRequest{a, call_.send_id, 0, 0, {}, {}, {}});
    return S_OK;
  }

  HRESULT operator()(SetDataOnSimObjectCall& a) {
    // The data must be exactly what the definition holds, so a client writing
    // the wrong record size is told at once.
    const auto definition = connection_.definitions.find(a.define_id);
    if (definition == connection_.definitions.end()) return E_FAIL;
    // Sums and products are 64-bit because a 32-bit product could wrap: 65536 elements of 65536
    // bytes would come out as 0.
    uint64_t definition_size = 0;
    for (const DataDefinitionItem& item : definition->second) definition_size += item.size;
    // A count of 0 stands for one element. With two 8-byte items a unit is 16 bytes, so a count of
    // 3 needs exactly 48 bytes of data.
    const uint64_t expected = static_cast<uint64_t>(a.array_count == 0 ? 1 : a.array_count) * a.unit_size;
    if (a.unit_size != definition_size || a.data.size() != expected) return E_FAIL;
    return S_OK;
  }

  // Neither the definition nor the type is checked at this point; a definition that is unknown or
  // empty when served yields no records.
  HRESULT operator()(RequestDataOnSimObjectTypeCall&) { return Pend(); }

  HRESULT operator()(AICreateNonATCAircraftCall& a) { return a.container_title.empty() ? E_FAIL : Pend(); }

  HRESULT operator()(AIRemoveObjectCall&) { return Pend(); }

  HRESULT operator()(RequestSystemStateCall& a) { return a.state.empty() ? E_FAIL : Pend(); }

  HRESULT operator()(TextCall&) { return S_OK; }

  HRESULT operator()(WeatherRequestInterpolatedObservationCall&) { return Pend(); }

  HRESULT operator()(WeatherRequestObservationAtStationCall& a) { return a.icao.empty() ? E_FAIL : Pend(); }

  HRESULT operator()(WeatherSetModeGlobalCall&) { return S_OK; }

  HRESULT operator()(WeatherSetObservationCall& a) { return a.metar.empty() ? E_FAIL : S_OK; }

 private:
  // Answered by the next Serve; the copy carries the call's send id.
  HRESULT Pend() {
    // Queued as a copy because call_ belongs to Submit and ends with it. Submit sets the send id
    // before the visit, so a failed answer can name it.
    connection_.pending.push_back(call_);
    connection_.pending.back().result = S_OK;
    return S_OK;
  }

  Server::State& state_;
  Connection& connection_;
  Call& call_;
};

// The object-data record for one object, or none when the definition is
// empty or (with the changed flag) nothing changed since the last send. The
// values are gathered item after item into one buffer, which is what an
// untagged record carries; a request's buffers are kept from send to send.
std::optional<Message> BuildObjectData(const Connection& connection, const ServerHooks& hooks,
                                       const SimObjectDataFields& fields, DataRequest* request) {
  const auto definition = connection.definitions.find(fields.define_id);
  if (definition == connection.definitions.end() || definition->second.empty()) return std::nullopt;
  const std::vector<DataDefinitionItem>& items = definition->second;

  // The lengths are summed first so that the buffer gets its final size before spans into it are
  // handed out.
  size_t total = 0;
  for (const DataDefinitionItem& item : items) total += item.size;
  std::vector<uint8_t> own_values;
  std::vector<uint8_t>& values = request != nullptr ? request->next_values : own_values;
  // Zeroing matters because the buffer is reused: an item that the hook leaves alone reads as zero
  // and not as an older value.
  values.assign(total, 0);
  size_t at = 0;
  for (const DataDefinitionItem& item : items) {
    if (hooks.object_data) hooks.object_data(fields.object_id, item, std::span<uint8_t>(values.data() + at, item.size));
    at += item.size;
  }

  // Without a request there are no earlier values to compare with, so answers by object type are
  // sent in full.
  const bool only_changed = (fields.flags & kDataRequestFlagChanged) != 0 && request != nullptr;
  // An item added since the last send makes the counts differ, and then all items count as
  // changed.
  const bool had_values = request != nullptr && request->last_sizes.size() == items.size();
  std::optional<Message> message;
  if ((fields.flags & kDataRequestFlagTagged) != 0) {
    std::vector<TaggedItem> tagged;
    // Offsets into the old values run separately, because an item's size may differ from the one
    // last sent.
    size_t last_at = 0;
    at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const uint32_t size = items[i].size;
      // The order of the tests matters: the old sizes are read when there are any, and the bytes
      // are compared when the sizes agree. With last values 10 and 20 and new ones 10 and 25, the
      // tagged record carries the second item alone, while an untagged one would carry both.
      const bool changed = !only_changed || !had_values || request->last_sizes[i] != size ||
                           std::memcmp(values.data() + at, request->last_values.data() + last_at, size) != 0;
      if (changed)
        tagged.push_back(TaggedItem{items[i].datum_id, std::vector<uint8_t>(values.begin() + at, values.begin() + at + size)});
      at += size;
      if (had_values) last_at += request->last_sizes[i];
    }
    if (!tagged.empty()) message = MakeSimObjectData(fields, tagged);
  } else {
    // Some item changed exactly when some item's size or the bytes differ.
    bool any_changed = !only_changed || !had_values;
    for (size_t i = 0; i < items.size() && !any_changed; ++i) any_changed = request->last_sizes[i] != items[i].size;
    any_changed = any_changed || values != request->last_values;
    if (any_changed) message = MakeSimObjectDataUntagged(fields, static_cast<uint32_t>(items.size()), values);
  }
  if (request != nullptr) {
    request->last_sizes.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) request->last_sizes[i] = items[i].size;
    // Must follow the building of the message, since values refers to next_values and holds the
    // older buffer after the swap.
    request->last_values.swap(values);
  }
  return message;
}

// Records name the user's aircraft by its actual object id even when the client asked through the
// alias.
uint32_t RecordObjectId(uint32_t requested) {
  return requested == kObjectIdUser ? kUserAircraftObjectId : requested;
}

// Answers one set-aside call by queueing its records; needs an open connection and the lock held.
// A failure becomes an exception record with the call's send id, by which the client can tell
// which call it was.
void AnswerPending(Server::State& state, const ServerHooks& hooks, const Call& call) {
  Connection& connection = *state.connection;
  auto& queue = state.queue;
  if (const auto* a = std::get_if<RequestSystemStateCall>(&call.args)) {
    // A missing hook counts as an unknown state and gives the same exception.
    const auto answer = hooks.system_state ? hooks.system_state(a->state) : std::nullopt;
    if (answer) {
      queue.push_back(MakeSystemState(a->request_id, answer->integer, answer->float_value, answer->text));
    } else {
      queue.push_back(MakeException(kExceptionError, call.send_id, 0));
    }
  } else if (const auto* a = std::get_if<AICreateNonATCAircraftCall>(&call.args)) {
    // Without a hook creation succeeds and ids are handed out in sequence. With one, the hook
    // picks the id or declines with an empty result.
    const std::optional<uint32_t> id =
        hooks.create_ai_object ? hooks.create_ai_object(*a) : std::optional<uint32_t>(state.next_ai_object_id++);
    if (id) {
      state.ai_objects.insert(*id);
      queue.push_back(MakeAssignedObjectId(a->request_id, *id));
    } else {
      queue.push_back(MakeException(kExceptionError, call.send_id, 0));
    }
  } else if (const auto* a = std::get_if<AIRemoveObjectCall>(&call.args)) {
    // The user's aircraft cannot be removed. A removal that succeeds queues no record, and for an
    // object known through the hook alone the erase does nothing.
    if (a->object_id != kObjectIdUser && a->object_id != kUserAircraftObjectId &&
        ObjectExists(state, hooks, a->object_id)) {
      state.ai_objects.erase(a->object_id);
    } else {
      queue.push_back(MakeException(kExceptionUnrecognizedId, call.send_id, 0));
    }
  } else if (const auto* a = std::get_if<RequestDataOnSimObjectTypeCall>(&call.args)) {
    const std::vector<uint32_t> objects =
        hooks.objects_in_radius ? hooks.objects_in_radius(a->object_type, a->radius_m) : std::vector<uint32_t>();
    // Three objects are numbered 1 of 3, 2 of 3 and 3 of 3, in the hook's order. When none is
    // found, the client gets no record at all.
    for (size_t k = 0; k < objects.size(); ++k) {
      SimObjectDataFields fields{kRecvIdSimObjectDataByType, a->request_id, objects[k], a->define_id, 0,
                                 static_cast<uint32_t>(k + 1), static_cast<uint32_t>(objects.size())};
      if (auto message = BuildObjectData(connection, hooks, fields, nullptr)) queue.push_back(std::move(*message));
    }
  } else {
    WeatherRequest request;
    // Both weather calls are brought into one request: by position it has no station name, by
    // station its coordinates are zero.
    if (const auto* w = std::get_if<WeatherRequestInterpolatedObservationCall>(&call.args)) {
      request = WeatherRequest{w->request_id, {}, w->latitude_deg, w->longitude_deg, w->altitude_ft};
    } else if (const auto* s = std::get_if<WeatherRequestObservationAtStationCall>(&call.args)) {
      request = WeatherRequest{s->request_id, s->icao, 0.0f, 0.0f, 0.0f};
    } else {
      return;
    }
    const auto text = hooks.weather_observation ? hooks.weather_observation(request) : std::nullopt;
    if (text) {
      queue.push_back(MakeWeatherObservation(request.request_id, *text));
    } else {
      queue.push_back(MakeException(kExceptionWeatherUnableToGetObservation, call.send_id, 0));
    }
  }
}

// Serves one object request if it is due; false when the request has ended.
bool ServeDataRequest(Server::State& state, const ServerHooks& hooks, DataRequest& request, bool second_elapsed) {
  const RequestDataOnSimObjectCall& a = request.call;
  // Frame requests are due at each Serve, those by the second when the caller says that a second
  // has passed. A request that is not due leaves its period count alone, so origin and interval
  // are counted in the request's own periods.
  const bool due = a.period == kPeriodOnce || a.period == kPeriodVisualFrame || a.period == kPeriodSimFrame ||
                   (a.period == kPeriodSecond && second_elapsed);
  if (!due) return true;
  // Tested before origin and interval, so a vanished object ends the request even in a period that
  // would have been skipped.
  if (!ObjectExists(state, hooks, a.object_id)) {
    state.queue.push_back(MakeException(kExceptionUnrecognizedId, request.send_id, 0));
    return false;
  }
  // origin: periods to let pass before the first send; interval: periods
  // skipped between sends; limit: sends before the request ends (0 = none).
  if (a.period != kPeriodOnce) {
    // With origin 2 and interval 1, periods 0 and 1 pass, 2 is sent, 3 is skipped and 4 is sent.
    // Testing n against origin first keeps the unsigned difference from wrapping, and the 64-bit
    // sum keeps the largest interval from giving a divisor of 0.
    const uint64_t n = request.periods_due++;
    if (n < a.origin || (n - a.origin) % (static_cast<uint64_t>(a.interval) + 1) != 0) return true;
  }
  SimObjectDataFields fields{kRecvIdSimObjectData, a.request_id, RecordObjectId(a.object_id), a.define_id, a.flags,
                             1, 1};
  if (auto message = BuildObjectData(*state.connection, hooks, fields, &request)) {
    state.queue.push_back(std::move(*message));
    ++request.sends;
  }
  // A one-time request ends after this attempt even if an empty definition gave no record.
  if (a.period == kPeriodOnce) return false;
  // With a limit of 3, the third record queued ends the request.
  return a.limit == 0 || request.sends < a.limit;
}

// Delivers queued records one at a time and returns how many. delivery_mutex is taken before
// g_mutex, and code holding g_mutex must not call this. It is recursive because a dispatch
// procedure may set a procedure again and so come back here on the same thread.
size_t PumpState(const std::shared_ptr<Server::State>& state, size_t max_messages) {
  std::lock_guard delivery(state->delivery_mutex);
  size_t budget = 0;
  {
    std::lock_guard lock(g_mutex);
    // Fixed at the start, so records queued by the procedure itself wait for a later pump and
    // cannot keep this loop running.
    budget = std::min(max_messages, state->queue.size());
  }
  size_t delivered = 0;
  while (delivered < budget) {
    Message message;
    DispatchProc procedure = nullptr;
    void* context = nullptr;
    {
      std::lock_guard lock(g_mutex);
      // Looked at afresh for each record, as the last callback may have closed the connection,
      // removed the procedure or emptied the queue by a nested delivery. Records left over stay
      // queued.
      if (!state->connection || state->connection->procedure == nullptr || state->queue.empty()) break;
      // Moved out of the queue, so the bytes stay valid throughout the callback even if the queue
      // is cleared meanwhile.
      message = std::move(state->queue.front());
      state->queue.pop_front();
      procedure = state->connection->procedure;
      context = state->connection->context;
    }
    // Unlocked: the procedure calls the client library back.
    procedure(reinterpret_cast<const RecvHeader*>(message.data()), static_cast<uint32_t>(message.size()), context);
    ++delivered;
  }
  return delivered;
}

}  // namespace

namespace detail {

HRESULT SubmitOpen(HANDLE* handle, OpenCall open) {
  Call call{std::move(open)};
  std::shared_ptr<const ServerHooks> hooks;
  {
    std::lock_guard lock(g_mutex);
    Server::State* state = g_attached.get();
    // With no server attached the call leaves no trace: it is neither recorded nor observed.
    if (state == nullptr) return E_FAIL;
    hooks = state->hooks;
    if (hooks->refuse_call && hooks->refuse_call(call)) {
      // A refused open leaves an existing connection untouched and the caller's handle unwritten.
      call.result = E_FAIL;
    } else {
      // A new open displaces the current connection, whose handle then no longer matches. It also
      // discards records queued beforehand, so the greeting comes first.
      EndConnection(*state);
      Connection& connection = state->connection.emplace();
      connection.serial = g_next_serial++;
      connection.client_name = std::get<OpenCall>(call.args).name;
      state->queue.push_front(MakeOpen(state->application_name, state->version[0], state->version[1],
                                       state->version[2], state->version[3]));
      call.connection = connection.serial;
      call.send_id = state->next_send_id++;
      *handle = HandleOf(connection.serial);
    }
    Record(*state, call);
  }
  // Called after unlocking, with the hook set copied earlier, so the observer may use the server.
  if (hooks->call_observer) hooks->call_observer(call);
  return call.result;
}

HRESULT Submit(HANDLE handle, CallArgs args) {
  Call call{std::move(args)};
  std::shared_ptr<Server::State> state;
  std::shared_ptr<const ServerHooks> hooks;
  bool deliver_now = false;
  {
    std::lock_guard lock(g_mutex);
    state = g_attached;
    if (state == nullptr) return E_FAIL;
    hooks = state->hooks;
    // The serial comparison turns away handles from a closed or displaced connection.
    const bool is_open = state->connection && handle != nullptr && SerialOf(handle) == state->connection->serial;
    // Noted before the call is applied, because a close destroys the connection.
    if (is_open) call.connection = state->connection->serial;
    // refuse_call is asked about calls on an open handle alone; others fail without it.
    if (!is_open || (hooks->refuse_call && hooks->refuse_call(call))) {
      call.result = E_FAIL;
    } else {
      // Lent in advance because requests copy it while being applied; the counter moves on success
      // alone. After send id 5, a failed call is recorded with 0 and the next accepted one gets 6.
      call.send_id = state->next_send_id;
      call.result = std::visit(CallApplier(*state, call), call.args);
      if (Succeeded(call.result)) {
        ++state->next_send_id;
      } else {
        call.send_id = 0;
      }
    }
    const auto* dispatch = std::get_if<CallDispatchCall>(&call.args);
    // Delivery is decided under the lock but done after it, since PumpState takes the same mutex.
    // The client's procedure then runs before its CallDispatch call returns.
    deliver_now = dispatch != nullptr && dispatch->procedure != nullptr && Succeeded(call.result) &&
                  state->deliver_during_call_dispatch;
    Record(*state, call);
  }
  if (hooks->call_observer) hooks->call_observer(call);
  if (deliver_now) PumpState(state, SIZE_MAX);
  return call.result;
}

}  // namespace detail

Server::Server() : state_(std::make_shared<State>()) {}

Server::~Server() { Detach(); }

// Fails while another server is attached; attaching the same one again succeeds and changes
// nothing.
bool Server::Attach() {
  std::lock_guard lock(g_mutex);
  if (g_attached != nullptr && g_attached != state_) return false;
  g_attached = state_;
  return true;
}

void Server::Detach() {
  std::lock_guard lock(g_mutex);
  // A server that is not attached must not disturb the one that is, which also makes a second
  // detach or the destructor harmless.
  if (g_attached != state_) return;
  g_attached.reset();
  // Ending the connection keeps an old handle from working again if this server is attached later.
  if (state_->connection) EndConnection(*state_);
}

bool Server::IsAttached() const {
  std::lock_guard lock(g_mutex);
  return g_attached == state_;
}

void Server::SetHooks(ServerHooks hooks) {
  // Built before locking; calls already under way finish with the set they copied.
  auto shared = std::make_shared<const ServerHooks>(std::move(hooks));
  std::lock_guard lock(g_mutex);
  state_->hooks = std::move(shared);
}

void Server::SetApplication(std::string name, uint32_t version_major, uint32_t version_minor, uint32_t build_major,
                            uint32_t build_minor) {
  std::lock_guard lock(g_mutex);
  // Used when the greeting is built, so a change reaches clients that connect afterwards.
  state_->application_name = std::move(name);
  state_->version[0] = version_major;
  state_->version[1] = version_minor;
  state_->version[2] = build_major;
  state_->version[3] = build_minor;
}

void Server::SetDeliverDuringCallDispatch(bool deliver) {
  std::lock_guard lock(g_mutex);
  state_->deliver_during_call_dispatch = deliver;
}

void Server::SetCallRecording(bool record) {
  std::lock_guard lock(g_mutex);
  state_->record_calls = record;
}

bool Server::Queue(Message message) {
  // The header's size field has 32 bits, so a longer record could not state its length.
  if (message.size() < sizeof(RecvHeader) || message.size() > UINT32_MAX) return false;
  RecvHeader header;
  std::memcpy(&header, message.data(), sizeof header);
  // The stated size must match the actual one, because readers of the record rely on it. The
  // record is accepted without a connection too, but the next open discards it.
  if (header.size != message.size()) return false;
  std::lock_guard lock(g_mutex);
  state_->queue.push_back(std::move(message));
  return true;
}

namespace {

// Builds a record for each matching subscription with the client's own event id. A name subscribed
// under two ids gives two records and a result of 2; no connection gives 0. make runs under the
// lock and must not call the server.
template <class Make>
int QueueToSubscribers(Server::State& state, std::string_view name, Make make) {
  std::lock_guard lock(g_mutex);
  if (!state.connection) return 0;
  int queued = 0;
  for (const auto& [event_id, subscribed] : state.connection->subscriptions) {
    if (!SameNameIgnoringCase(subscribed, name)) continue;
    state.queue.push_back(make(event_id));
    ++queued;
  }
  return queued;
}

}  // namespace

int Server::QueueSystemEvent(std::string_view name, uint32_t data) {
  return QueueToSubscribers(*state_, name, [&](uint32_t id) { return MakeEvent(id, data); });
}

int Server::QueueFrameEvent(float frame_rate, float sim_speed) {
  return QueueToSubscribers(*state_, "frame", [&](uint32_t id) { return MakeEventFrame(id, frame_rate, sim_speed); });
}

int Server::QueueFilenameEvent(std::string_view name, std::string_view file_name, uint32_t flags) {
  return QueueToSubscribers(*state_, name, [&](uint32_t id) { return MakeEventFilename(id, file_name, flags); });
}

int Server::QueueObjectAddRemoveEvent(std::string_view name, uint32_t object_id, uint32_t object_type) {
  return QueueToSubscribers(*state_, name,
                            [&](uint32_t id) { return MakeEventObjectAddRemove(id, object_id, object_type); });
}

size_t Server::QueuedMessages() const {
  std::lock_guard lock(g_mutex);
  return state_->queue.size();
}

// Does one round of the host's work, filling the queue without delivering. Without a connection it
// does nothing.
void Server::Serve(bool second_elapsed) {
  std::lock_guard lock(g_mutex);
  State& state = *state_;
  if (!state.connection) return;
  const ServerHooks& hooks = *state.hooks;
  // Taken out as a whole, so each call is answered once.
  const std::vector<Call> pending = std::exchange(state.connection->pending, {});
  // Set-aside calls come before the standing requests, so an object created or removed in this
  // round already counts as such when its data is served below.
  for (const Call& call : pending) AnswerPending(state, hooks, call);
  auto& requests = state.connection->data_requests;
  for (auto it = requests.begin(); it != requests.end();) {
    // Both branches yield the next request, and erasing keeps the remaining ones in request order.
    it = ServeDataRequest(state, hooks, *it, second_elapsed) ? it + 1 : requests.erase(it);
  }
}

size_t Server::Pump(size_t max_messages) { return PumpState(state_, max_messages); }

std::vector<Call> Server::Calls() const {
  std::lock_guard lock(g_mutex);
  return state_->calls;
}

void Server::ClearCalls() {
  std::lock_guard lock(g_mutex);
  state_->calls.clear();
}

bool Server::IsConnected() const {
  std::lock_guard lock(g_mutex);
  return state_->connection.has_value();
}

std::string Server::ClientName() const {
  std::lock_guard lock(g_mutex);
  return state_->connection ? state_->connection->client_name : std::string();
}

bool Server::HasDispatchProcedure() const {
  std::lock_guard lock(g_mutex);
  return state_->connection && state_->connection->procedure != nullptr;
}

// Returns a copy, which later client calls do not change. No connection and an unknown id both
// give an empty list.
std::vector<DataDefinitionItem> Server::DataDefinition(uint32_t define_id) const {
  std::lock_guard lock(g_mutex);
  if (!state_->connection) return {};
  const auto found = state_->connection->definitions.find(define_id);
  return found != state_->connection->definitions.end() ? found->second : std::vector<DataDefinitionItem>();
}

std::optional<uint32_t> Server::SubscribedEventId(std::string_view name) const {
  std::lock_guard lock(g_mutex);
  if (!state_->connection) return std::nullopt;
  // The map is ordered by event id, so with several subscriptions to one name the lowest id is
  // returned.
  for (const auto& [event_id, subscribed] : state_->connection->subscriptions) {
    if (SameNameIgnoringCase(subscribed, name)) return event_id;
  }
  return std::nullopt;
}

}  // namespace simconnect
