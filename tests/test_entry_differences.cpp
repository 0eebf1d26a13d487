// The management entry check listing, the entry differences and the
// entries against their management entries, printed through the host on the
// demo ledger and on small fixtures; expected figures by plain SQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// Returns the first column of the first row as an integer, with null read as 0. A sum over no rows
// therefore compares as zero, and a caller that must tell "none" from "zero" needs its own check.
int64_t Escalar(TnConnection& c, const std::string& sql, const Variant& valores = Variant()) {
  auto q = c.Query(sql, valores);
  return q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsLargeInt();
}

// Amounts travel through these tests as whole cents, so sums and comparisons are exact, and the
// division by 100 happens only when the text is made: 11250 becomes "112,50". The default mask is
// the one the check listing totals are compared with; the difference and comparison reports are
// checked with "#,##0.00", passed explicitly.
std::string Dinheiro(int64_t centavos, const char* mascara = "##,###,##0.00") {
  return FormatFloat(mascara, double(centavos) / 100.0);
}

// The tests of this suite share one demo database through Db and send it only selects of their
// own, so none relies on rows another has left behind. Tests that need special rows build a
// FixtureDb instead.
class MgmtChecks : public TSuiteComDemo<MgmtChecks, 4, 20000, ::testing::Test> {
protected:
  // Each call opens a separate connection owned by the caller. Used inline, as in Escalar(*Conn(),
  // ...), the temporary lives until the end of the full expression, which is long enough for
  // Escalar to read its result.
  std::unique_ptr<TnConnection> Conn() { return OpenConnection(Db); }
};

// ---- management entry check listing -----------------------------------------

// Company 1, first quarter of 2024: every branch and the company total count
// the management entries by nature and sum them, as SQL does.
TEST_F(MgmtChecks, TotalsByNatureAreTheManagementEntriesSums) {
  auto c = Conn();
  TPrintResult r = PrintModule("nRptEntryCheckMgmt", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}});
  // The argument is glued to the end of the where clause, so it must be empty (the whole company)
  // or start with " and ". Each amount is rounded to cents before it is summed, and the coalesce
  // turns a nature without entries, whose sum is null, into 0.
  auto sql = [&](const std::string& estab) {
    auto q = c->Query(
        "select count(*), sum(case when G.NATURLCTOCTB = 1 then 1 else 0 end), sum(case when G.NATURLCTOCTB = -1 then 1 "
        "else 0 end), coalesce(sum(case when G.NATURLCTOCTB = 1 then cast(round(G.VALORLCTOGER * 100) as integer) end), 0), "
        "coalesce(sum(case when G.NATURLCTOCTB = -1 then cast(round(G.VALORLCTOGER * 100) as integer) end), 0) "
        "from LCTOGER G join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB "
        "join ESTAB F on F.CODIGOEMPRESA = L.CODIGOEMPRESA and F.CODIGOESTAB = L.CODIGOESTAB "
        "where G.CODIGOEMPRESA = 1 and G.DATALCTOCTB between '2024-01-01' and '2024-03-31'" + estab,
        Variant());
    // The order here must match the labels gathered in "impresso" below: count, debit count,
    // credit count, debit sum, credit sum. The two vectors are compared position by position.
    return std::vector<std::string>{q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
                                    Dinheiro(q->Fields(3)->AsLargeInt()), Dinheiro(q->Fields(4)->AsLargeInt())};
  };
  // A totals line (section 9) does not say what it totals; the label comes from the section 10
  // printed before it. The last label seen is therefore carried forward until the totals arrive.
  std::string rotulo;
  int filiais = 0, empresas = 0, linhas = 0;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 8) ++linhas;
    if (s.Number == 10) rotulo = s["EtqRotulo"];
    if (s.Number != 9) continue;
    SCOPED_TRACE(rotulo);
    const std::vector<std::string> impresso = {s["EtqQtde"], s["EtqQtdeDeb"], s["EtqQtdeCred"], s["EtqTotDeb"],
                                               s["EtqTotCred"]};
    // Any totals line not labelled as a branch falls to the else, where its label must be that of
    // company 0001, so an unexpected kind of total fails rather than being skipped.
    if (rotulo.find("Total da Filial: ") != std::string::npos) {
      ++filiais;
      // The prefix "  Total da Filial: " is 19 characters long, counting its two leading spaces,
      // so the four characters from position 19 are the branch code. "0002" goes through stoi to
      // 2, which drops the leading zeros before the number enters the SQL.
      EXPECT_EQ(impresso, sql(" and L.CODIGOESTAB = " + IntToStr(std::stoi(rotulo.substr(19, 4)))));
    } else {
      ++empresas;
      EXPECT_EQ(rotulo.rfind("  Total da Empresa: 0001", 0), 0u);
      EXPECT_EQ(impresso, sql(""));
    }
  }
  EXPECT_EQ(empresas, 1);
  // With fewer than two branch totals, the branch comparison above would prove little or would not
  // run at all.
  EXPECT_GE(filiais, 2);
  EXPECT_EQ(IntToStr(linhas), sql("")[0]);
}

// Each order lists a branch's management entries sorted by its columns;
// every entry is listed once whatever the order.
TEST_F(MgmtChecks, EachOrderSortsTheBranchLines) {
  // Turns dd/mm/yyyy into yyyymmdd, so that comparing text compares dates: "05/02/2024" becomes
  // "20240205". Left as printed, 01/03 would sort before 05/02.
  auto data = [](const std::string& t) { return t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2); };
  for (int ordem = 1; ordem <= 5; ++ordem) {
    SCOPED_TRACE(ordem);
    TPrintResult r = PrintModule("nRptEntryCheckMgmt", Db,
                                 {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"},
                                  {"pOrdem", IntToStr(ordem)}});
    // Starts with one empty block so that back() is valid before any heading is seen. A branch
    // heading opens a new block only when the current one already has lines, which keeps the first
    // heading from leaving an empty block behind.
    std::vector<std::vector<std::string>> blocos(1);
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      // The match must be at position 0: a "  Total da Filial: " label also contains "Filial: "
      // but must not open a block.
      if (s.Number == 10 && s["EtqRotulo"].find("  Filial: ") == 0 && !blocos.back().empty()) blocos.emplace_back();
      if (s.Number != 8) continue;
      // Numbers are padded with zeros to a fixed width so that text order equals numeric order.
      // Unpadded, "100" would sort before "57"; padded, "0000000057" comes first.
      const std::string chave = FormatFloat("0000000000", StrToFloat(s["EtqChave"]));
      const std::string centro = FormatFloat("00000", StrToFloat(s["EtqCentro"]));
      // Joining the two columns yields the line's account only because one of them is blank on a
      // management line, which has a single nature. If both were filled, their digits would run
      // together into a false number.
      const std::string conta = FormatFloat("0000000000", StrToFloat(s["EtqDebito"] + s["EtqCredito"]));
      const std::string d = data(s["EtqData"]);
      std::string k;
      // Each key concatenates the fixed-width columns from most to least significant, so one
      // string comparison equals comparing the columns one after another. A change in the sort
      // columns of the report has to be mirrored here in the same sequence.
      switch (ordem) {
        case 1: k = chave + d + centro; break;
        case 2: k = d + chave + centro; break;
        case 3: k = centro + d + chave; break;
        case 4: k = conta + d + chave + centro; break;
        // For the remaining order only the entry keys are required to ascend; nothing is asserted
        // about how lines of the same entry are arranged.
        default: k = chave; break;
      }
      blocos.back().push_back(k);
    }
    int total = 0;
    for (const auto& b : blocos) {
      // Equal neighbours count as sorted, so lines with identical keys may come in either order.
      EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
      total += int(b.size());
    }
    // Sorting alone would not notice a line that is missing or printed twice; the total over the
    // blocks against the SQL count does.
    EXPECT_EQ(total, Escalar(*Conn(),
                             "select count(*) from LCTOGER G join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and "
                             "L.CHAVELCTOCTB = G.CHAVELCTOCTB where G.CODIGOEMPRESA = 1 and G.DATALCTOCTB between "
                             "'2024-02-01' and '2024-02-29'"));
    // At least two blocks are needed to show that sorting restarts at each branch.
    EXPECT_GE(blocos.size(), 2u);
  }
}

// ---- entry differences -------------------------------------------------------

// On the demo, exactly the days whose debits and credits differ by SQL
// (company 2, 15/03/2023), with their sums; with the detail by origin the
// day's groups add up to its line.
TEST_F(MgmtChecks, DifferencesAreTheUnbalancedDays) {
  auto c = Conn();
  // Debits and credits are compared as integer cents, so no floating-point residue can make a
  // balanced day look unbalanced. The query has no filter because the run it is checked against
  // gets no parameters either.
  auto dias = c->Query(
      "select CODIGOEMPRESA, DATALCTOCTB, sum(case when CONTACTBDEB is not null then cast(round(VALORLCTOCTB * 100) as "
      "integer) else 0 end) D, sum(case when CONTACTBCRED is not null then cast(round(VALORLCTOCTB * 100) as integer) "
      "else 0 end) C from LCTOCTB group by CODIGOEMPRESA, DATALCTOCTB having D <> C order by 1, 2",
      Variant());
  std::vector<std::vector<std::string>> esperado;
  for (dias->First(); !dias->Eof(); dias->Next()) {
    const int64_t d = dias->Fields(2)->AsLargeInt(), cr = dias->Fields(3)->AsLargeInt();
    // The difference here is debit less credit, the opposite sign of the totals in the entry check
    // listing, which print credit less debit.
    esperado.push_back({DateToStr(dias->Fields(1)->AsDateTime()), "Lançamentos", Dinheiro(d, "#,##0.00"),
                        Dinheiro(cr, "#,##0.00"), Dinheiro(d - cr, "#,##0.00")});
  }
  // Fixes the demo data itself: if the generator produced another unbalanced day, the test would
  // stop here, before blaming the report.
  ASSERT_EQ(esperado.size(), 1u);
  EXPECT_EQ(esperado[0][0], "15/03/2023");

  TPrintResult r = PrintModule("nRptEntryDifferences", Db, {});
  std::vector<std::vector<std::string>> impresso;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8) impresso.push_back({s["EtqData"], s["EtqOrigem"], s["EtqDebito"], s["EtqCredito"], s["EtqDiferenca"]});
  EXPECT_EQ(impresso, esperado);

  // By origin, every group of the day: the groups add up to the day.
  r = PrintModule("nRptEntryDifferences", Db, {{"pTipoDetalhe", "1"}, {"pListarDifZero", "1"}});
  std::vector<PrintedSection> linhas;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8) linhas.push_back(s);
  // The first line is the day and the rest are its groups, so at least two are needed before
  // linhas[0] is read and the loop has something to add.
  ASSERT_GE(linhas.size(), 2u);
  EXPECT_EQ(linhas[0]["EtqOrigem"], "Lançamentos");
  // Balanced groups have to be listed too, hence "pListarDifZero" above: their debits and credits
  // are part of the day's sums. The doubles are compared only after formatting to two decimals,
  // which hides any rounding residue.
  double deb = 0, cred = 0;
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    // A group line leaves its date blank. Since this holds for every line after the first, it also
    // shows that no second day was printed.
    EXPECT_EQ(linhas[i]["EtqData"], "");
    EXPECT_EQ(linhas[i]["EtqOrigem"].rfind("Origem: ", 0), 0u);
    deb += StrToFloat(linhas[i]["EtqDebito"]);
    cred += StrToFloat(linhas[i]["EtqCredito"]);
  }
  EXPECT_EQ(FormatFloat("#,##0.00", deb), linhas[0]["EtqDebito"]);
  EXPECT_EQ(FormatFloat("#,##0.00", cred), linhas[0]["EtqCredito"]);
}

// An unbalanced opening before the first fiscal year, entries without a
// batch, and a second company: "Implantação Saldo", "Sem Lote" with an
// empty date, a page per company.
const char* const kDiferencas = R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values
  (1, 101, '1.1.01', 'Caixa', 2), (1, 201, '2.1.01', 'Fornecedores', 2), (2, 101, '1.1.01', 'Caixa', 2);
insert into STATUSEXERCSOCIALCTB (CODIGOEMPRESA, DATAINICIAL, DATAFINAL, SITUACAO) values (1, '2024-01-01', '2024-12-31', 1);
insert into STATUSEXERCSOCIALCTB (CODIGOEMPRESA, DATAINICIAL, DATAFINAL, SITUACAO) values (1, '2025-01-01', '2025-12-31', 1);
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO)
  values (1, 1, 1, 101, '2023-12-31', 500, 1);
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO)
  values (1, 1, 1, 201, '2023-12-31', 450, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO) values (1, 1, 1, '2024-01-10', 101, 201, 100, 5, 'LM', 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO) values (1, 2, 1, '2024-01-10', 101, null, 30, null, 'FI', 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO) values (1, 3, 1, '2024-01-10', null, 201, 12.5, 5, 'LM', 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO) values (2, 1, 1, '2024-02-05', 101, null, 70, 7, 'LM', 1);
)SQL";

// The six expected lines are the opening, company 1's day with two batch groups, and company 2's
// day with one. The tuples carry the page number first, so a line printed under the wrong
// company's page fails even when its amounts are right.
TEST(EntryDifferences, OpeningBatchlessEntriesAndAPagePerCompany) {
  FixtureDb db({kDuasEmpresas, kDiferencas});
  TPrintResult r = db.Print("nRptEntryDifferences", {{"pTipoDetalhe", "3"}});
  std::vector<std::tuple<int, std::string, std::string, std::string, std::string, std::string>> linhas;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8)
      linhas.emplace_back(s.Page, s["EtqData"], s["EtqOrigem"], s["EtqDebito"], s["EtqCredito"], s["EtqDiferenca"]);
  // Must stop the test on failure, because the lines below index up to linhas[5].
  ASSERT_EQ(linhas.size(), 6u);
  using T = std::tuple<int, std::string, std::string, std::string, std::string, std::string>;
  // The opening balances give 500 of nature 1 as debit and 450 of nature -1 as credit, a
  // difference of 50. They are dated the day before the first fiscal year, which starts on
  // 01/01/2024; the second year's row must not move that.
  EXPECT_EQ(linhas[0], T(1, "31/12/2023", "Implantação Saldo", "500,00", "450,00", "50,00"));
  // Debits are 100 + 30 = 130 and credits 100 + 12.50 = 112.50, leaving 17.50. An entry with both
  // accounts counts on both sides, a one-sided entry on one only.
  EXPECT_EQ(linhas[1], T(1, "10/01/2024", "Lançamentos", "130,00", "112,50", "17,50"));
  // The day's batches that differ, in either engine's order of a missing batch.
  std::set<T> detalhes = {linhas[2], linhas[3]};
  // The two groups account for the whole day: 30.00 without a batch and 100 - 112.50 = -12.50 in
  // batch 5 add up to 17.50. A set is compared because a null batch may sort first or last
  // depending on the database.
  EXPECT_EQ(detalhes, (std::set<T>{T(1, "", "Sem Lote", "30,00", "0,00", "30,00"), T(1, "", "Lote: 5", "100,00", "112,50", "-12,50")}));
  EXPECT_EQ(linhas[4], T(2, "05/02/2024", "Lançamentos", "70,00", "0,00", "70,00"));
  EXPECT_EQ(linhas[5], T(2, "", "Lote: 7", "70,00", "0,00", "70,00"));
  EXPECT_EQ(r.Log.Pages.size(), 2u);
}

// ---- entries against management entries -------------------------------------

struct TFalha {
  // Entry key within company 1, the only company the query reads.
  int64_t Chave;
  // 1 for the debit side of the entry, -1 for the credit side, the same coding as NATURLCTOCTB.
  int Natureza;
  // Valor is the entry's amount and Soma the total of its management entries of this nature; a
  // side is at fault when they differ.
  int64_t Valor, Soma;  // cents
  // True when the side has no management entry at all. Soma is 0 then as well, but the report
  // leaves the column blank instead of printing "0,00".
  bool SemParte;
};

// The deliberate apportionment faults of the demo, found by SQL.
std::vector<TFalha> FalhasDeRateio(TnConnection& c) {
  // The union all turns each entry into two rows, one per side, and the join to PLESPECCENCUS
  // keeps only sides whose account is listed there. A null account joins to nothing, so the
  // missing side of a one-sided entry drops out. Only directly listed accounts match, not accounts
  // below a listed one. The ordering by key matters, since the caller checks the first two faults
  // by position.
  auto q = c.Query(
      "select L.CHAVELCTOCTB, S.NATUR, cast(round(L.VALORLCTOCTB * 100) as integer), coalesce((select "
      "cast(round(sum(G.VALORLCTOGER) * 100) as integer) from LCTOGER G where G.CODIGOEMPRESA = L.CODIGOEMPRESA and "
      "G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.NATURLCTOCTB = S.NATUR), 0), (select count(*) from LCTOGER G where "
      "G.CODIGOEMPRESA = L.CODIGOEMPRESA and G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.NATURLCTOCTB = S.NATUR) "
      "from LCTOCTB L join (select CODIGOEMPRESA E, CHAVELCTOCTB K, CONTACTBDEB CONTA, 1 NATUR from LCTOCTB union all "
      "select CODIGOEMPRESA, CHAVELCTOCTB, CONTACTBCRED, -1 from LCTOCTB) S on S.E = L.CODIGOEMPRESA and S.K = "
      "L.CHAVELCTOCTB join PLESPECCENCUS P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = S.CONTA where "
      "L.CODIGOEMPRESA = 1 and L.DATALCTOCTB between '2024-01-01' and '2024-12-31' and L.CODIGOORIGLCTOCTB <> 'EN' "
      "order by L.CHAVELCTOCTB",
      Variant());
  std::vector<TFalha> out;
  for (q->First(); !q->Eof(); q->Next()) {
    TFalha f{q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger(), q->Fields(2)->AsLargeInt(), q->Fields(3)->AsLargeInt(),
             q->Fields(4)->AsInteger() == 0};
    if (f.Valor != f.Soma) out.push_back(f);
  }
  return out;
}

// One printed line kept as text, so that blank and "0,00" stay distinct.
struct TLinhaVs {
  std::string Chave, Valor, GerDeb, DifDeb, GerCred, DifCred;
  // Needed by EXPECT_EQ on vectors of lines. A new field has to be added to both ties, or
  // differences in it would pass unnoticed.
  bool operator==(const TLinhaVs& o) const {
    return std::tie(Chave, Valor, GerDeb, DifDeb, GerCred, DifCred) ==
           std::tie(o.Chave, o.Valor, o.GerDeb, o.DifDeb, o.GerCred, o.DifCred);
  }
};
// Lets GoogleTest show a line readably in failure messages, and lets SCOPED_TRACE take a line
// directly.
std::ostream& operator<<(std::ostream& o, const TLinhaVs& l) {
  return o << l.Chave << " | " << l.Valor << " | " << l.GerDeb << " | " << l.DifDeb << " | " << l.GerCred << " | "
           << l.DifCred;
}

// Keeps the printed order, which the comparisons with expected vectors depend on. The braces fill
// TLinhaVs by position, so they must follow its field order.
std::vector<TLinhaVs> LinhasVs(const TPrintLog& log) {
  std::vector<TLinhaVs> out;
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == 8)
      out.push_back({s["EtqChave"], s["EtqValor"], s["GerDeb"], s["DifDeb"], s["GerCred"], s["DifCred"]});
  return out;
}

// Exactly the three deliberate cases of the demo, with the management sums
// and the differences: parentheses where the management entries fall short.
TEST_F(MgmtChecks, EntriesAgainstManagementShowTheDeliberateCases) {
  auto c = Conn();
  const std::vector<TFalha> falhas = FalhasDeRateio(*c);
  ASSERT_EQ(falhas.size(), 3u);
  std::vector<TLinhaVs> esperado;
  for (const TFalha& f : falhas) {
    // All four side columns start blank and only the faulty side is filled in, so the expectation
    // also demands that the other side of the entry prints nothing.
    TLinhaVs l{IntToStr(f.Chave), Dinheiro(f.Valor, "#,##0.00"), "", "", "", ""};
    const int64_t d = f.Valor - f.Soma;
    // These are references into l, so the assignments below must come before l is copied into the
    // vector.
    std::string& ger = f.Natureza == 1 ? l.GerDeb : l.GerCred;
    std::string& dif = f.Natureza == 1 ? l.DifDeb : l.DifCred;
    if (!f.SemParte) ger = Dinheiro(f.Soma, "#,##0.00");
    // With 10.00 missing, d is 1000 cents and prints as "(10,00)"; with 5.00 too much, d is -500
    // and prints as "5,00" without a sign.
    dif = d > 0 ? "(" + Dinheiro(d, "#,##0.00") + ")" : Dinheiro(-d, "#,##0.00");
    esperado.push_back(l);
  }
  // These two literals anchor the sign convention, which is otherwise computed by the test itself:
  // the first fault by key falls short on the debit side, the second exceeds on the credit side.
  EXPECT_EQ(esperado[0].DifDeb, "(10,00)");
  EXPECT_EQ(esperado[1].DifCred, "5,00");
  TPrintResult r = PrintModule("nRptEntriesVsMgmtEntries", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  EXPECT_EQ(LinhasVs(r.Log), esperado);

  // With "pListaLctoDif" 1, every entry with a controlled side of the period.
  r = PrintModule("nRptEntriesVsMgmtEntries", Db,
                  {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/04/2024"}, {"pDataFinal", "30/06/2024"},
                   {"pListaLctoDif", "1"}});
  // The exists counts an entry once even when both its accounts are controlled, matching a report
  // that prints one line per entry with both sides on it.
  EXPECT_EQ(int64_t(LinhasVs(r.Log).size()),
            Escalar(*c, "select count(*) from LCTOCTB L where L.CODIGOEMPRESA = 1 and L.DATALCTOCTB between '2024-04-01' "
                        "and '2024-06-30' and exists (select 1 from PLESPECCENCUS P where P.CODIGOEMPRESA = 1 and "
                        "P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED))"));
}

// Company 2 in its functional currency reads VALORLCTOMOEDA and
// VALORLCTOGERMOEDA; another currency converts at the entry's date.
TEST_F(MgmtChecks, CurrenciesOfEntriesAgainstManagement) {
  auto c = Conn();
  const int64_t funcional = Escalar(*c, "select CODIGOMOEDAFUNCIONAL from CFGIFRSCTB where CODIGOEMPRESA = 2");
  // Escalar reads null as 0, so a company without a functional currency stops here as well as one
  // whose code is 1.
  ASSERT_GT(funcional, 1);
  TPrintResult r = PrintModule("nRptEntriesVsMgmtEntries", Db,
                               {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"},
                                {"pListaLctoDif", "1"}, {"pCodigoMoeda", IntToStr(funcional)}});
  const std::vector<TLinhaVs> linhas = LinhasVs(r.Log);
  ASSERT_FALSE(linhas.empty());
  // Only the first 25 lines are checked, as every line costs two more queries.
  for (std::size_t i = 0; i < linhas.size() && i < 25; ++i) {
    SCOPED_TRACE(linhas[i]);
    const std::string chave = linhas[i].Chave;
    EXPECT_EQ(linhas[i].Valor, Dinheiro(Escalar(*c, "select cast(round(VALORLCTOMOEDA * 100) as integer) from LCTOCTB "
                                                    "where CODIGOEMPRESA = 2 and CHAVELCTOCTB = " + chave),
                                        "#,##0.00"));
    // Picks the side that printed a management sum, debit first, and natur below must make the
    // same choice. When both sides are filled only the debit is verified; when both are blank the
    // comparison fails, as "" is not "0,00".
    const std::string ger = linhas[i].GerDeb.empty() ? linhas[i].GerCred : linhas[i].GerDeb;
    const int natur = linhas[i].GerDeb.empty() ? -1 : 1;
    EXPECT_EQ(ger, Dinheiro(Escalar(*c, "select cast(round(sum(VALORLCTOGERMOEDA) * 100) as integer) from LCTOGER where "
                                        "CODIGOEMPRESA = 2 and CHAVELCTOCTB = " + chave + " and NATURLCTOCTB = " +
                                        IntToStr(natur)),
                            "#,##0.00"));
  }

  // The page names the currency its amounts are in.
  auto moeda = c->Query("select NOMEMOEDA, SIGLAMOEDA from MOEDA where CODIGOMOEDA = :m", Variant(funcional));
  moeda->First();
  const std::string texto = "Valores expressos em " + Trim(moeda->Fields(0)->AsString()) + " (" +
                            Trim(moeda->Fields(1)->AsString()) + ")";
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 1) {
      EXPECT_EQ(s["EtqValores"], texto) << "page " << s.Page;
    }

  // Company 1 in that currency: each amount divided by the day's rate.
  r = PrintModule("nRptEntriesVsMgmtEntries", Db,
                  {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                   {"pCodigoMoeda", IntToStr(funcional)}});
  const std::vector<TLinhaVs> convertidas = LinhasVs(r.Log);
  // Conversion must not change which entries are at fault: the same period yielded three without a
  // currency.
  ASSERT_EQ(convertidas.size(), 3u);
  for (const TLinhaVs& l : convertidas) {
    SCOPED_TRACE(l);
    // The rate is a scalar subquery rather than a join, so an entry whose day has no rate still
    // returns a row, with a null rate that the next check skips.
    auto q = c->Query("select L.VALORLCTOCTB, (select VALORCOTACAO from COTACAO C where C.CODIGOMOEDA = :m and "
                      "C.DATACOTACAO = L.DATALCTOCTB) from LCTOCTB L where L.CODIGOEMPRESA = 1 and L.CHAVELCTOCTB = :k",
                      VarArrayOf({Variant(funcional), Variant(StrToInt64(l.Chave))}));
    if (q->Fields(1)->IsNull()) continue;  // no rate of its own day: the rules of an older rate apply
    // The rate divides: an amount of 100 at a rate of 5 would print as "20,00".
    EXPECT_EQ(l.Valor, FormatFloat("#,##0.00", q->Fields(0)->AsFloat() / q->Fields(1)->AsFloat()));
  }
}

// A listed synthetic account controls the accounts under it by levels:
// "1.1" controls "1.1.01", not "1.10.01".
const char* const kClassificacoes = R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (1, 10, '1.1', 'Circulante', 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (1, 11, '1.1.01', 'Caixa', 2);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (1, 12, '1.10.01', 'Outros', 2);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (1, 20, '2.1.01', 'Fornecedores', 2);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (1, 10);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO) values
  (1, 1, '1.01', 'Produção', 2), (1, 2, '1.02', 'Administração', 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB)
  values (1, 1, 1, '2024-03-01', 11, 20, 100);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB)
  values (1, 2, 1, '2024-03-01', 12, 20, 50);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB)
  values (1, 3, 1, '2024-03-02', 11, 20, 80);
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER)
  values (1, 3, 1, '2024-03-02', 1, 11, 1, 30);
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER)
  values (1, 3, 2, '2024-03-02', 2, 11, 1, 50);
)SQL";

// Every company's lines print under its own company's header, in reais
// unless a currency is asked for.
TEST(EntriesVsMgmtEntries, EachCompanyPrintsUnderItsOwnHeader) {
  FixtureDb db({kDuasEmpresas, kClassificacoes, R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (2, 11, '1.1.01', 'Caixa', 2);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values (2, 20, '2.1.01', 'Fornecedores', 2);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (2, 11);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB)
  values (2, 7, 1, '2024-03-05', 11, 20, 250);
)SQL"});
  TPrintResult r = db.Print("nRptEntriesVsMgmtEntries", {{"pCodigoEmpresa", "0"}, {"pListaLctoDif", "1"}});
  // Maps each page to the company named in its header. The header must come before the lines of
  // its page; otherwise the lookup below would give an empty name and the final comparison would
  // fail.
  std::map<int, std::string> cabecalho;
  std::vector<std::pair<std::string, std::string>> linhas;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 1) {
      cabecalho[s.Page] = s["EtqEmpresa"];
      EXPECT_EQ(s["EtqValores"], "Valores expressos em Reais (R$)");
    }
    if (s.Number == 8) linhas.push_back({s["EtqChave"], cabecalho[s.Page]});
  }
  // Entry 3 balances and appears only because "pListaLctoDif" is 1. Entry 2 is absent because
  // neither account 12 nor account 20 is controlled in company 1.
  EXPECT_EQ(linhas, (std::vector<std::pair<std::string, std::string>>{
                        {"1", "Alfa Indústria Ltda"}, {"3", "Alfa Indústria Ltda"}, {"7", "Beta Comércio S.A."}}));
}

TEST(EntriesVsMgmtEntries, ControlByLevelsNotByTextPrefix) {
  FixtureDb db({kDuasEmpresas, kClassificacoes});
  TPrintResult r = db.Print("nRptEntriesVsMgmtEntries", {{"pCodigoEmpresa", "1"}});
  // Entry 1 debits account 11, classified "1.1.01" under the listed "1.1", and has no management
  // entries: the sum stays blank and the full 100 is short. Entry 3 is left out because 30 + 50
  // equals its 80. A plain text prefix test would also have caught "1.10.01" and printed entry 2.
  EXPECT_EQ(LinhasVs(r.Log), (std::vector<TLinhaVs>{{"1", "100,00", "", "(100,00)", "", ""}}));
  r = db.Print("nRptEntriesVsMgmtEntries", {{"pCodigoEmpresa", "1"}, {"pListaLctoDif", "1"}});
  // Listing everything adds entry 3, with its sum and a blank difference, but still not entry 2:
  // the option lifts the filter on differences, not the one on controlled accounts. Account 20 is
  // not controlled either, so the credit columns stay blank.
  EXPECT_EQ(LinhasVs(r.Log), (std::vector<TLinhaVs>{{"1", "100,00", "", "(100,00)", "", ""},
                                                    {"3", "80,00", "80,00", "", "", ""}}));
}

}  // namespace
