#include "tools/NavDbWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

NavDbWriter::NavDbWriter(std::string path) : path_(std::move(path)), temp_path_(path_ + ".tmp") {
  std::remove(temp_path_.c_str());
  if (sqlite3_open_v2(temp_path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail(db_ ? sqlite3_errmsg(db_) : "cannot open");
    return;
  }
  // The file is built in one go and renamed afterwards: no journal is needed.
  Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
}

NavDbWriter::~NavDbWriter() { Abandon(); }

bool NavDbWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = path_ + ": " + what;
  return false;
}

void NavDbWriter::Abandon() {
  for (auto& [key, stmt] : inserts_) sqlite3_finalize(stmt);
  inserts_.clear();
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
    std::remove(temp_path_.c_str());
  }
}

bool NavDbWriter::Exec(std::string_view sql) {
  if (!db_ || !error_.empty()) return false;
  char* message = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string what = message ? message : "SQL error";
    sqlite3_free(message);
    return Fail(what);
  }
  return true;
}

bool NavDbWriter::ExecFile(const std::string& sql_path) {
  std::ifstream in(sql_path, std::ios::binary);
  if (!in) return Fail("cannot read " + sql_path);
  std::ostringstream text;
  text << in.rdbuf();
  if (!Exec(text.str())) {
    error_ += " (in " + sql_path + ")";
    return false;
  }
  return true;
}

bool NavDbWriter::Insert(const std::string& table, const std::vector<Value>& values) {
  if (!db_ || !error_.empty() || values.empty()) return false;
  sqlite3_stmt*& stmt = inserts_[{table, values.size()}];
  if (!stmt) {
    std::string sql = "INSERT INTO \"" + table + "\" VALUES (?";
    for (size_t i = 1; i < values.size(); ++i) sql += ", ?";
    sql += ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return Fail(sqlite3_errmsg(db_));
  }
  sqlite3_reset(stmt);
  for (size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const Value& v = values[i];
    if (const auto* n = std::get_if<int64_t>(&v)) {
      sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* x = std::get_if<double>(&v)) {
      sqlite3_bind_double(stmt, index, *x);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(stmt, index);
    }
  }
  if (sqlite3_step(stmt) != SQLITE_DONE) return Fail(sqlite3_errmsg(db_));
  return true;
}

bool NavDbWriter::Commit() {
  if (!Exec("COMMIT;")) {
    Abandon();
    return false;
  }
  for (auto& [key, stmt] : inserts_) sqlite3_finalize(stmt);
  inserts_.clear();
  const int rc = sqlite3_close(db_);
  db_ = nullptr;
  if (rc != SQLITE_OK) {
    std::remove(temp_path_.c_str());
    return Fail("close failed");
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    std::remove(temp_path_.c_str());
    return Fail("cannot rename the new file into place");
  }
  return true;
}
