// Loading large results: the in-memory table keeps its rows in blocks and the
// connections hand whole blocks over. These tests cross block boundaries
// (TnClientDataSet::kBulkBlockRows rows) on every path that stores rows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"

using namespace nrw;

namespace {

constexpr int kBlock = TnClientDataSet::kBulkBlockRows;
constexpr int kDateTimeRow = 2 * kBlock + 100;  // in the third block

std::unique_ptr<TnClientDataSet> NewTable() {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NOME", ftString, 40);
  ds->FieldDefs().Add("VALOR", ftFloat);
  ds->FieldDefs().Add("DIA", ftDate);
  ds->CreateDataSet();
  return ds;
}

// Row i: a long name (kept on the heap) so that moves and copies are seen.
std::string Name(int i) { return "cliente de numero " + std::to_string(i) + " com nome longo"; }

void AddRows(std::vector<Variant>& values, int from, int to) {
  for (int i = from; i < to; ++i) {
    values.emplace_back(i);
    values.emplace_back(Name(i));
    values.emplace_back(i * 0.5);
    values.push_back(Variant::Date(45000 + i % 700));
  }
}

// Every row in natural order, as AddRows made them.
void ExpectRows(TnClientDataSet& ds, int count) {
  ASSERT_EQ(ds.RecordCount(), count);
  int i = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
    ASSERT_EQ(ds.Fields(0)->AsInteger(), i);
    ASSERT_EQ(ds.Fields(1)->AsString(), Name(i));
    ASSERT_EQ(ds.Fields(2)->AsFloat(), i * 0.5);
    ASSERT_EQ(ds.Fields(3)->AsDateTime(), 45000 + i % 700);
  }
  EXPECT_EQ(i, count);
}

// Rows handed over in pieces of various sizes: whole blocks are taken over,
// the others copied row by row; the table reads the same either way.
TEST(DatasetBlocks, BulkAppendRowsAcrossBlocks) {
  struct Case {
    const char* Label;
    std::vector<int> Pieces;
  };
  const Case cases[] = {
      {"nothing", {0}},
      {"one row", {1}},
      {"one block short", {kBlock - 1}},
      {"exactly one block", {kBlock}},
      {"whole blocks then a partial one", {kBlock, kBlock, 3}},
      {"partial first, then whole blocks", {1000, kBlock, kBlock, 7}},
      {"many small pieces", {kBlock / 2, kBlock / 2 + 1, kBlock / 2, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    auto ds = NewTable();
    ds->BeginBulkLoad();
    int total = 0;
    for (int n : c.Pieces) {
      std::vector<Variant> values;
      AddRows(values, total, total + n);
      total += n;
      ds->BulkAppendRows(std::move(values));
    }
    ds->EndBulkLoad();
    ExpectRows(*ds, total);
    EXPECT_EQ(ds->TotalRecordCount(), total);
    if (total == 0) continue;

    // Sorted descending by value through a text key, found by key, copied.
    ds->SetIndexFieldNames("VALOR");
    ds->Last();
    EXPECT_EQ(ds->Fields(0)->AsInteger(), total - 1);
    ASSERT_TRUE(ds->FindKey({Variant((total - 1) * 0.5)}));
    EXPECT_EQ(ds->Fields(1)->AsString(), Name(total - 1));
    auto copy = ds->Clone();
    copy->SetIndexFieldNames("");
    ExpectRows(*copy, total);
  }
}

TEST(DatasetBlocks, BulkAppendRowsConvertsAndChecksShape) {
  auto ds = NewTable();
  ds->BeginBulkLoad();
  // Text for a date, an integer for a float, a number for a text.
  ds->BulkAppendRows({Variant(7), Variant(12), Variant(3), Variant("25/12/2024")});
  ds->EndBulkLoad();
  ds->First();
  EXPECT_EQ(ds->Fields(1)->Value().Type(), VarType::String);
  EXPECT_EQ(ds->Fields(1)->AsString(), "12");
  EXPECT_EQ(ds->Fields(2)->Value().Type(), VarType::Float);
  EXPECT_EQ(ds->Fields(3)->Value().Type(), VarType::Date);
  EXPECT_EQ(ds->Fields(3)->AsString(), "25/12/2024");

  // Values that do not make whole rows are refused and leave the table as it was.
  EXPECT_THROW(ds->BulkAppendRows({Variant(1), Variant("x"), Variant(1.0)}), EDatabaseError);
  EXPECT_EQ(ds->TotalRecordCount(), 1);
  // A value that cannot be the field's kind is refused as by BulkAppend.
  EXPECT_THROW(ds->BulkAppendRows({Variant(1), Variant("x"), Variant(1.0), Variant("not a date")}), EConvertError);

  TnClientDataSet closed;
  EXPECT_THROW(closed.BulkAppendRows({}), EDatabaseError);
}

// Row by row (Append/Post), editing and deleting on both sides of a block
// boundary, emptying and filling again.
TEST(DatasetBlocks, EditingAcrossBlocks) {
  auto ds = NewTable();
  const int total = 2 * kBlock + 10;
  for (int i = 0; i < total; ++i) ds->AppendRecord({Variant(i), Variant(Name(i)), Variant(i * 0.5), Variant::Date(45000 + i % 700)});
  ExpectRows(*ds, total);

  ds->SetRecNo(kBlock + 1);  // first row of the second block
  ds->Edit();
  ds->Fields(1)->SetAsString("editado");
  ds->Post();
  ds->SetRecNo(kBlock);  // last row of the first block
  ds->Delete();
  EXPECT_EQ(ds->RecordCount(), total - 1);
  EXPECT_EQ(ds->Fields(1)->AsString(), "editado");
  EXPECT_EQ(ds->Fields(0)->AsInteger(), kBlock);

  ds->SetFilter("NOME = 'editado'");
  ds->SetFiltered(true);
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->SetFiltered(false);

  ds->EmptyDataSet();
  EXPECT_TRUE(ds->IsEmpty());
  std::vector<Variant> values;
  AddRows(values, 0, kBlock + 1);
  ds->BulkAppendRows(std::move(values));
  ds->EndBulkLoad();
  ExpectRows(*ds, kBlock + 1);
}

// ---- queries -------------------------------------------------------------------

// 2.5 blocks of rows with a typed column of every kind and expression columns
// that SQLite (or the server) types from their values.
void CheckLargeResult(TnConnection& conn, const std::string& series) {
  const int total = 2 * kBlock + kBlock / 2;
  const std::string sql =
      "select N as ID, cast('nome ' || N as varchar(40)) as NOME, cast(N * 0.5 as numeric(15,2)) as VALOR, "
      // an expression with a fractional value only in the third block
      "case when N = " + std::to_string(2 * kBlock + 5) + " then 1.5 else N end as MISTO, "
      // an integer beyond 32 bits only in the last row
      "case when N = " + std::to_string(total) + " then 5000000000 else N end as GRANDE "
      "from " + series + " where N <= " + std::to_string(total) + " order by N";
  auto ds = conn.Query(sql, Variant());
  ASSERT_EQ(ds->RecordCount(), total);
  EXPECT_EQ(ds->FieldByName("MISTO")->DataType(), ftFloat);
  EXPECT_EQ(ds->FieldByName("GRANDE")->DataType(), ftLargeint);
  int n = 1;
  for (ds->First(); !ds->Eof(); ds->Next(), ++n) {
    ASSERT_EQ(ds->Fields(0)->AsInteger(), n);
    ASSERT_EQ(ds->Fields(1)->AsString(), "nome " + std::to_string(n));
    ASSERT_DOUBLE_EQ(ds->Fields(2)->AsFloat(), n * 0.5);
    ASSERT_EQ(ds->Fields(3)->Value().Type(), VarType::Float);
    ASSERT_DOUBLE_EQ(ds->Fields(3)->AsFloat(), n == 2 * kBlock + 5 ? 1.5 : n);
    ASSERT_EQ(ds->Fields(4)->AsLargeInt(), n == total ? 5000000000LL : n);
  }

  // Loaded again in place: fields kept, rows replaced.
  nDMConexao::SetConnection(&conn);
  TnClientDataSet* q = Nutildb::ExecutarSQL("select N from " + series + " where N <= :k order by N", Variant(kBlock + 1));
  TField* field = q->Fields(0);
  EXPECT_EQ(q->RecordCount(), kBlock + 1);
  Nutildb::RefreshSQL(q, Variant(3));
  EXPECT_EQ(q->Fields(0), field);
  EXPECT_EQ(q->RecordCount(), 3);
  Nutildb::RefreshSQL(q, Variant(2 * kBlock));
  q->Last();
  EXPECT_EQ(q->Fields(0)->AsInteger(), 2 * kBlock);
  Nutildb::DestruirSQL(q);
  nDMConexao::SetConnection(nullptr);
}

class SQLiteLoad : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nrw-dataload-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Conn = OpenConnection(Dir + "/t.db", true);
    Conn->ExecuteScript(
        "create table SERIE (N integer primary key);"
        "with recursive S(N) as (select 1 union all select N + 1 from S where N < " + std::to_string(3 * kBlock) +
        ") insert into SERIE select N from S;"
        "create table DIAS (D text);"
        "insert into DIAS select case when N = " + std::to_string(kDateTimeRow) +
        " then '2024-02-29 10:30:00' else '2024-01-' || substr('0' || (N % 28 + 1), -2) end from SERIE");
  }
  void TearDown() override {
    Conn.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::string Dir;
  std::unique_ptr<TnConnection> Conn;
};

TEST_F(SQLiteLoad, LargeResultAcrossBlocks) { CheckLargeResult(*Conn, "SERIE"); }

// Dates kept as ISO text in an untyped column become dates; one value with a
// time of day in the third block makes the column a date-time one.
TEST_F(SQLiteLoad, UntypedDatesTypedFromEveryValue) {
  auto ds = Conn->Query("select D || '' as DIA from DIAS", Variant());
  ASSERT_EQ(ds->RecordCount(), 3 * kBlock);
  EXPECT_EQ(ds->Fields(0)->DataType(), ftDateTime);
  ds->SetRecNo(kDateTimeRow);
  EXPECT_EQ(ds->Fields(0)->Value().Type(), VarType::Date);
  EXPECT_EQ(ds->Fields(0)->AsString(), "29/02/2024 10:30:00");
  ds->SetRecNo(1);
  EXPECT_EQ(ds->Fields(0)->AsString(), "02/01/2024");

  // One text that is no date anywhere keeps the column text.
  Conn->Execute("update DIAS set D = 'sem data' where rowid = :r", Variant(3 * kBlock - 1));
  auto texts = Conn->Query("select D || '' as DIA from DIAS", Variant());
  EXPECT_EQ(texts->Fields(0)->DataType(), ftString);
  texts->SetRecNo(1);
  EXPECT_EQ(texts->Fields(0)->AsString(), "2024-01-02");
}

TEST(PostgresLoad, LargeResultAcrossBlocks) {
  const char* uri = std::getenv("NRW_TEST_PG");
  if (!uri || !*uri) GTEST_SKIP() << "NRW_TEST_PG not set";
  auto conn = OpenConnection(uri);
  CheckLargeResult(*conn, "generate_series(1, " + std::to_string(3 * kBlock) + ") as G(N)");
}

}  // namespace
