/*
 * Runs read queries through the OLE DB style classes against a real Jet file and compares rows,
 * types and error codes with known contents. The fixture opens source, then session, and the tests
 * share one command that they reopen with new SQL. A test moves to a row first and then reads it
 * by 1-based ordinal through helpers that also check the column type. Refused statements are
 * checked by their exact error code and text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/database/OleDb.h"
#include "tests/support/FetchedFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace oledb;

class MdbCommandTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
  // an open session.
  void SetUp() override {
    path_ = FruitMdbPath();
    if (path_.empty()) GTEST_SKIP() << "fruit.mdb of npm package mdb 0.1.0 could not be fetched";
    ASSERT_EQ(source_.OpenFromInitializationString("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" +
                                                   QuoteInitValue(path_) + ";User ID=admin;Password=;"),
              S_OK);
    ASSERT_EQ(session_.Open(source_), S_OK);
  }

  // Starts with MoveFirst, so the count covers the whole rowset wherever the cursor stood. An
  // error code ends the loop just as the end of the rows does.
  int CountRows() {
    int n = 0;
    for (HRESULT hr = command_.MoveFirst(); hr == S_OK; hr = command_.MoveNext()) ++n;
    return n;
  }
  // The length is in bytes and the text is UTF-16, low byte first, so every second byte is taken:
  // "Apple" is 10 bytes, read at 0, 2, 4, 6 and 8. This holds only for characters below 256.
  std::string Text(size_t ordinal) {
    uint32_t length = 0;
    uint16_t type = 0;
    EXPECT_TRUE(command_.GetColumnType(ordinal, &type));
    EXPECT_EQ(type, DBTYPE_WSTR);
    EXPECT_TRUE(command_.GetLength(ordinal, &length));
    const auto* units = static_cast<const unsigned char*>(command_.GetValue(ordinal));
    std::string s;
    for (uint32_t i = 0; i + 1 < length; i += 2) s += static_cast<char>(units[i]);
    return s;
  }
  int32_t Long(size_t ordinal) {
    uint16_t type = 0;
    EXPECT_TRUE(command_.GetColumnType(ordinal, &type));
    EXPECT_EQ(type, DBTYPE_I4);
    int32_t v = 0;
    // Copied rather than cast, so the value needs no particular alignment in the row buffer.
    std::memcpy(&v, command_.GetValue(ordinal), sizeof v);
    return v;
  }

  std::string path_;
  CDataSource source_;
  CSession session_;
  CCommand command_;
};

TEST_F(MdbCommandTest, TablesAndTheirRowCounts) {
  // Names with a space or a slash need the brackets to be read as one table name.
  const std::pair<const char*, int> tables[] = {
      {"Fruit", 37}, {"[Fruit Salad]", 18}, {"[Veggie Salad]", 4}, {"[Muffin/Bread]", 13}, {"Dried", 12}};
  for (const auto& [table, rows] : tables) {
    ASSERT_EQ(command_.Open(session_, std::string("SELECT * FROM ") + table), S_OK) << table;
    EXPECT_EQ(CountRows(), rows) << table;
    command_.Close();
  }
  // A missing table has its own code here, apart from the one for statements that are refused.
  EXPECT_EQ(command_.Open(session_, "SELECT * FROM Navaids"), DB_E_NOTABLE);
}

TEST_F(MdbCommandTest, ColumnsByPositionAgreeWithTheFile) {
  ASSERT_EQ(command_.Open(session_, "SELECT * FROM Fruit"), S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  ASSERT_EQ(command_.GetColumnCount(), 11u);
  // Fruit, Fiber, Fat, Protien, Sugar, Vit A, Vit C, Vit B1, Vit B2, Vit B6, Vit E
  struct Row {
    const char* fruit;
    int32_t values[10];
  };
  const Row rows[] = {
      {"Apple", {2, 0, 0, 12, 2, 15, 0, 0, 0, 0}},
      {"Apricot", {2, 0, 1, 8, 420, 5, 0, 0, 0, 0}},
      {"Avocado", {0, 10, 2, 7, 20, 17, 0, 0, 0, 3}},
      {"Banana", {3, 0, 1, 20, 3, 10, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fruit);
    EXPECT_EQ(Text(1), row.fruit);
    // Ordinal 1 is the name, so values[c] sits at ordinal c + 2: Apricot's 420 is values[4],
    // column 6.
    for (size_t c = 0; c < 10; ++c) EXPECT_EQ(Long(c + 2), row.values[c]) << "column " << c + 2;
    // The step after Banana must succeed too, which leaves the cursor on a fifth row for the check
    // below.
    ASSERT_EQ(command_.MoveNext(), S_OK);
  }
  uint32_t status = 0;
  // The cursor is on a valid row, so the refusal can only come from ordinal 12 lying past the 11
  // columns.
  EXPECT_FALSE(command_.GetStatus(12, &status));
}

TEST_F(MdbCommandTest, EqualityFiltersUseTheBoundValues) {
  // The select list reverses the table's order, so ordinals must follow the statement: 1 is the
  // number, 2 the name.
  ASSERT_EQ(command_.Open(session_, "SELECT [Vit C], Fruit FROM Fruit WHERE Fruit = ?", {std::string("blackberry")}),
            S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);  // Jet compares texts without regard to case
  EXPECT_EQ(Long(1), 150);
  EXPECT_EQ(Text(2), "Blackberry");
  EXPECT_EQ(command_.MoveNext(), DB_S_ENDOFROWSET);

  // Values bind in marker order, each with its own type. Apple has Sugar 12 and matches by name;
  // Banana matches by Sugar 20.
  ASSERT_EQ(command_.Open(session_, "SELECT * FROM Fruit WHERE Sugar = ? OR Fruit = ?",
                          {int32_t{20}, std::string("Apple")}),
            S_OK);
  std::vector<std::string> names;
  for (HRESULT hr = command_.MoveFirst(); hr == S_OK; hr = command_.MoveNext()) names.push_back(Text(1));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "Apple");
  EXPECT_EQ(names[1], "Banana");
}

TEST_F(MdbCommandTest, TopGivesAtMostThatManyRowsInTheTablesOrder) {
  // The counter is not reset here, so only its growth is compared. Exactly 5 shows that the limit
  // stops the reading itself and does not merely hide later rows.
  const uint64_t fetched_before = FetchedRowCount();
  ASSERT_EQ(command_.Open(session_, "SELECT TOP 5 * FROM Fruit"), S_OK);
  EXPECT_EQ(CountRows(), 5);
  EXPECT_EQ(FetchedRowCount() - fetched_before, 5u);
  ASSERT_EQ(command_.Open(session_, "SELECT TOP 100 * FROM Fruit"), S_OK);
  EXPECT_EQ(CountRows(), 37) << "fewer rows than asked for";
  // Apple and Banana both match, as the test above shows; the limit keeps the first in table
  // order.
  ASSERT_EQ(command_.Open(session_, "SELECT TOP 1 Fruit FROM Fruit WHERE Sugar = ? OR Fruit = ?",
                          {int32_t{20}, std::string("Apple")}),
            S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  EXPECT_EQ(Text(1), "Apple");
  EXPECT_EQ(command_.MoveNext(), DB_S_ENDOFROWSET);
  // A zero, non-numeric or absent count is an error, not a query without a limit.
  for (const char* sql : {"SELECT TOP 0 * FROM Fruit", "SELECT TOP x * FROM Fruit", "SELECT TOP * FROM Fruit"})
    EXPECT_EQ(command_.Open(session_, sql), DB_E_ERRORSINCOMMAND) << sql;
}

// The stand-in logs nothing itself: it tells its caller why, and the caller logs.
TEST_F(MdbCommandTest, OtherStatementsAndWritesAreRefusedWithTheReason) {
  LogCapture log;
  // The last statement has as many markers as values, so its refusal is due to mixing AND with OR,
  // not to a wrong count.
  for (const char* sql : {"DELETE FROM Fruit", "UPDATE Fruit SET Fat = ?", "SELECT * FROM Fruit ORDER BY Fruit",
                          "SELECT * FROM Fruit WHERE Fat > ?", "SELECT * FROM Fruit WHERE Fat = ? AND Fiber = ? OR Fruit = ?"}) {
    EXPECT_EQ(command_.Open(session_, sql, {int32_t{1}, int32_t{1}, int32_t{1}}), DB_E_ERRORSINCOMMAND) << sql;
    EXPECT_EQ(command_.ErrorText(), std::string("Database: statement not supported on this file: ") + sql) << sql;
  }
  EXPECT_TRUE(log.lines().empty());
  // The same form with a value is accepted elsewhere in these tests; here the one marker has
  // nothing to fill it.
  EXPECT_EQ(command_.Open(session_, "SELECT * FROM Fruit WHERE Fat = ?"), DB_E_ERRORSINCOMMAND);  // no value bound
}

}  // namespace
