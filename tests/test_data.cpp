// Data access: marker parsing, the SQLite and PostgreSQL connections, and the
// query routines the modules call (ExecutarSQL / RefreshSQL / PegarValorCampo).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/connection_internal.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "tests/test_support.h"

using namespace nrw;

namespace {

// ---- markers ------------------------------------------------------------------

struct MarkerCase {
  const char* Label;
  const char* SQL;
  bool Numbered;
  const char* Text;
  std::vector<std::string> Names;
  std::vector<int> Occurrences;
};

TEST(ParseMarkers, Table) {
  const MarkerCase cases[] = {
      {"plain", "select * from T where A = :pA and B = :pB", false,
       "select * from T where A = ? and B = ?", {"pA", "pB"}, {0, 1}},
      {"numbered", "select * from T where A = :pA and B = :pB", true,
       "select * from T where A = $1 and B = $2", {"pA", "pB"}, {0, 1}},
      {"repeat, any case", "where A = :x or B = :X or C = :y or D = :x", false,
       "where A = ? or B = ? or C = ? or D = ?", {"x", "y"}, {0, 0, 1, 0}},
      {"repeat numbered reuses $k", "where A = :x or B = :X or C = :y or D = :x", true,
       "where A = $1 or B = $1 or C = $2 or D = $1", {"x", "y"}, {0, 0, 1, 0}},
      {"inside strings", "select ':no', 'it'':s :no', '10:30' from T where A = :yes", false,
       "select ':no', 'it'':s :no', '10:30' from T where A = ?", {"yes"}, {0}},
      {"quoted identifier", "select \"a:b\", \"x\"\":y\" from T where c = :v", false,
       "select \"a:b\", \"x\"\":y\" from T where c = ?", {"v"}, {0}},
      {"line comment", "select 1 -- :c here\nfrom T where a = :e", false,
       "select 1 -- :c here\nfrom T where a = ?", {"e"}, {0}},
      {"block comment", "select /* :d\n :d2 */ a from T where a = :e", true,
       "select /* :d\n :d2 */ a from T where a = $1", {"e"}, {0}},
      {"cast", "select a::integer, :p::text, b :: date from T", true,
       "select a::integer, $1::text, b :: date from T", {"p"}, {0}},
      {"digits and underscore", "where a = :p_1x and b = :2", false, "where a = ? and b = ?", {"p_1x", "2"}, {0, 1}},
      {"lone colon", "select a : b, c: from T", false, "select a : b, c: from T", {}, {}},
      {"unterminated string", "select 'abc :x", false, "select 'abc :x", {}, {}},
      {"accented name", "where a = :pDescrição", false, "where a = ?", {"pDescrição"}, {0}},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.Label);
    ParsedSQL p = ParseMarkers(c.SQL, c.Numbered);
    EXPECT_EQ(p.Text, c.Text);
    EXPECT_EQ(p.Names, c.Names);
    EXPECT_EQ(p.Occurrences, c.Occurrences);
  }
}

TEST(MaskConnectionTarget, HidesPasswords) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://user:secret@host/db", "postgresql://user:***@host/db"},
      {"postgres://user:s3:cr@t@host:5432/db?sslmode=disable", "postgres://user:***@host:5432/db?sslmode=disable"},
      {"postgresql://user@host/db", "postgresql://user@host/db"},
      {"postgresql://host/db?user=u&password=pw&sslmode=require",
       "postgresql://host/db?user=u&password=***&sslmode=require"},
      {"postgresql://u:pw@host/db?password=pw2", "postgresql://u:***@host/db?password=***"},
      {"/var/lib/nrw/contab.db", "/var/lib/nrw/contab.db"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(MaskConnectionTarget(in), out) << in;
}

TEST(TranslateForPostgres, RewritesOnlyCode) {
  EXPECT_EQ(TranslateForPostgres("select a, b from T where c = $1"), "select a, b from T where c = $1");
  EXPECT_EQ(TranslateForPostgres("select IFNULL(a, 0), ifnull (b,1) from T"),
            "select coalesce(a, 0), coalesce (b,1) from T");
  EXPECT_EQ(TranslateForPostgres("select 'ifnull(x)', \"ifnull\" , x.ifnull(1), myifnull(2) -- ifnull(\n"),
            "select 'ifnull(x)', \"ifnull\" , x.ifnull(1), myifnull(2) -- ifnull(\n");
}

TEST(StatementExcerpt, CollapsesBlanksAndCuts) {
  EXPECT_EQ(detail::StatementExcerpt("  select a,\n\t b   from T  "), "select a, b from T");
  std::string longSql = "select " + std::string(100, 'x');
  std::string ex = detail::StatementExcerpt(longSql);
  EXPECT_EQ(ex, longSql.substr(0, 60) + "...");
  // Cuts at character boundaries: 70 two-byte characters give 60 characters.
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "ç";
  EXPECT_EQ(detail::StatementExcerpt(accents), accents.substr(0, 120) + "...");
}

TEST(OpenConnection, MissingSQLiteFile) {
  try {
    OpenConnection("/tmp/nrw-no-such-dir/nada.db");
    FAIL() << "no exception";
  } catch (const ESQLError&) {
    FAIL() << "wrong class";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Banco de dados não encontrado: /tmp/nrw-no-such-dir/nada.db");
  }
}

TEST(OpenConnection, FileThatIsNotADatabase) {
  char tmpl[] = "/tmp/nrw-data-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/texto.db";
  {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("isto não é um banco de dados, apenas texto comum para o teste de abertura\n", f);
    std::fclose(f);
  }
  try {
    OpenConnection(path);
    ADD_FAILURE() << "no exception";
  } catch (const ESQLError& e) {
    EXPECT_EQ(e.Message.rfind("Erro no banco de dados " + path + ": ", 0), 0u) << e.Message;
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

TEST(nDMDBXDataModel, NamesIgnoreCase) {
  nDMDBXDataModel::Clear();
  EXPECT_EQ(nDMDBXDataModel::GetValue("gCodigoEmpresaAtiva"), "");
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", "12");
  EXPECT_EQ(nDMDBXDataModel::GetValue("GCODIGOEMPRESAATIVA"), "12");
  nDMDBXDataModel::SetValue("gcodigoempresaativa", "13");
  EXPECT_EQ(nDMDBXDataModel::GetValue("gCodigoEmpresaAtiva"), "13");
  nDMDBXDataModel::Clear();
  EXPECT_EQ(nDMDBXDataModel::GetValue("gCodigoEmpresaAtiva"), "");
}

TEST(nDMConexao, NoConnection) {
  nDMConexao::SetConnection(nullptr);
  EXPECT_FALSE(nDMConexao::HasConnection());
  try {
    nDMConexao::Connection();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Nenhuma conexão com o banco de dados.");
  }
  EXPECT_THROW(nDMSQLDataSet::PegarValorCampo("T", "A", ""), Exception);
  nDMConexao::SetCodigoUsuario(7);
  EXPECT_EQ(nDMConexao::CodigoUsuario(), 7);
  nDMConexao::SetCodigoUsuario(0);
}

// ---- a database both engines run the same checks on ---------------------------

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }
TDateTime Moment(int y, int m, int d, int hh, int nn, int ss) { return EncodeDate(y, m, d) + EncodeTime(hh, nn, ss, 0); }

const std::string kAwkwardText = "D'Ávila \"aspas\" ação; -- não é comentário";
const std::string kBlobBytes = std::string("\0\x01\xff\xfe" "abc\0", 8);

// The accounting-style table used by the round trips.
void CreateSample(TnConnection& c, bool temp) {
  c.ExecuteScript(std::string("create ") + (temp ? "temporary " : "") +
                  "table AMOSTRA (ID integer primary key, QTD integer, GRANDE bigint, VALOR decimal(18,2), "
                  "NOME varchar(60), DATAX date, MOMENTO timestamp, DADOS " +
                  (c.Engine() == "postgresql" ? "bytea" : "blob") + ", ATIVO boolean)");
  auto ins = c.Prepare(
      "insert into AMOSTRA (ID, QTD, GRANDE, VALOR, NOME, DATAX, MOMENTO, DADOS, ATIVO) "
      "values (:id, :qtd, :grande, :valor, :nome, :data, :momento, :dados, :ativo)");
  c.BeginTransaction();
  ins->Run({1, 42, 5000000000LL, 1234.56, kAwkwardText, Variant::Date(Day(2024, 2, 29)),
            Variant::Date(Moment(2024, 3, 1, 13, 45, 30)), Variant::Blob(kBlobBytes), true});
  ins->Run({2, -7, 1LL, 0.1, "Zé", Variant::Date(Day(1999, 12, 31)), Variant::Date(Day(2000, 1, 1)),
            Variant::Blob(""), false});
  ins->Run({3, Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
  c.Commit();
}

void CheckRoundTrip(TnConnection& c) {
  auto ds = c.Query("select ID, QTD, GRANDE, VALOR, NOME, DATAX, MOMENTO, DADOS, ATIVO from AMOSTRA order by ID",
                    Variant());
  ASSERT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->FieldByName("qtd")->DataType(), ftInteger);
  EXPECT_EQ(ds->FieldByName("GRANDE")->DataType(), ftLargeint);
  EXPECT_EQ(ds->FieldByName("VALOR")->DataType(), ftFloat);
  EXPECT_EQ(ds->FieldByName("NOME")->DataType(), ftString);
  EXPECT_EQ(ds->FieldByName("NOME")->Size(), 60);
  EXPECT_EQ(ds->FieldByName("DATAX")->DataType(), ftDate);
  EXPECT_EQ(ds->FieldByName("MOMENTO")->DataType(), ftDateTime);
  EXPECT_EQ(ds->FieldByName("DADOS")->DataType(), ftBlob);
  EXPECT_EQ(ds->FieldByName("ATIVO")->DataType(), ftBoolean);

  EXPECT_EQ(ds->FieldByName("QTD")->Value().Type(), VarType::Int);
  EXPECT_EQ(ds->FieldByName("QTD")->AsInteger(), 42);
  EXPECT_EQ(ds->FieldByName("GRANDE")->AsLargeInt(), 5000000000LL);
  EXPECT_EQ(ds->FieldByName("VALOR")->Value().Type(), VarType::Float);
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALOR")->AsFloat(), 1234.56);
  EXPECT_EQ(ds->FieldByName("NOME")->Value().AsString(), kAwkwardText);
  EXPECT_EQ(ds->FieldByName("DATAX")->Value().Type(), VarType::Date);
  EXPECT_EQ(ds->FieldByName("DATAX")->AsDateTime(), Day(2024, 2, 29));
  EXPECT_EQ(ds->FieldByName("MOMENTO")->Value().Type(), VarType::Date);
  EXPECT_NEAR(ds->FieldByName("MOMENTO")->AsDateTime(), Moment(2024, 3, 1, 13, 45, 30), 1e-9);
  EXPECT_EQ(ds->FieldByName("DADOS")->Value().Type(), VarType::Blob);
  EXPECT_EQ(ds->FieldByName("DADOS")->Value().BlobBytes(), kBlobBytes);
  EXPECT_TRUE(ds->FieldByName("ATIVO")->AsBoolean());

  ds->Next();
  EXPECT_EQ(ds->FieldByName("QTD")->AsInteger(), -7);
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALOR")->AsFloat(), 0.1);
  EXPECT_EQ(ds->FieldByName("NOME")->Value().AsString(), "Zé");
  EXPECT_EQ(ds->FieldByName("DATAX")->AsDateTime(), Day(1999, 12, 31));
  EXPECT_EQ(ds->FieldByName("MOMENTO")->AsDateTime(), Day(2000, 1, 1));
  EXPECT_EQ(ds->FieldByName("DADOS")->Value().BlobBytes(), "");
  EXPECT_FALSE(ds->FieldByName("ATIVO")->AsBoolean());

  ds->Next();
  for (int i = 1; i < ds->FieldCount(); ++i) EXPECT_TRUE(ds->Fields(i)->IsNull()) << ds->Fields(i)->FieldName();

  // Dates are stored as ISO text, and compare with bound date values.
  auto iso = c.Query("select cast(DATAX as varchar(20)) D, cast(MOMENTO as varchar(30)) M from AMOSTRA where ID = 1",
                     Variant());
  EXPECT_EQ(iso->FieldByName("D")->Value().AsString(), "2024-02-29");
  EXPECT_EQ(iso->FieldByName("M")->Value().AsString(), "2024-03-01 13:45:30");
  auto byDate = c.Query("select ID from AMOSTRA where DATAX between :ini and :fim",
                        VarArrayOf({Variant::Date(Day(2024, 1, 1)), Variant::Date(Day(2024, 12, 31))}));
  ASSERT_EQ(byDate->RecordCount(), 1);
  EXPECT_EQ(byDate->Fields(0)->AsInteger(), 1);
}

void CheckValuesStayData(TnConnection& c) {
  const std::string evil = "x' or '1'='1";
  auto none = c.Query("select ID from AMOSTRA where NOME = :nome", Variant(evil));
  EXPECT_TRUE(none->IsEmpty());
  auto none2 = c.Query("select ID from AMOSTRA where NOME = :nome", VarArrayOf({"'; delete from AMOSTRA; --"}));
  EXPECT_TRUE(none2->IsEmpty());
  EXPECT_EQ(c.Execute("update AMOSTRA set NOME = :n where ID = :id", VarArrayOf({evil, 2})), 1);
  auto back = c.Query("select NOME from AMOSTRA where ID = 2", Variant());
  EXPECT_EQ(back->Fields(0)->Value().AsString(), evil);
  auto all = c.Query("select count(*) from AMOSTRA", Variant());
  EXPECT_EQ(all->Fields(0)->AsInteger(), 3);
  // A repeated marker takes the one value.
  auto rep = c.Query("select ID from AMOSTRA where QTD = :q or ID = :Q order by ID", Variant(42));
  ASSERT_EQ(rep->RecordCount(), 1);
  EXPECT_EQ(rep->Fields(0)->AsInteger(), 1);
  auto rep2 = c.Query("select ID from AMOSTRA where ID = :a or ID = :b or QTD = :A order by ID", VarArrayOf({2, 3}));
  ASSERT_EQ(rep2->RecordCount(), 2);
}

void CheckValueCountErrors(TnConnection& c) {
  EXPECT_THROW(c.Query("select ID from AMOSTRA where ID = :a and QTD = :b", Variant(1)), ESQLError);
  EXPECT_THROW(c.Query("select ID from AMOSTRA where ID = :a", VarArrayOf({1, 2})), ESQLError);
  EXPECT_THROW(c.Query("select ID from AMOSTRA", Variant(1)), ESQLError);
  // Null for a single marker is that marker's value.
  auto none = c.Query("select ID from AMOSTRA where ID = :a", Variant());
  EXPECT_TRUE(none->IsEmpty());
}

// A query read in blocks gives the rows and kinds of the same query read
// whole; the table keeps its field objects from block to block and, once the
// result is exhausted, its last row. Other statements run while a cursor is
// open, and a cursor freed before its end leaves the connection usable.
void CheckCursor(TnConnection& c) {
  const std::string serie =
      "with recursive N(I) as (select 1 union all select I + 1 from N where I < 10) "
      "select I, I * 2 DOBRO, 'x' || I TEXTO from N where I >= :de order by I";
  for (const std::string& sql :
       {serie, std::string("select ID, QTD, GRANDE, VALOR, NOME, DATAX, MOMENTO, DADOS, ATIVO from AMOSTRA "
                           "where ID >= :de order by ID")}) {
    for (int bloco : {1, 3, 4, 100}) {
      SCOPED_TRACE(sql.substr(0, 30) + " bloco " + std::to_string(bloco));
      auto inteira = c.Query(sql, Variant(1));
      Nutildb::TnLeituraEmBlocos leitura(sql, Variant(1), bloco, &c);
      TnClientDataSet* t = leitura.Tabela();
      ASSERT_EQ(t->FieldCount(), inteira->FieldCount());
      std::vector<TField*> campos;
      for (int i = 0; i < t->FieldCount(); ++i) {
        campos.push_back(t->Fields(i));
        EXPECT_EQ(t->Fields(i)->FieldName(), inteira->Fields(i)->FieldName());
        EXPECT_EQ(t->Fields(i)->DataType(), inteira->Fields(i)->DataType()) << t->Fields(i)->FieldName();
      }
      int linhas = 0;
      for (inteira->First(); !inteira->Eof(); inteira->Next(), leitura.Next()) {
        ASSERT_FALSE(leitura.Eof());
        EXPECT_LE(t->RecordCount(), bloco);
        for (int i = 0; i < t->FieldCount(); ++i) {
          EXPECT_EQ(t->Fields(i), campos[std::size_t(i)]);
          EXPECT_EQ(t->Fields(i)->Value().Type(), inteira->Fields(i)->Value().Type());
          EXPECT_EQ(t->Fields(i)->AsString(), inteira->Fields(i)->AsString());
        }
        ++linhas;
      }
      EXPECT_TRUE(leitura.Eof());
      EXPECT_EQ(leitura.Lidas(), linhas);
      EXPECT_EQ(linhas, inteira->RecordCount());
      // Past the end the table is on its last row, as a whole table is.
      inteira->Last();
      EXPECT_EQ(t->Fields(0)->AsString(), inteira->Fields(0)->AsString());
    }
  }
  // No row at all: the fields are there, the table is empty.
  {
    Nutildb::TnLeituraEmBlocos vazia(serie, Variant(11), 4, &c);
    EXPECT_TRUE(vazia.Eof());
    EXPECT_EQ(vazia.Tabela()->FieldCount(), 3);
    EXPECT_EQ(vazia.Lidas(), 0);
  }
  // Statements between the blocks, and a cursor freed before its end.
  for (int vez = 0; vez < 2; ++vez) {
    auto cursor = OpenCursor(c, serie, Variant(1));
    TnClientDataSet t;
    ASSERT_TRUE(cursor->Fetch(t, 4));
    EXPECT_EQ(c.Query("select count(*) from AMOSTRA", Variant())->Fields(0)->AsInteger(), 3);
    ASSERT_TRUE(cursor->Fetch(t, 4));
    t.First();
    EXPECT_EQ(t.Fields(0)->AsInteger(), 5);
    cursor.reset();
    EXPECT_EQ(c.Query("select count(*) from AMOSTRA", Variant())->Fields(0)->AsInteger(), 3);
  }
  // Cursors of one text, open at once and one after another (an ended
  // cursor's statement may serve the next), each read their own rows from
  // their own first one; a table: cursor, its first value, the rows each
  // fetch of 2 gives.
  {
    auto bloco = [&](TnCursor& cursor) {
      TnClientDataSet t;
      std::vector<int> v;
      if (cursor.Fetch(t, 2))
        for (t.First(); !t.Eof(); t.Next()) v.push_back(t.Fields(0)->AsInteger());
      return v;
    };
    std::unique_ptr<TnCursor> a = OpenCursor(c, serie, Variant(3)), b = OpenCursor(c, serie, Variant(8));
    EXPECT_EQ(bloco(*a), (std::vector<int>{3, 4}));
    EXPECT_EQ(bloco(*b), (std::vector<int>{8, 9}));
    EXPECT_EQ(bloco(*a), (std::vector<int>{5, 6}));
    b.reset();  // freed before its end
    EXPECT_EQ(bloco(*a), (std::vector<int>{7, 8}));
    const struct {
      int De;
      std::vector<std::vector<int>> Blocos;
    } depois[] = {{9, {{9, 10}, {}}}, {1, {{1, 2}, {3, 4}}}, {11, {{}}}, {10, {{10}, {}}}};
    for (const auto& caso : depois) {
      SCOPED_TRACE("de " + std::to_string(caso.De));
      auto outro = OpenCursor(c, serie, Variant(caso.De));
      for (const std::vector<int>& esperado : caso.Blocos) EXPECT_EQ(bloco(*outro), esperado);
    }
    EXPECT_EQ(bloco(*a), (std::vector<int>{9, 10}));
  }
  // An error in the statement is raised when the cursor opens, naming it.
  try {
    OpenCursor(c, "select NAOEXISTE from AMOSTRA", Variant());
    ADD_FAILURE() << "no error";
  } catch (const ESQLError& e) {
    EXPECT_NE(std::string(e.what()).find("NAOEXISTE"), std::string::npos) << e.what();
  }
}

// The same inside a print's snapshot.
void CheckCursorInSnapshot(TnConnection& c) {
  c.BeginSnapshot();
  CheckCursor(c);
  c.EndSnapshot();
  EXPECT_EQ(c.Query("select count(*) from AMOSTRA", Variant())->Fields(0)->AsInteger(), 3);
}

// Rows read in place (LerLinhas) give, column by column, what the table of the
// same query gives through its fields: declared columns, expressions typed by
// a cast or by their values, nulls, numbers stored in a decimal column, dates
// as text, and the failures (a text read as a number) alike.
// A result's field names are the same on both engines: an alias as the
// query wrote it (with or without "as", after a column, a call, a literal or
// a case), a table's column as the schema declares it however the query
// wrote it. PostgreSQL folds both to lower case; the export's header and a
// table read back with --table show them.
void CheckFieldNames(TnConnection& c) {
  struct Caso {
    const char* Sql;
    std::vector<std::string> Nomes;
  } casos[] = {
      {"select * from AMOSTRA where ID = :id",
       {"ID", "QTD", "GRANDE", "VALOR", "NOME", "DATAX", "MOMENTO", "DADOS", "ATIVO"}},
      {"select a.id, A.Nome, qtd from AMOSTRA a where a.ID = :id", {"ID", "NOME", "QTD"}},
      {"select A.ID as Codigo, A.NOME Nome, coalesce(A.QTD, 0) Quantidade, 'x' Tipo, "
       "case when A.ID = 1 then 'a' else 'b' end Caso, :id as Marcado from AMOSTRA A where A.nome is not null "
       "order by A.ID desc",
       {"Codigo", "Nome", "Quantidade", "Tipo", "Caso", "Marcado"}},
      {"select X.Valor, X.ID from (select VALOR as Valor, ID from AMOSTRA) X where X.ID = :id", {"Valor", "ID"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.Sql);
    auto ds = c.Query(caso.Sql, Variant(1));
    std::vector<std::string> nomes;
    for (int i = 0; i < ds->FieldCount(); ++i) nomes.push_back(ds->Fields(i)->FieldName());
    EXPECT_EQ(nomes, caso.Nomes);
  }
}

void CheckRowsReadInPlace(TnConnection& c) {
  // A reading: its value, or that it failed.
  struct TLido {
    bool Falhou = false;
    double Valor = 0;
    bool operator==(const TLido& o) const { return Falhou == o.Falhou && (Falhou || Valor == o.Valor); }
  };
  auto ler = [](auto&& f) {
    try {
      return TLido{false, double(f())};
    } catch (const std::exception&) {
      return TLido{true, 0};
    }
  };
  const std::string colunas = "ID, QTD, GRANDE, VALOR, NOME, DATAX, MOMENTO, DADOS";
  const std::vector<std::string> consultas = {
      "select " + colunas + " from AMOSTRA order by ID",
      "select ID, QTD * 2 as DOBRO, VALOR * 100 as CENTAVOS, cast(null as date) as DIA, 0 as FILIAL, "
      "1 as PER from AMOSTRA where ID < :lim union all select ID, QTD, VALOR, DATAX, ID, 0 from AMOSTRA",
      "select sum(VALOR) as S, min(DATAX) as D, count(*) as N, max(NOME) as T from AMOSTRA where ID <= :lim",
      "select cast(42 as decimal(18,2)) as V, '2024-05-01' as DIA, 7.5 as X, cast(null as integer) as Z from AMOSTRA",
      "select ID from AMOSTRA where ID > :lim + 10",
  };
  for (const std::string& sql : consultas) {
    SCOPED_TRACE(sql.substr(0, 60));
    const Variant valores = sql.find(":lim") != std::string::npos ? Variant(3) : Variant();
    auto tabela = c.Query(sql, valores);
    tabela->First();
    int linhas = 0;
    LerLinhas(c, sql, valores, [&](const TnLinhaLida& l) {
      ASSERT_FALSE(tabela->Eof());
      for (int i = 0; i < tabela->FieldCount(); ++i) {
        TField* f = tabela->Fields(i);
        SCOPED_TRACE(f->FieldName() + " linha " + std::to_string(linhas));
        EXPECT_EQ(l.IsNull(i), f->IsNull());
        EXPECT_EQ(ler([&] { return l.AsLargeInt(i); }), ler([&] { return f->AsLargeInt(); }));
        EXPECT_EQ(ler([&] { return l.AsFloat(i); }), ler([&] { return f->AsFloat(); }));
        EXPECT_EQ(ler([&] { return l.AsDateTime(i); }), ler([&] { return f->AsDateTime(); }));
        EXPECT_EQ(ler([&] { return l.AsInteger(i); }), ler([&] { return f->AsInteger(); }));
      }
      tabela->Next();
      ++linhas;
    });
    EXPECT_EQ(linhas, tabela->RecordCount());
  }
  // A failing statement raises as a query does, naming it; the connection
  // goes on.
  try {
    LerLinhas(c, "select NAOEXISTE from AMOSTRA", Variant(), [](const TnLinhaLida&) {});
    ADD_FAILURE() << "no error";
  } catch (const ESQLError& e) {
    EXPECT_NE(std::string(e.what()).find("NAOEXISTE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(c.Query("select count(*) from AMOSTRA", Variant())->Fields(0)->AsInteger(), 3);
}

// ---- SQLite -------------------------------------------------------------------

class SQLiteData : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nrw-data-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Path = Dir + "/contab.db";
    Conn = OpenConnection(Path, true);
    CreateSample(*Conn, false);
    nDMConexao::SetConnection(Conn.get());
  }
  void TearDown() override {
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::string Dir, Path;
  std::unique_ptr<TnConnection> Conn;
};

TEST_F(SQLiteData, RoundTripOfEveryKind) {
  EXPECT_EQ(Conn->Engine(), "sqlite");
  EXPECT_EQ(Conn->DisplayName(), Path);
  // A database made here writes ahead; foreign keys are on.
  EXPECT_EQ(Conn->Query("pragma journal_mode", Variant())->Fields(0)->Value().AsString(), "wal");
  EXPECT_EQ(Conn->Query("pragma foreign_keys", Variant())->Fields(0)->AsInteger(), 1);
  CheckRoundTrip(*Conn);
}

TEST_F(SQLiteData, ValuesNeverBecomeSQL) { CheckValuesStayData(*Conn); }

TEST_F(SQLiteData, ValueCountMustMatchMarkers) { CheckValueCountErrors(*Conn); }

TEST_F(SQLiteData, CursorReadsTheRowsOfTheWholeQuery) {
  CheckCursor(*Conn);
  CheckCursorInSnapshot(*Conn);
}

TEST_F(SQLiteData, FieldNamesAsTheQueryOrTheSchemaWritesThem) { CheckFieldNames(*Conn); }

TEST_F(SQLiteData, RowsReadInPlaceAreTheTablesValues) {
  CheckRowsReadInPlace(*Conn);
  Conn->BeginSnapshot();
  CheckRowsReadInPlace(*Conn);
  Conn->EndSnapshot();
}

TEST_F(SQLiteData, ReopenExistingFileWithoutCreate) {
  Conn.reset();
  nDMConexao::SetConnection(nullptr);
  auto again = OpenConnection(Path);
  auto ds = again->Query("select count(*) N from AMOSTRA", Variant());
  EXPECT_EQ(ds->FieldByName("N")->AsInteger(), 3);
  EXPECT_TRUE(again->TableExists("amostra"));
  EXPECT_FALSE(again->TableExists("NAOEXISTE"));
}

TEST_F(SQLiteData, ExpressionColumnsAreTyped) {
  auto ds = Conn->Query(
      "select count(*) as N, CAST (0 as integer) CODIGOFILIAL, MIN(DATAX) as D, MAX(MOMENTO) M, sum(VALOR) S, "
      "'x' || NOME as TXT, cast(QTD as decimal(18,2)) V, 5000000000 * 2 as BIG from AMOSTRA where ID = 1",
      Variant());
  EXPECT_EQ(ds->FieldByName("N")->DataType(), ftInteger);
  EXPECT_EQ(ds->FieldByName("CODIGOFILIAL")->DataType(), ftInteger);
  EXPECT_EQ(ds->FieldByName("D")->DataType(), ftDate);
  EXPECT_EQ(ds->FieldByName("D")->Value(), Variant::Date(Day(2024, 2, 29)));
  EXPECT_EQ(ds->FieldByName("D")->Value().Type(), VarType::Date);
  EXPECT_EQ(ds->FieldByName("M")->DataType(), ftDateTime);
  EXPECT_EQ(ds->FieldByName("S")->DataType(), ftFloat);
  EXPECT_EQ(ds->FieldByName("TXT")->DataType(), ftString);
  EXPECT_EQ(ds->FieldByName("V")->DataType(), ftFloat);
  EXPECT_EQ(ds->FieldByName("V")->Value().Type(), VarType::Float);
  EXPECT_EQ(ds->FieldByName("BIG")->DataType(), ftLargeint);

  // With no rows the cast still gives the kind; a bare expression is text.
  auto empty = Conn->Query(
      "select distinct CAST(0 as integer) CODIGOFILIAL, cast(NOME as varchar(10)) as N10, QTD + 1 X "
      "from AMOSTRA where 1 = 0",
      Variant());
  EXPECT_EQ(empty->RecordCount(), 0);
  EXPECT_EQ(empty->FieldByName("CODIGOFILIAL")->DataType(), ftInteger);
  EXPECT_EQ(empty->FieldByName("N10")->DataType(), ftString);
  EXPECT_EQ(empty->FieldByName("N10")->Size(), 10);
  EXPECT_EQ(empty->FieldByName("X")->DataType(), ftString);

  // Field names as the query gives them; a repeated name gets a suffix.
  auto dup = Conn->Query("select a.ID, b.ID, a.NOME as Nome from AMOSTRA a join AMOSTRA b on b.ID = a.ID", Variant());
  ASSERT_EQ(dup->FieldCount(), 3);
  EXPECT_EQ(dup->Fields(0)->FieldName(), "ID");
  EXPECT_EQ(dup->Fields(1)->FieldName(), "ID_1");
  EXPECT_EQ(dup->Fields(2)->FieldName(), "Nome");
}

TEST_F(SQLiteData, CachedStatementsRebindAndSurviveSchemaChanges) {
  const std::string sql = "select NOME from AMOSTRA where ID = :id";
  EXPECT_EQ(Conn->Query(sql, Variant(1))->Fields(0)->Value().AsString(), kAwkwardText);
  EXPECT_EQ(Conn->Query(sql, Variant(2))->Fields(0)->Value().AsString(), "Zé");
  EXPECT_TRUE(Conn->Query(sql, Variant(99))->IsEmpty());
  Conn->ExecuteScript("drop table AMOSTRA; create table AMOSTRA (ID integer, NOME text); "
                      "insert into AMOSTRA values (1, 'novo')");
  EXPECT_EQ(Conn->Query(sql, Variant(1))->Fields(0)->Value().AsString(), "novo");
  // A cursor's statement too, once a cursor of the same text has ended.
  for (int vez = 0; vez < 2; ++vez) {
    auto cursor = OpenCursor(*Conn, sql, Variant(1));
    TnClientDataSet t;
    ASSERT_TRUE(cursor->Fetch(t, 10));
    t.First();
    EXPECT_EQ(t.Fields(0)->Value().AsString(), vez == 0 ? "novo" : "outro");
    cursor.reset();
    if (vez == 0) Conn->ExecuteScript("drop table AMOSTRA; create table AMOSTRA (ID integer, NOME text); "
                                      "insert into AMOSTRA values (1, 'outro')");
  }
  // A cursor freed after its connection.
  {
    auto outra = OpenConnection(Path);
    auto cursor = OpenCursor(*outra, sql, Variant(1));
    TnClientDataSet t;
    ASSERT_TRUE(cursor->Fetch(t, 10));
    outra.reset();
  }
  // A failed run leaves the cached statement usable.
  EXPECT_THROW(Conn->Execute("insert into AMOSTRA (ID, NOME) values (:id, :n)", Variant(1)), ESQLError);
  EXPECT_EQ(Conn->Execute("insert into AMOSTRA (ID, NOME) values (:id, :n)", VarArrayOf({2, "b"})), 1);
}

TEST_F(SQLiteData, TransactionsAndPreparedStatements) {
  Conn->BeginTransaction();
  auto ins = Conn->Prepare("insert into AMOSTRA (ID, NOME) values (:id, :nome)");
  for (int i = 10; i < 110; ++i) ins->Run({i, "n" + std::to_string(i)});
  EXPECT_THROW(ins->Run({200}), ESQLError);
  Conn->Rollback();
  EXPECT_EQ(Conn->Query("select count(*) from AMOSTRA", Variant())->Fields(0)->AsInteger(), 3);
  Conn->Rollback();  // nothing open: no error
  Conn->BeginTransaction();
  ins->Run({10, "dez"});
  Conn->Commit();
  EXPECT_EQ(Conn->Query("select NOME from AMOSTRA where ID = 10", Variant())->Fields(0)->Value().AsString(), "dez");
}

TEST_F(SQLiteData, ErrorsNameTheDatabaseAndStatement) {
  try {
    Conn->Query("select * from NAOEXISTE where CODIGOEMPRESA = :e", Variant(1));
    FAIL() << "no exception";
  } catch (const ESQLError& e) {
    EXPECT_EQ(e.Message, "Erro no banco de dados " + Path +
                             ": no such table: NAOEXISTE [select * from NAOEXISTE where CODIGOEMPRESA = :e]");
  }
  try {
    Conn->Execute("insert into AMOSTRA (ID, NOME) values (1, 'dup')  -- a long statement whose tail is cut off "
                  "before the message ends",
                  Variant());
    FAIL() << "no exception";
  } catch (const ESQLError& e) {
    EXPECT_NE(e.Message.find("Erro no banco de dados " + Path + ": UNIQUE constraint failed: AMOSTRA.ID"),
              std::string::npos) << e.Message;
    EXPECT_NE(e.Message.find("[insert into AMOSTRA (ID, NOME) values (1, 'dup') -- a long s...]"), std::string::npos)
        << e.Message;
  }
  EXPECT_THROW(Conn->Query("select 1; select 2", Variant()), ESQLError);
  EXPECT_THROW(Conn->Query("select ? from AMOSTRA", Variant()), ESQLError);
  EXPECT_THROW(Conn->ExecuteScript("create table X1 (A int); create tabel X2 (B int)"), ESQLError);
}

TEST_F(SQLiteData, ForeignKeysAreEnforced) {
  Conn->ExecuteScript("create table PAI (ID integer primary key); "
                      "create table FILHO (ID integer, PAI integer references PAI (ID))");
  EXPECT_THROW(Conn->Execute("insert into FILHO values (1, :p)", Variant(9)), ESQLError);
}

TEST_F(SQLiteData, TextFunctionsCountCharacters) {
  auto ds = Conn->Query(
      "select lpad('7', 4, '0') A, rpad('ab', 4) B, lpad('ação', 2) C, rpad('ç', 3, 'ão') D, "
      "char_length('ação') E, lpad('abcdef', 3) F, concat('a', null, 'b') G, power(2, 10) H",
      Variant());
  EXPECT_EQ(ds->FieldByName("A")->Value().AsString(), "0007");
  EXPECT_EQ(ds->FieldByName("B")->Value().AsString(), "ab  ");
  EXPECT_EQ(ds->FieldByName("C")->Value().AsString(), "aç");
  EXPECT_EQ(ds->FieldByName("D")->Value().AsString(), "ção");
  EXPECT_EQ(ds->FieldByName("E")->AsInteger(), 4);
  EXPECT_EQ(ds->FieldByName("F")->Value().AsString(), "abc");
  EXPECT_EQ(ds->FieldByName("G")->Value().AsString(), "ab");
  EXPECT_DOUBLE_EQ(ds->FieldByName("H")->AsFloat(), 1024);
}

// ---- the routines the modules call ------------------------------------------------

TEST_F(SQLiteData, ExecutarSQLThenRefreshSQL) {
  TnClientDataSet* ds = Nutildb::ExecutarSQL("select ID, QTD, NOME from AMOSTRA where ID >= :pIni order by ID",
                                             Variant(1), false, true, -1, "", nullptr, true);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->RecordCount(), 3);
  ds->SetIndexFieldNames("NOME");
  TField* nome = ds->FieldByName("NOME");
  ds->Last();

  Nutildb::RefreshSQL(ds, Variant(2), true);
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->GetIndexFieldNames(), "NOME");
  EXPECT_EQ(ds->FieldByName("NOME"), nome);  // same fields: pointers the caller holds stay good
  // Sorted by NOME: the null name first, then "Zé".
  EXPECT_TRUE(nome->IsNull());
  ds->Next();
  EXPECT_EQ(nome->Value().AsString(), "Zé");

  Nutildb::RefreshSQL(ds, VarArrayOf({99}), true);
  EXPECT_TRUE(ds->IsEmpty());
  Nutildb::RefreshSQL(ds, Variant(1), true);
  EXPECT_EQ(ds->RecordCount(), 3);

  Nutildb::DestruirSQL(ds);
  EXPECT_EQ(ds, nullptr);
  Nutildb::DestruirSQL(ds);  // null is accepted

  TnClientDataSet other;
  EXPECT_THROW(Nutildb::RefreshSQL(&other, Variant(1), true), Exception);
  EXPECT_THROW(Nutildb::RefreshSQL(nullptr, Variant(1), true), Exception);
}

TEST_F(SQLiteData, RefreshSQLWhenAColumnChangesKind) {
  // With no rows an untyped expression is text; with rows it is a number. The
  // table is rebuilt and keeps its order.
  TnClientDataSet* ds = Nutildb::ExecutarSQL("select ID, QTD + 0 as X from AMOSTRA where ID >= :id", Variant(99));
  EXPECT_EQ(ds->FieldByName("X")->DataType(), ftString);
  ds->SetIndexFieldNames("X");
  Nutildb::RefreshSQL(ds, Variant(1), true);
  EXPECT_EQ(ds->FieldByName("X")->DataType(), ftInteger);
  EXPECT_EQ(ds->GetIndexFieldNames(), "X");
  ASSERT_EQ(ds->RecordCount(), 3);
  EXPECT_TRUE(ds->FieldByName("X")->IsNull());
  ds->Next();
  EXPECT_EQ(ds->FieldByName("X")->AsInteger(), -7);
  ds->Next();
  EXPECT_EQ(ds->FieldByName("X")->AsInteger(), 42);
  Nutildb::DestruirSQL(ds);
}

TEST_F(SQLiteData, ExecutarSQLOnAGivenConnection) {
  // The current connection is not consulted when one is given.
  nDMConexao::SetConnection(nullptr);
  TnClientDataSet* ds =
      Nutildb::ExecutarSQL("select ID from AMOSTRA where ID = :id", Variant(2), false, true, -1, "", Conn.get(), true);
  EXPECT_EQ(ds->Fields(0)->AsInteger(), 2);
  Nutildb::RefreshSQL(ds, Variant(3), true);
  EXPECT_EQ(ds->Fields(0)->AsInteger(), 3);
  Nutildb::DestruirSQL(ds);
}

TEST_F(SQLiteData, CloneAndCopy) {
  TnClientDataSet* ds = Nutildb::ExecutarSQL("select ID, NOME from AMOSTRA order by ID");
  TnClientDataSet* clone = Nutildb::CloneCDS(ds);
  ASSERT_NE(clone, nullptr);
  Nutildb::DestruirSQL(ds);
  EXPECT_EQ(clone->RecordCount(), 3);
  EXPECT_EQ(clone->FieldByName("NOME")->Value().AsString(), kAwkwardText);
  TnClientDataSet target;
  Nutildb::CopyDataCDS(clone, &target, false);
  EXPECT_EQ(target.RecordCount(), 3);
  EXPECT_EQ(target.FieldCount(), 2);
  delete clone;
  EXPECT_EQ(Nutildb::CloneCDS(nullptr), nullptr);
  EXPECT_THROW(Nutildb::CopyDataCDS(nullptr, &target, false), Exception);
}

TEST_F(SQLiteData, PegarValorCampoAndPegarQtdRegistro) {
  Variant one = nDMSQLDataSet::PegarValorCampo("AMOSTRA", "NOME", "ID = 2");
  EXPECT_EQ(one.AsString(), "Zé");
  Variant bound = nDMSQLDataSet::PegarValorCampo("AMOSTRA", "NOME", "ID = :id", Variant(1));
  EXPECT_EQ(bound.AsString(), kAwkwardText);

  Variant pair = nDMSQLDataSet::PegarValorCampo("AMOSTRA", "MIN(DATAX), MAX(MOMENTO)", "");
  ASSERT_TRUE(pair.IsArray());
  ASSERT_EQ(pair.ArrayCount(), 2u);
  EXPECT_EQ(pair[0].Type(), VarType::Date);
  EXPECT_EQ(pair[0].AsDateTime(), Day(1999, 12, 31));
  EXPECT_NEAR(pair[1].AsDateTime(), Moment(2024, 3, 1, 13, 45, 30), 1e-9);

  EXPECT_TRUE(nDMSQLDataSet::PegarValorCampo("AMOSTRA", "NOME", "ID = 99").IsNull());
  EXPECT_TRUE(nDMSQLDataSet::PegarValorCampo("AMOSTRA", "NOME", "NOME = :n", Variant("x' or '1'='1")).IsNull());
  EXPECT_TRUE(nDMSQLDataSet::PegarValorCampo("AMOSTRA", "MIN(DATAX)", "ID = 99").IsNull());

  EXPECT_EQ(nDMSQLDataSet::PegarQtdRegistro("AMOSTRA", "ID", ""), 3);
  EXPECT_EQ(nDMSQLDataSet::PegarQtdRegistro("AMOSTRA", "NOME", ""), 2);  // count(field) skips nulls
  EXPECT_EQ(nDMSQLDataSet::PegarQtdRegistro("AMOSTRA", "ID", "QTD > :q", Variant(0)), 1);
  EXPECT_EQ(nDMSQLDataSet::PegarQtdRegistro("AMOSTRA", "ID", "ID = 99"), 0);
  EXPECT_THROW(nDMSQLDataSet::PegarQtdRegistro("NAOEXISTE", "ID", ""), ESQLError);
}

// ---- PostgreSQL (only with NRW_TEST_PG=postgresql://...) ------------------------

class PostgresData : public ::testing::Test {
protected:
  void SetUp() override {
    const char* uri = std::getenv("NRW_TEST_PG");
    if (!uri || !*uri) GTEST_SKIP() << "NRW_TEST_PG not set";
    Uri = uri;
    Conn = OpenConnection(Uri);
    CreateSample(*Conn, true);  // temporary: gone when the session ends
    nDMConexao::SetConnection(Conn.get());
  }
  void TearDown() override {
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  std::string Uri;
  std::unique_ptr<TnConnection> Conn;
};

TEST_F(PostgresData, RoundTripOfEveryKind) {
  EXPECT_EQ(Conn->Engine(), "postgresql");
  CheckRoundTrip(*Conn);
}

TEST_F(PostgresData, ValuesNeverBecomeSQL) { CheckValuesStayData(*Conn); }

TEST_F(PostgresData, ValueCountMustMatchMarkers) { CheckValueCountErrors(*Conn); }

TEST_F(PostgresData, CursorReadsTheRowsOfTheWholeQuery) {
  CheckCursor(*Conn);  // outside a transaction: cursors that outlive it
  EXPECT_EQ(Conn->Query("select count(*) from pg_cursors where name like 'nrw%'", Variant())->Fields(0)->AsInteger(), 0);
  CheckCursorInSnapshot(*Conn);
}

TEST_F(PostgresData, RowsReadInPlaceAreTheTablesValues) { CheckRowsReadInPlace(*Conn); }

TEST_F(PostgresData, FieldNamesAsTheQueryOrTheSchemaWritesThem) { CheckFieldNames(*Conn); }

TEST_F(PostgresData, RoutinesAndTypes) {
  TnClientDataSet* ds = Nutildb::ExecutarSQL(
      "select ID, ifnull(NOME, '-') NOME, :k::integer + 1 K from AMOSTRA where ID >= :k order by ID", Variant(2));
  EXPECT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->FieldByName("nome")->Value().AsString(), "Zé");
  EXPECT_EQ(ds->FieldByName("k")->AsInteger(), 3);
  Nutildb::RefreshSQL(ds, Variant(3), true);
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("NOME")->Value().AsString(), "-");
  Nutildb::DestruirSQL(ds);

  // Markers the statement gives no type to take the value's own.
  auto alone = Conn->Query("select :n as N, :t as T, :d as D where :z is null",
                           VarArrayOf({5, "texto", Variant::Date(Day(2024, 5, 6)), Variant()}));
  ASSERT_EQ(alone->RecordCount(), 1);
  EXPECT_EQ(alone->FieldByName("N")->AsInteger(), 5);
  EXPECT_EQ(alone->FieldByName("T")->Value().AsString(), "texto");
  EXPECT_EQ(alone->FieldByName("D")->Value(), Variant::Date(Day(2024, 5, 6)));
  // A number compared with a text column is read as that column's type.
  EXPECT_EQ(Conn->Query("select ID from AMOSTRA where NOME = :n", Variant(123))->RecordCount(), 0);

  EXPECT_EQ(nDMSQLDataSet::PegarQtdRegistro("AMOSTRA", "NOME", ""), 2);
  Variant d = nDMSQLDataSet::PegarValorCampo("AMOSTRA", "MIN(DATAX)", "ID <> :id", Variant(2));
  EXPECT_EQ(d.Type(), VarType::Date);
  EXPECT_EQ(d.AsDateTime(), Day(2024, 2, 29));
  EXPECT_TRUE(Conn->TableExists("AMOSTRA"));
  EXPECT_FALSE(Conn->TableExists("NAOEXISTE"));
}

TEST_F(PostgresData, ErrorsMaskThePassword) {
  // With trust authentication the password is not checked; it must still never show.
  std::string withPassword = Uri;
  std::size_t scheme = withPassword.find("://") + 3;
  std::size_t at = withPassword.find('@', scheme);
  if (at == std::string::npos) GTEST_SKIP() << "URI has no user";
  std::size_t colon = withPassword.find(':', scheme);
  if (colon != std::string::npos && colon < at) GTEST_SKIP() << "URI already has a password";
  withPassword.insert(at, ":segredo123");
  auto c = OpenConnection(withPassword);
  EXPECT_EQ(c->DisplayName().find("segredo123"), std::string::npos);
  try {
    c->Query("select * from NAOEXISTE", Variant());
    FAIL() << "no exception";
  } catch (const ESQLError& e) {
    EXPECT_EQ(e.Message.find("segredo123"), std::string::npos) << e.Message;
    EXPECT_NE(e.Message.find("Erro no banco de dados " + MaskConnectionTarget(withPassword) + ": "), std::string::npos)
        << e.Message;
    EXPECT_NE(e.Message.find("[select * from NAOEXISTE]"), std::string::npos) << e.Message;
  }
  Conn->Rollback();
}

// A stop asked for while the server runs a long statement cancels it there:
// the statement ends with the stop, not when it is done, and the connection
// serves the next statement. Also when the stop came just before the
// statement reached the server (a cancel the server drops, as it had
// nothing running), and on a connection that found no stop slot free.
// Each statement runs for a day (the count, for minutes) when nothing
// stops it, so a stop that does not reach the server is not timed but
// seen: a guard cancels a statement still running after two minutes (ten
// under the sanitizers) from another session and the case fails as hung.
TEST_F(PostgresData, StopCancelsALongStatementOnTheServer) {
  struct TLimpar {
    std::vector<int> Slots;
    ~TLimpar() {
      for (int s : Slots) RemoverParadaExterna(s);
      LimparInterrupcao();
    }
  } limpar;
  using Passo = std::function<void(TnConnection&)>;
  const Passo consulta = [](TnConnection& c) { c.Query("select pg_sleep(86400)", Variant()); };
  const Passo contagem = [](TnConnection& c) {
    c.Query("select count(*) from generate_series(1, 2000000000)", Variant());
  };
  const Passo execucao = [](TnConnection& c) { c.Execute("select pg_sleep(86400)", Variant()); };
  const Passo preparado = [](TnConnection& c) { c.Prepare("select pg_sleep(:s)")->Run({Variant(86400)}); };
  const Passo cursor = [](TnConnection& c) {
    c.BeginSnapshot();
    struct TFim {
      TnConnection& C;
      ~TFim() { C.EndSnapshot(); }
    } fim{c};
    TnClientDataSet ds;
    OpenCursor(c, "select pg_sleep(86400) as x", Variant())->Fetch(ds, 100);
  };
  struct Caso {
    const char* Nome;
    const Passo* Rodar;
    bool PedidoAntes;  // the stop is asked for before the statement is sent
    bool SemSlot;      // the connection is opened when every stop slot is taken
  } casos[] = {
      {"consulta", &consulta, false, false}, {"contagem", &contagem, false, false},
      {"execucao", &execucao, false, false}, {"preparado", &preparado, false, false},
      {"cursor", &cursor, false, false},     {"execucao pedida antes", &execucao, true, false},
      {"preparado pedido antes", &preparado, true, false}, {"sem slot", &consulta, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    LimparInterrupcao();
    std::unique_ptr<TnConnection> propria;
    if (c.SemSlot) {
      for (int s; (s = RegistrarParadaExterna([](void*) noexcept {}, nullptr)) >= 0;) limpar.Slots.push_back(s);
      propria = OpenConnection(Uri);
    }
    TnConnection& conn = propria ? *propria : *Conn;
    const long long sessao = conn.Query("select pg_backend_pid()", Variant())->Fields(0)->AsInteger();
    if (c.PedidoAntes) PedirInterrupcao();
    std::mutex mu;
    std::condition_variable fim;
    bool acabou = false, travou = false;
    std::thread parar([&] {
      if (!c.PedidoAntes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PedirInterrupcao();
      }
      // The hang guard: the cancel comes from psql, as this process's
      // connections refuse work while a stop is asked for.
      std::unique_lock<std::mutex> l(mu);
      if (fim.wait_for(l, std::chrono::minutes(nrwtest::SanitizedBuild() ? 10 : 2), [&] { return acabou; })) return;
      travou = true;
      l.unlock();
      const std::string cancelar = "select pg_cancel_backend(" + std::to_string(sessao) + ")";
      nrwtest::RunCmd("psql " + nrwtest::Quote(Uri) + " -Atc " + nrwtest::Quote(cancelar));
    });
    try {
      (*c.Rodar)(conn);
      ADD_FAILURE() << "the statement ended without the stop";
    } catch (const EInterrupcao&) {
    } catch (const Exception& e) {
      ADD_FAILURE() << "ended by another error: " << e.Message;
    }
    {
      std::lock_guard<std::mutex> l(mu);
      acabou = true;
    }
    fim.notify_all();
    parar.join();
    EXPECT_FALSE(travou) << "hung: the stop did not cancel the statement on the server";
    LimparInterrupcao();
    EXPECT_EQ(conn.Query("select 7", Variant())->Fields(0)->AsInteger(), 7);
    propria.reset();
    for (int s : limpar.Slots) RemoverParadaExterna(s);
    limpar.Slots.clear();
  }
}

TEST(PostgresConnect, RefusedConnectionMasksPassword) {
  if (!std::getenv("NRW_TEST_PG")) GTEST_SKIP() << "NRW_TEST_PG not set";
  try {
    OpenConnection("postgresql://u:segredo123@127.0.0.1:1/db?connect_timeout=2");
    FAIL() << "no exception";
  } catch (const ESQLError& e) {
    EXPECT_EQ(e.Message.find("segredo123"), std::string::npos) << e.Message;
    EXPECT_EQ(e.Message.rfind("Erro no banco de dados postgresql://u:***@127.0.0.1:1/db", 0), 0u) << e.Message;
  }
}

}  // namespace
