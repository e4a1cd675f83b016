#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Writes a navigation database file in SQLite form. Everything goes into
// "<path>.tmp" inside one transaction; Commit closes that file and renames it
// over path, so a failed build never leaves a half-written database behind.
class NavDbWriter {
 public:
  using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;

  explicit NavDbWriter(std::string path);
  ~NavDbWriter();  // an uncommitted file is removed
  NavDbWriter(const NavDbWriter&) = delete;
  NavDbWriter& operator=(const NavDbWriter&) = delete;

  // Runs SQL text of any number of statements.
  bool Exec(std::string_view sql);
  // Runs the SQL text of a file.
  bool ExecFile(const std::string& sql_path);
  // One row into a table, every value bound; columns in table order.
  bool Insert(const std::string& table, const std::vector<Value>& values);
  bool Commit();

  // What went wrong, naming the file; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  void Abandon();

  std::string path_;
  std::string temp_path_;
  sqlite3* db_ = nullptr;
  std::map<std::pair<std::string, size_t>, sqlite3_stmt*> inserts_;
  std::string error_;
};
