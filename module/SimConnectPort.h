#pragma once
// The stand-in host's way to the SimConnect server inside the module: the
// server lives beside the client calls (in the module), so the host, which
// loads the module at run time, reaches it through this table of plain
// functions. The host hands over its world model as callbacks; the module's
// side turns the server's hooks into those callbacks and the client's writes
// into write_datum calls, one per definition item.
//
// Threads: every function belongs to the host's thread. The callbacks run on
// the thread that serves or pumps (the host's), and write_datum also on a
// thread of the module that writes outside its dispatch procedure.
#include <cstdint>

namespace simconnect {

struct SimConnectWorld {
  void* context;
  // Fills the value of a datum of an object (value arrives zero-filled, size
  // bytes as the item's data type gives). Units may be null.
  void (*read_datum)(void* context, uint32_t object_id, const char* name, const char* units, uint32_t data_type,
                     uint8_t* value, uint32_t size);
  // One item of data the client set on an object.
  void (*write_datum)(void* context, uint32_t object_id, const char* name, const char* units, uint32_t data_type,
                      const uint8_t* value, uint32_t size);
  // Answer to a system state request: true with text (terminated within
  // capacity) and the two numbers; false when the host has no such state.
  bool (*system_state)(void* context, const char* state, char* text, uint32_t capacity, uint32_t* integer,
                       float* float_value);
  // Objects of a type within a radius of the user aircraft: writes at most
  // capacity ids, returns how many there are. May be null (none).
  uint32_t (*objects_in_radius)(void* context, uint32_t object_type, uint32_t radius_m, uint32_t* ids,
                                uint32_t capacity);
  // Observation text for a weather request (icao empty for an interpolated
  // one); false when there is none. May be null (none).
  bool (*weather_observation)(void* context, const char* icao, float latitude_deg, float longitude_deg,
                              float altitude_ft, char* text, uint32_t capacity);
  // An event the client sent to an object under the host's event name, with
  // its data word. May be null (events change nothing).
  void (*client_event)(void* context, uint32_t object_id, const char* event_name, uint32_t data);
};

struct SimConnectPort {
  uint32_t version;
  // Creates the server with the world as its answers and makes it the one the
  // client calls reach; false when a server is already attached or world
  // lacks read_datum, write_datum or system_state. The world must outlive the
  // attachment.
  bool (*attach)(const SimConnectWorld* world);
  // Ends the connection and frees the server.
  void (*detach)();
  // True while a client has a connection open and has handed over its
  // dispatch procedure; name (terminated within capacity) is its client name.
  bool (*client_connected)(char* name, uint32_t capacity);
  // System events to the client's subscriptions; each returns the records queued.
  int32_t (*queue_frame)(float frame_rate, float sim_speed);
  int32_t (*queue_system_event)(const char* name, uint32_t data);
  int32_t (*queue_filename_event)(const char* name, const char* file_name);
  // Answers the requests due (second_elapsed: the once-a-second ones too),
  // then delivers what is queued; returns the messages delivered.
  uint32_t (*serve_and_pump)(bool second_elapsed);
};

inline constexpr uint32_t kSimConnectPortVersion = 1;
inline constexpr const char* kSimConnectPortSymbol = "kvz27_SimConnectPort";
using SimConnectPortEntry = const SimConnectPort* (*)();

}  // namespace simconnect
