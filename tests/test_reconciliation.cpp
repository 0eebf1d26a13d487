// The reconciliation reports printed through the host: the unreconciled
// entries and the bank and card statement on the demo ledger, their figures
// against plain SQL; the customer and supplier reconciliation on a table
// handed over in process (read from tests/conciliacao_clientes_fornecedores.csv).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/conciliacao_fixture.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

using Secs = std::vector<PrintedSection>;

std::string Valor(double v) { return FormatFloat("#,##0.00", v); }
double Numero(const std::string& t) {
  std::string s;
  for (char c : t)
    if ((c >= '0' && c <= '9') || c == ',' || c == '-') s += c;
  return s.empty() ? 0 : StrToFloat(s);
}
// A date column as "dd/mm/yyyy" whether the engine types it as a date or a text.
std::string DataBr(TField* f) {
  if (f->DataType() == ftDate || f->DataType() == ftDateTime) return DateToStr(f->AsDateTime());
  const std::string iso = f->AsString();
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

class ConciliacaoExtratos : public TSuiteComDemo<ConciliacaoExtratos, 4, 20000, ::testing::Test> {};

// ---- unreconciled entries -----------------------------------------------------

// The account blocks of a print: the code in the heading, the lines
// ("date|key|D or C|amount") and the heading and totals texts.
struct TBloco {
  std::string Conta, Cabecalho, TotalDebito, TotalCredito, Saldo;
  std::vector<std::string> Linhas;
  double Debitos = 0, Creditos = 0;
};

std::vector<TBloco> Blocos(const Secs& s) {
  std::vector<TBloco> out;
  for (const PrintedSection& x : s) {
    if (x.Number == 10) {
      // A page that goes on inside an account repeats its heading.
      if (x["etqContaClassDescSaldo"].find(" (continuação)") != std::string::npos && !out.empty()) continue;
      TBloco b;
      b.Cabecalho = x["etqContaClassDescSaldo"];
      const std::string resto = b.Cabecalho.substr(std::string("Conta: ").size());
      b.Conta = resto.substr(0, resto.find(' '));
      out.push_back(b);
    } else if (x.Number == 9 && !out.empty()) {
      TBloco& b = out.back();
      const bool d = !x["EtqDebito"].empty();
      b.Linhas.push_back(x["EtqData"] + "|" + x["EtqSeq"] + "|" + (d ? "D" : "C") + "|" +
                         (d ? x["EtqDebito"] : x["EtqCredito"]));
      (d ? b.Debitos : b.Creditos) += Numero(d ? x["EtqDebito"] : x["EtqCredito"]);
    } else if (x.Number == 11 && !out.empty()) {
      out.back().TotalDebito = x["EtqTotalDebito"];
      out.back().TotalCredito = x["EtqTotalCredito"];
      out.back().Saldo = x["pTotalSaldo"];
    }
  }
  return out;
}

// Companies 1 and 4: the lines are exactly the sides SQL finds not
// reconciled, once each under their account; the totals add the lines; the
// previous and current balances are the accounts' balances by SQL, with
// "D"/"C" by the group's nature.
TEST_F(ConciliacaoExtratos, UnreconciledLinesAndBalancesAreSqls) {
  auto c = OpenConnection(Db);
  for (int empresa : {1, 4}) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    const std::string e = std::to_string(empresa);
    const std::vector<TBloco> blocos = Blocos(PrintedSections(
        PrintModule("nRptUnreconciledEntries", Db,
                    {{"pCodigoEmpresa", e}, {"pDataInicial", "01/07/2024"}, {"pDataFinal", "31/12/2024"}})
            .Log));
    std::multiset<std::string> impressas, esperadas;
    std::set<std::string> contas;
    for (const TBloco& b : blocos) {
      EXPECT_TRUE(contas.insert(b.Conta).second) << "conta repetida " << b.Conta;
      for (const std::string& l : b.Linhas) impressas.insert(b.Conta + "|" + l);
      EXPECT_EQ(b.TotalDebito, Valor(b.Debitos));
      EXPECT_EQ(b.TotalCredito, Valor(b.Creditos));
    }
    auto ds = c->Query("select CONTACTBDEB, DATALCTOCTB, CHAVELCTOCTB, 'D', VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = " +
                           e + " and DATALCTOCTB between '2024-07-01' and '2024-12-31' and LCTOCONCILDEB = '0' and "
                           "CONTACTBDEB is not null union all select CONTACTBCRED, DATALCTOCTB, CHAVELCTOCTB, 'C', "
                           "VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = " + e + " and DATALCTOCTB between "
                           "'2024-07-01' and '2024-12-31' and LCTOCONCILCRED = '0' and CONTACTBCRED is not null",
                       Variant());
    for (ds->First(); !ds->Eof(); ds->Next())
      esperadas.insert(ds->Fields(0)->AsString() + "|" + DataBr(ds->Fields(1)) + "|" +
                       ds->Fields(2)->AsString() + "|" + ds->Fields(3)->AsString() + "|" + Valor(ds->Fields(4)->AsFloat()));
    ASSERT_FALSE(esperadas.empty());
    EXPECT_TRUE(impressas == esperadas) << impressas.size() << " impressas, " << esperadas.size() << " esperadas";
    // Balances of every printed account.
    auto saldos = c->Query(
        "select P.CONTACTB, substr(P.CLASSIFCONTA, 1, 1), sum(case when L.DATALCTOCTB < '2024-07-01' then (case when "
        "L.CONTACTBDEB = P.CONTACTB then L.VALORLCTOCTB else -L.VALORLCTOCTB end) else 0 end), sum(case when "
        "L.CONTACTBDEB = P.CONTACTB then L.VALORLCTOCTB else -L.VALORLCTOCTB end) from PLANOESPEC P join LCTOCTB L on "
        "L.CODIGOEMPRESA = P.CODIGOEMPRESA and (L.CONTACTBDEB = P.CONTACTB or L.CONTACTBCRED = P.CONTACTB) where "
        "P.CODIGOEMPRESA = " + e + " and L.DATALCTOCTB <= '2024-12-31' group by P.CONTACTB, P.CLASSIFCONTA",
        Variant());
    auto nat = c->Query("select NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5 from CFGPLANOESPEC "
                        "where CODIGOEMPRESA = " + e, Variant());
    std::map<std::string, std::pair<std::string, std::string>> esperado;
    for (saldos->First(); !saldos->Eof(); saldos->Next()) {
      const int n = nat->Fields(saldos->Fields(1)->AsInteger() - 1)->AsInteger();
      const std::string mascara = n == 1 ? "#,##0.00D;#,##0.00C" : "#,##0.00C;#,##0.00D";
      esperado[saldos->Fields(0)->AsString()] = {FormatFloat(mascara, saldos->Fields(2)->AsFloat() * n),
                                                 FormatFloat(mascara, saldos->Fields(3)->AsFloat() * n)};
    }
    for (const TBloco& b : blocos) {
      SCOPED_TRACE(b.Conta);
      ASSERT_EQ(esperado.count(b.Conta), 1u);
      const std::string ant = b.Cabecalho.substr(b.Cabecalho.rfind(' ') + 1);
      EXPECT_EQ(ant, esperado[b.Conta].first);
      EXPECT_EQ(b.Saldo, "Saldo: " + esperado[b.Conta].second);
    }
  }
}

// A synthetic account and an analytic one under it: every analytic account
// under the synthetic one with something to list, each once, in
// classification order; "pOrdem" 2 orders each account's lines by entry key.
TEST_F(ConciliacaoExtratos, SyntheticSelectionListsEachAnalyticAccountOnce) {
  auto c = OpenConnection(Db);
  const std::string sintetica =
      c->Query("select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 1 and CLASSIFCONTA = '1.1.01'", Variant())
          ->Fields(0)->AsString();
  const std::string caixa =
      c->Query("select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 1 and CLASSIFCONTA = '1.1.01.001'", Variant())
          ->Fields(0)->AsString();
  const std::vector<TBloco> blocos = Blocos(PrintedSections(
      PrintModule("nRptUnreconciledEntries", Db,
                  {{"pCodigoEmpresa", "1"}, {"pContaCtb", sintetica + ";" + caixa}, {"pOrdem", "2"},
                   {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}})
          .Log));
  auto ds = c->Query("select P.CONTACTB from PLANOESPEC P where P.CODIGOEMPRESA = 1 and P.TIPOCONTA = 2 and "
                     "P.CLASSIFCONTA like '1.1.01.%' and exists (select 1 from LCTOCTB L where L.CODIGOEMPRESA = 1 and "
                     "L.DATALCTOCTB between '2024-01-01' and '2024-12-31' and ((L.CONTACTBDEB = P.CONTACTB and "
                     "L.LCTOCONCILDEB = '0') or (L.CONTACTBCRED = P.CONTACTB and L.LCTOCONCILCRED = '0'))) order by "
                     "P.CLASSIFCONTA",
                     Variant());
  std::vector<std::string> esperadas, impressas;
  for (ds->First(); !ds->Eof(); ds->Next()) esperadas.push_back(ds->Fields(0)->AsString());
  for (const TBloco& b : blocos) impressas.push_back(b.Conta);
  EXPECT_GE(esperadas.size(), 3u);
  EXPECT_EQ(impressas, esperadas);
  for (const TBloco& b : blocos) {
    std::vector<long long> chaves;
    for (const std::string& l : b.Linhas) chaves.push_back(std::stoll(l.substr(11, l.find('|', 11) - 11)));
    EXPECT_TRUE(std::is_sorted(chaves.begin(), chaves.end())) << b.Conta;
  }
}

// "pOrientacao" 1 turns the paper to 11 x 8.5 inches; anything else keeps
// 8.5 x 11.
TEST_F(ConciliacaoExtratos, UnreconciledEntriesPaperFollowsTheOrientation) {
  for (const auto& [orientacao, largura, altura] :
       std::vector<std::tuple<std::string, int, int>>{{"1", 1056, 816}, {"0", 816, 1056}, {"", 816, 1056}, {"x", 816, 1056}}) {
    SCOPED_TRACE(orientacao);
    TPrintResult r = PrintModule("nRptUnreconciledEntries", Db,
                                 {{"pCodigoEmpresa", "1"}, {"pOrientacao", orientacao}, {"pDataInicial", "01/12/2024"},
                                  {"pDataFinal", "31/12/2024"}});
    EXPECT_EQ(r.Log.Page.Width, largura);
    EXPECT_EQ(r.Log.Page.Height, altura);
    EXPECT_EQ(r.Log.Page.Landscape, orientacao == "1");
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// Every page of the listing opens, under its header, with an account's
// heading and the column titles: the account's own heading on its first
// page, or, on a page that goes on inside it, the same account's heading
// marked " (continuação)". The credit amounts end 3 mm or more before the
// history text on both papers (96 units an inch).
TEST_F(ConciliacaoExtratos, UnreconciledPagesOpenWithTheAccountAndTitles) {
  for (const char* orientacao : {"0", "1"}) {
    SCOPED_TRACE(std::string("pOrientacao ") + orientacao);
    const TPrintResult r = PrintModule("nRptUnreconciledEntries", Db,
                                       {{"pCodigoEmpresa", "1"}, {"pOrientacao", orientacao},
                                        {"pDataInicial", "01/07/2024"}, {"pDataFinal", "31/12/2024"}});
    ASSERT_GE(r.Log.Pages.size(), 4u);
    int continuadas = 0;
    std::string contaAnterior;
    for (const TPrintPage& p : r.Log.Pages) {
      SCOPED_TRACE("página " + std::to_string(p.Index));
      ASSERT_GE(p.Sections.size(), 4u);
      EXPECT_EQ(p.Sections[0].Number, 1);
      ASSERT_EQ(p.Sections[1].Number, 10);
      EXPECT_EQ(p.Sections[2].Number, 8);
      const std::string cabecalho = Text(p.Sections[1], "etqContaClassDescSaldo");
      const std::string resto = cabecalho.substr(std::string("Conta: ").size());
      const std::string conta = resto.substr(0, resto.find(' '));
      const bool continuada = cabecalho.find(" (continuação)") != std::string::npos;
      if (continuada) {
        ++continuadas;
        EXPECT_EQ(conta, contaAnterior);
      }
      // The account open at the page's end.
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 10) {
          const std::string t = Text(s, "etqContaClassDescSaldo").substr(std::string("Conta: ").size());
          contaAnterior = t.substr(0, t.find(' '));
        } else if (s.Number == 11) {
          contaAnterior.clear();
        }
      for (const TPrintSection& s : p.Sections) {
        auto objeto = [&](const char* nome) -> const TPrintObject* {
          for (const TPrintObject& o : s.Objects)
            if (o.Name == nome) return &o;
          return nullptr;
        };
        const TPrintObject *credito = nullptr, *historico = nullptr;
        if (s.Number == 9) credito = objeto("EtqCredito"), historico = objeto("etqHistorico");
        if (s.Number == 8) credito = objeto("Tit5"), historico = objeto("etqLabelHistorico");
        if (!credito || !historico) continue;
        EXPECT_GE((historico->Left - (credito->Left + credito->Width)) * 25.4 / 96, 3.0);
        EXPECT_LE(historico->Left + historico->Width, r.Log.Page.Width - r.Log.Page.MarginLeft - r.Log.Page.MarginRight);
      }
    }
    EXPECT_GE(continuadas, 1);
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// ---- bank and card statement ---------------------------------------------------

struct TExtrato {
  std::string Conta, Estab;
  bool Anterior = false;
  double SaldoAnterior = 0;
  std::vector<PrintedSection> Linhas;
};

std::vector<TExtrato> Extratos(const Secs& s) {
  std::vector<TExtrato> out;
  for (const PrintedSection& x : s) {
    // A page that opens inside an account repeats its heading: the same account.
    if (x.Number == 8 && x["EtqConta"].find(" (continuação)") != std::string::npos) continue;
    if (x.Number == 8) {
      TExtrato e;
      e.Conta = x["EtqConta"];
      e.Estab = x["EtqEstab"];
      out.push_back(e);
    } else if (x.Number == 9 && !out.empty()) {
      if (x["EtqR2"] == "Saldo Anterior...") {
        out.back().Anterior = true;
        out.back().SaldoAnterior = Numero(x["EtqR4"]) - Numero(x["EtqR5"]);
      } else {
        out.back().Linhas.push_back(x);
      }
    }
  }
  return out;
}

// The account's code and branch from its heading texts.
std::string CodigoConta(const TExtrato& e) {
  std::istringstream in(e.Conta);
  std::string palavra, classif, codigo;
  in >> palavra >> classif >> codigo;
  return codigo;
}
std::string CodigoEstab(const TExtrato& e) {
  const std::string r = e.Estab.substr(std::string("Estabelecimento: ").size());
  return r.substr(0, r.find(' '));
}

// Full listing of company 1's banks (debit-nature accounts) from July: the
// previous balance is SQL's sum of the earlier statement lines; the previous
// balance plus the lines gives each balance shown (on the last line of each
// day and of each account), and the last one is SQL's sum to the end.
TEST_F(ConciliacaoExtratos, StatementBalancesFollowFromThePreviousBalance) {
  struct TCaso {
    const char* Movimento;
    const char* Tabela;
    const char* Data;
  };
  auto c = OpenConnection(Db);
  for (const TCaso& caso : {TCaso{"1", "CONCBANCLCTO", "DATALCTOBANC"}, TCaso{"2", "OPENFINANCECONCCARTAOLCTO", "DATALCTO"}}) {
    SCOPED_TRACE(caso.Tabela);
    const TPrintResult r = PrintModule("nRptBankEntryStatement", Db,
                                       {{"pTipoMovimento", caso.Movimento}, {"pCodigoEmpresa", "1"},
                                        {"pDataInicial", "01/07/2024"}, {"pDataFinal", "31/12/2024"}});
    const Secs s = PrintedSections(r.Log);
    const std::vector<TExtrato> extratos = Extratos(s);
    ASSERT_FALSE(extratos.empty());
    std::size_t linhas = 0;
    for (const TExtrato& e : extratos) {
      SCOPED_TRACE(e.Conta + " " + e.Estab);
      const std::string conta = CodigoConta(e), estab = CodigoEstab(e);
      auto soma = [&](const std::string& ate) {
        return c->Query(std::string("select coalesce(sum(case when NATURLCTO = -1 then -VALORLCTO else VALORLCTO end), 0) "
                                    "from ") + caso.Tabela + " where CODIGOEMPRESA = 1 and CODIGOESTAB = " + estab +
                            " and CONTACTB = " + conta + " and " + caso.Data + " " + ate,
                        Variant())
            ->Fields(0)->AsFloat();
      };
      const int natureza = std::string(caso.Movimento) == "1" ? 1 : -1;  // banks debit, the card credit
      ASSERT_TRUE(e.Anterior);
      double saldo = soma("< '2024-07-01'") * natureza;
      EXPECT_EQ(Valor(std::fabs(e.SaldoAnterior)), Valor(std::fabs(saldo)));
      std::string mostrado;
      for (std::size_t i = 0; i < e.Linhas.size(); ++i) {
        const PrintedSection& l = e.Linhas[i];
        saldo += (Numero(l["EtqR4"]) - Numero(l["EtqR5"])) * natureza;
        const bool fimDoDia = i + 1 == e.Linhas.size() || e.Linhas[i + 1]["EtqR1"] != l["EtqR1"];
        EXPECT_EQ(Trim(l["EtqR7"]).empty(), !fimDoDia) << l["EtqR1"];
        if (fimDoDia) {
          EXPECT_EQ(l["EtqR7"], FormatFloat("#,##0.00", saldo));
        }
        mostrado = l["EtqR7"];
        EXPECT_TRUE(l["EtqR6"] == "Sim" || l["EtqR6"] == "Não");
      }
      EXPECT_EQ(mostrado, FormatFloat("#,##0.00", soma("<= '2024-12-31'") * natureza));
      linhas += e.Linhas.size();
    }
    EXPECT_EQ(double(linhas), c->Query(std::string("select count(*) from ") + caso.Tabela + " where CODIGOEMPRESA = 1 and " +
                                           caso.Data + " between '2024-07-01' and '2024-12-31'",
                                       Variant())
                                  ->Fields(0)->AsFloat());
    // The page title and the document caption of the kind of statement.
    EXPECT_EQ(s[0]["EtqTitulo"], std::string(caso.Movimento) == "1" ? "Extrato de Lançamentos Bancários"
                                                                     : " Extrato de Lançamentos Cartão de Crédito");
    std::string documento = s[1]["TitDocumento"];
    std::replace(documento.begin(), documento.end(), '\n', ' ');
    EXPECT_EQ(documento, std::string(caso.Movimento) == "1" ? "Documento" : "Parcela/Qtd Parcela");
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// Only reconciled entries: no previous balance, no balance column, no
// balance; an empty text lists everything without balances; a blank lists
// everything with them. A movement kind other than 1 and 2 is refused.
TEST_F(ConciliacaoExtratos, StatementListingsByReconciliation) {
  auto c = OpenConnection(Db);
  auto contar = [&](const std::string& cond) {
    return c->Query("select count(*) from CONCBANCLCTO where CODIGOEMPRESA = 1 and DATALCTOBANC between '2024-10-01' and "
                    "'2024-12-31'" + cond, Variant())->Fields(0)->AsInteger();
  };
  for (const auto& [conciliados, condicao, completo] :
       std::vector<std::tuple<std::string, std::string, bool>>{{"1", " and CONCILLCTOCTB = '1'", false},
                                                               {"0", " and CONCILLCTOCTB = '0'", false},
                                                               {"", "", false},
                                                               {" ", "", true},
                                                               {"1;0", "", true}}) {
    SCOPED_TRACE("'" + conciliados + "'");
    const Secs s = PrintedSections(PrintModule("nRptBankEntryStatement", Db,
                                               {{"pCodigoEmpresa", "1"}, {"pLancamentosConciliados", conciliados},
                                                {"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}})
                                       .Log);
    int linhas = 0, anteriores = 0, saldos = 0;
    for (const PrintedSection& x : s) {
      if (x.Number == 8) {
        EXPECT_EQ(x["TitColuna3"], completo ? "Saldo" : "");
      }
      if (x.Number != 9) continue;
      if (x["EtqR2"] == "Saldo Anterior...") ++anteriores;
      else ++linhas;
      if (!Trim(x["EtqR7"]).empty()) ++saldos;
    }
    EXPECT_EQ(linhas, contar(condicao));
    EXPECT_EQ(anteriores > 0, completo);
    EXPECT_EQ(saldos > 0, completo);
  }
  try {
    PrintModule("nRptBankEntryStatement", Db, {{"pTipoMovimento", "3"}});
    ADD_FAILURE() << "movement kind 3 accepted";
  } catch (const nrw::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("pTipoMovimento"), std::string::npos) << e.what();
  }
}

// One value column (" C"/" D") and a document "0" printed blank, on a copy.
TEST_F(ConciliacaoExtratos, StatementValueColumnAndBlankDocument) {
  TempDir dir;
  const std::string db = dir / "copia.sqlite";
  std::filesystem::copy_file(Db, db);
  OpenConnection(db)->Execute("update CONCBANCLCTO set NUMERODCTO = '0' where SEQLCTOBANC = (select min(SEQLCTOBANC) "
                              "from CONCBANCLCTO where CODIGOEMPRESA = 1 and DATALCTOBANC >= '2024-12-01')",
                              Variant());
  auto c = OpenConnection(db);
  auto zero = c->Query("select DATALCTOBANC, VALORLCTO, NATURLCTO from CONCBANCLCTO where NUMERODCTO = '0'", Variant());
  const std::string data = DataBr(zero->Fields(0));
  const std::string valor = Valor(zero->Fields(1)->AsFloat()) + (zero->Fields(2)->AsInteger() == 1 ? " C" : " D");
  const Secs s = PrintedSections(PrintModule("nRptBankEntryStatement", db,
                                             {{"pCodigoEmpresa", "1"}, {"pTipoValores", "2"},
                                              {"pDataInicial", "01/12/2024"}, {"pDataFinal", "31/12/2024"}})
                                     .Log);
  int achadas = 0;
  for (const PrintedSection& x : s) {
    if (x.Number == 8) {
      EXPECT_EQ(x["TitColuna1"], "Valor");
      EXPECT_EQ(x["TitColuna2"], "Saldo");
    }
    if (x.Number == 9 && x["EtqR1"] == data && x["EtqR4"] == valor && Trim(x["EtqR3"]).empty()) ++achadas;
    if (x.Number == 9) {
      EXPECT_EQ(Trim(x["EtqR7"]), "");
    }
  }
  EXPECT_EQ(achadas, 1);
}

// ---- customer and supplier reconciliation --------------------------------------

TPrintResult ImprimirConciliacao(const std::string& db, const std::string& dados, const std::string& inicio = "01/01/2024",
                                 const std::string& fim = "31/12/2024") {
  return PrintModule("nRptSupplierReconciliation", db,
                     {{"pCodigoEmpresa", "1"}, {"pDataInicial", inicio}, {"pDataFinal", fim}, {"pDados", dados}});
}

// Customers then suppliers, each block under its title and closed by section
// 9, a new page at the change; accounts separated by section 10 within a
// page, never right under the heading; lines out
// of the period skipped; a balance line without an entry key shows its
// history and balance only. The caller's table stays filtered, in the
// report's order.
TEST_F(ConciliacaoExtratos, ReconciliationBlocksPagesAndSeparators) {
  std::unique_ptr<TnClientDataSet> t = TabelaDoCsv();
  const TPrintResult r = ImprimirConciliacao(Db, t->HandleText());
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  std::vector<std::vector<int>> paginas(2);
  for (const PrintedSection& x : PrintedSections(r.Log)) paginas[std::size_t(x.Page - 1)].push_back(x.Number);
  EXPECT_EQ(paginas[0], (std::vector<int>{1, 8, 8, 8, 10, 8, 9}));
  // The suppliers' page: no account separator under the heading's rule.
  EXPECT_EQ(paginas[1], (std::vector<int>{1, 8, 8, 8, 10, 8, 9}));
  const Secs s = PrintedSections(r.Log);
  EXPECT_EQ(s[0]["EtqTitulo"], "Conciliação de Clientes");
  EXPECT_EQ(s[7]["EtqTitulo"], "Conciliação de Fornecedores");
  // The balance line.
  EXPECT_EQ(s[1]["EtqData"], "");
  EXPECT_EQ(s[1]["EtqDebito"], "");
  EXPECT_EQ(s[1]["EtqCredito"], "");
  EXPECT_EQ(s[1]["EtqHistorico"], "Saldo anterior do cliente Alfa");
  EXPECT_EQ(s[1]["EtqSaldo"], "1.500,00D");
  // An entry line.
  EXPECT_EQ(s[2]["EtqData"], "15/01/2024");
  EXPECT_EQ(s[2]["EtqDebito"], "2.500,00");
  EXPECT_EQ(s[2]["EtqCredito"], "0,00");
  EXPECT_EQ(s[2]["EtqSaldo"], "4.000,00D");
  std::set<std::string> historicos;
  for (const PrintedSection& x : s)
    if (x.Number == 8) historicos.insert(x["EtqHistorico"]);
  EXPECT_EQ(historicos.count("Lançamento de 2023, fora do período"), 0u);
  EXPECT_EQ(historicos.count("Lançamento de 2025, fora do período"), 0u);
  EXPECT_TRUE(t->Filtered());
  EXPECT_EQ(t->GetIndexFieldNames(), "CLIENTEFORNEC;SEQ");
  EXPECT_EQ(t->RecordCount(), 8);
  EXPECT_TRUE(LayoutFaults(r.Log).empty());
}

// Accounts of one, two or three lines over several pages: every account but
// the first of a page opens under a separator, and no page shows one right
// under its heading (an account that would start at a page's foot opens the
// next page instead). Every line prints once.
TEST_F(ConciliacaoExtratos, ReconciliationSeparatorsAcrossPages) {
  std::unique_ptr<TnClientDataSet> t =
      TabelaDoCsv([](const std::vector<std::string>& v) { return v[0] == "1" && v[1] == "2"; });
  ASSERT_EQ(t->RecordCount(), 1);
  t->First();
  std::vector<Variant> modelo;
  for (int i = 0; i < t->FieldCount(); ++i) modelo.push_back(t->Fields(i)->Value());
  int seq = 100, linhas = 1;
  for (int conta = 0; conta < 150; ++conta)
    for (int k = 0; k <= conta % 3; ++k) {
      std::vector<Variant> v = modelo;
      v[1] = Variant(static_cast<long long>(++seq));
      v[3] = Variant(static_cast<long long>(5000 + conta));
      v[4] = Variant("Conta " + std::to_string(conta) + " linha " + std::to_string(k));
      t->AppendRecord(v);
      ++linhas;
    }
  const TPrintResult r = ImprimirConciliacao(Db, t->HandleText());
  ASSERT_GE(r.Log.Pages.size(), 3u);
  int secoes8 = 0, separadores = 0, aberturas = 0;
  std::string contaAnterior;
  int paginaAnterior = 0, anterior = 0;
  for (const PrintedSection& x : PrintedSections(r.Log)) {
    if (x.Number == 10) {
      ++separadores;
      EXPECT_NE(anterior, 1) << "separator under the heading of page " << x.Page;
    }
    if (x.Number == 8) {
      ++secoes8;
      const std::string h = x["EtqHistorico"];
      const std::string conta = h.substr(0, h.find(" linha"));
      if (!contaAnterior.empty() && conta != contaAnterior) {
        // A new account: under a separator on the same page, or at a page's top.
        if (x.Page == paginaAnterior) {
          EXPECT_EQ(anterior, 10) << h;
        } else {
          EXPECT_EQ(anterior, 1) << h;
          ++aberturas;
        }
      }
      contaAnterior = conta;
      paginaAnterior = x.Page;
    }
    anterior = x.Number;
  }
  EXPECT_EQ(secoes8, linhas);
  EXPECT_EQ(separadores + aberturas, 150);
  EXPECT_TRUE(LayoutFaults(r.Log).empty());
}

// Customers only: one block, one closing section, no page end. Every row out
// of the period: section 9 alone.
TEST_F(ConciliacaoExtratos, ReconciliationOfOneKindAndOfNothingInThePeriod) {
  std::unique_ptr<TnClientDataSet> clientes =
      TabelaDoCsv([](const std::vector<std::string>& v) { return v[0] == "1"; });
  const TPrintResult r = ImprimirConciliacao(Db, clientes->HandleText());
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  std::vector<int> secoes;
  for (const PrintedSection& x : PrintedSections(r.Log)) secoes.push_back(x.Number);
  EXPECT_EQ(secoes, (std::vector<int>{1, 8, 8, 8, 10, 8, 9}));
  std::unique_ptr<TnClientDataSet> todos = TabelaDoCsv();
  secoes.clear();
  for (const PrintedSection& x : PrintedSections(ImprimirConciliacao(Db, todos->HandleText(), "01/01/2030", "31/12/2030").Log))
    secoes.push_back(x.Number);
  EXPECT_EQ(secoes, (std::vector<int>{1, 9}));
}

// "pDados" blank or 0 prints nothing; a number that names no live table, or
// an object of another kind, and a text that is no number are refused with
// the parameter readers' message, naming "pDados".
TEST_F(ConciliacaoExtratos, ReconciliationDataReference) {
  for (const char* nada : {"", "0", " "}) EXPECT_TRUE(ImprimirConciliacao(Db, nada).Log.Pages.empty()) << nada;
  std::unique_ptr<TnClientDataSet> vazia = std::make_unique<TnClientDataSet>();
  vazia->FieldDefs().Add("DATA", ftDate);
  vazia->CreateDataSet();
  EXPECT_TRUE(ImprimirConciliacao(Db, vazia->HandleText()).Log.Pages.empty());
  std::string livre;
  {
    TnClientDataSet morta;
    livre = morta.HandleText();
  }
  TObject outro;
  for (const std::string& ruim : {livre, outro.HandleText(), std::string("999999999"), std::string("tabela")}) {
    SCOPED_TRACE(ruim);
    try {
      ImprimirConciliacao(Db, ruim);
      ADD_FAILURE() << "accepted";
    } catch (const nrw::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("Valor inválido para \"Dados\" (pDados): '" + ruim + "'."),
                std::string::npos)
          << e.what();
    }
  }
}

// The same reconciliation from the command line: nrw reads the caller's CSV
// into a table and hands its handle in "pDados".
TEST_F(ConciliacaoExtratos, ReconciliationFromTheCommandLineTable) {
  const CmdResult r = RunCmd(Nrw() + " print nRptSupplierReconciliation --db " + Quote(Db) + " --table pDados=" +
                             Quote(SourceDir() + "/tests/conciliacao_clientes_fornecedores.csv") + " --date 13/12/2026");
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* texto : {"Conciliação de Clientes", "Conciliação de Fornecedores", "Saldo anterior do cliente Alfa",
                            "NF 000101 - venda a prazo", "2.500,00", "4.000,00"})
    EXPECT_NE(r.Out.find(texto), std::string::npos) << texto << "\n" << r.Out;
  EXPECT_EQ(r.Out.find("fora do período"), std::string::npos) << r.Out;
}

}  // namespace
