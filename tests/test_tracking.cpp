// The account trackings (monthly and annual) and the cost-centre tracking by
// account, printed through the host on small fixtures: every figure is
// checked against plain SQL over the fixture's entries; layouts, wrapped
// lines, totals below, variation colours, the export tables, pages and
// hostile parameter values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cctype>
#include <set>
#include <sstream>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "db/demo_generator.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/output/fontmetrics.h"
#include "reports/common/tracking/account_tracking.h"
#include "tests/definition_boxes.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1: groups 1 (debit), 2 and 3 (credit). Chart 1 / 1.1 / 1.1.01 Caixa
// / 1.2 / 1.2.01 Imóveis, 2 / 2.1.01 Fornecedores, 3 / 3.1.01 Vendas e
// Ações. Entries in 2023 and in most months of 2024 (none in May, July,
// October and November); Caixa moves negative in April and September.
// Company 2 uses the same account codes with other amounts.
const char* const kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, '11222333000181', 2, 'SP'), (2, 1, '12345678909', 1, 'AL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (1, 1, -1, -1), (2, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1),
  (1, 12, '1.2', 'NÃO CIRCULANTE', 1, 1), (1, 121, '1.2.01', 'Imóveis', 2, 1),
  (1, 2, '2', 'PASSIVO', 1, -1), (1, 211, '2.1.01', 'Fornecedores', 2, -1),
  (1, 3, '3', 'RECEITAS', 1, -1), (1, 311, '3.1.01', 'Vendas e Ações', 2, -1),
  (2, 1, '1', 'ATIVO', 1, 1), (2, 111, '1.1.01', 'Caixa Beta', 2, 1),
  (2, 3, '3', 'RECEITAS', 1, -1), (2, 311, '3.1.01', 'Vendas Beta', 2, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2023-06-15', 111, 211, 1000), (1, 2, 1, '2023-11-20', 121, 111, 300),
  (1, 3, 1, '2024-01-10', 111, 311, 500), (1, 4, 1, '2024-02-15', 111, 311, 250),
  (1, 5, 1, '2024-03-05', 121, 211, 400), (1, 6, 1, '2024-04-20', 211, 111, 200),
  (1, 7, 1, '2024-06-30', 111, 311, 120.5), (1, 8, 1, '2024-08-01', 111, 311, 80),
  (1, 9, 1, '2024-09-09', 211, 111, 1000), (1, 10, 1, '2024-12-31', 111, 311, 10),
  (2, 1, 1, '2024-01-10', 111, 311, 7777), (2, 2, 1, '2024-03-10', 111, 311, 23);
)SQL";

const char* const kMensal = "nRptMonthlyTracking";
const char* const kAnual = "nRptAnnualTracking";
const char* const kCentros = "nRptCostCenterTrackingByAccount";

// An amount as printed: "1.234,50", "(1.234,50)" (a closing bracket of its
// own may follow in another label).
double Valor(const std::string& texto) {
  std::string t;
  bool negativo = false;
  for (char c : texto) {
    if (c == '(' || c == '-') negativo = true;
    else if (c == ',') t += '.';
    else if (c != '.' && c != ')' && c != '%' && c != ' ') t += c;
  }
  if (t.empty()) return NAN;
  return (negativo ? -1 : 1) * std::stod(t);
}

// Plain SQL over the fixture: the debits and credits of the accounts of a
// classification's subtree between two ISO dates.
struct TSomas {
  double Debito = 0, Credito = 0;
};
TSomas Somas(const std::string& db, int empresa, const std::string& classif, const std::string& de,
             const std::string& ate) {
  auto conn = OpenConnection(db);
  auto lado = [&](const char* coluna) {
    const std::string sql = std::string("select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on ") +
                            "P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L." + coluna +
                            " where L.CODIGOEMPRESA = :e and (P.CLASSIFCONTA = :c or P.CLASSIFCONTA like :c2)"
                            " and L.DATALCTOCTB >= :d1 and L.DATALCTOCTB <= :d2";
    auto q = conn->Query(sql, VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(classif),
                                          Variant(classif + ".%"), Variant(de), Variant(ate)}));
    return q->Fields(0)->AsFloat();
  };
  return {lado("CONTACTBDEB"), lado("CONTACTBCRED")};
}

// The figure "pListar" shows for a subtree in the month starting at `mes`.
double Figura(const std::string& db, int empresa, const std::string& classif, TDateTime mes, int listar) {
  const int natureza = classif[0] == '1' ? 1 : -1;
  const std::string ini = DateToISO(mes), fim = DateToISO(EndOfTheMonth(mes));
  if (listar == 1) {
    TSomas s = Somas(db, empresa, classif, "1900-01-01", fim);
    return (s.Debito - s.Credito) * natureza;
  }
  TSomas s = Somas(db, empresa, classif, ini, fim);
  if (listar == 2) return s.Debito;
  if (listar == 3) return s.Credito;
  return (s.Debito - s.Credito) * natureza;
}

// The accounts of a tracking print log in order: the code (empty on a total
// line), the description and the amounts of every line of the account.
struct TConta {
  std::string Conta, Descr;
  std::vector<std::string> Valores;   // column texts, line after line
  std::vector<std::string> Parenteses;
  int Linhas = 0;
  std::string Total, Percent;
};
std::vector<TConta> Contas(const TPrintLog& log, int colunas, int secao = 8, const char* valor = "D",
                           const char* parentese = "p") {
  std::vector<TConta> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != secao) continue;
      const std::string conta = Text(s, "pConta"), descr = Text(s, "pDescrConta");
      if (!conta.empty() || !Trim(descr).empty() || out.empty()) out.push_back({conta, Trim(descr), {}, {}, 0, "", ""});
      TConta& c = out.back();
      ++c.Linhas;
      for (int k = 1; k <= colunas; ++k) {
        const std::string t = Text(s, valor + IntToStr(k));
        if (t.empty() || t == "<absent>") continue;
        c.Valores.push_back(t);
        c.Parenteses.push_back(Text(s, parentese + IntToStr(k)));
      }
      if (!Text(s, "D13").empty() && Text(s, "D13") != "<absent>") c.Total = Text(s, "D13");
      if (!Text(s, "D14").empty() && Text(s, "D14") != "<absent>") c.Percent = Text(s, "D14");
    }
  return out;
}

// The lines of a tracking in order: a description (with " $" when the line
// shows amounts) per account or total line, "-" per blank line.
std::vector<std::string> OrdemDasLinhas(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 9) out.push_back("-");
      if (s.Number == 8 && !Trim(Text(s, "pDescrConta")).empty())
        out.push_back(Trim(Text(s, "pDescrConta")) + (Text(s, "D1").empty() ? "" : " $"));
    }
  return out;
}

std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

class Acompanhamento : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixture}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static TPrintResult Mensal(const TParams& p) {
    return Db->Print(kMensal, MesclarParams({{"pCodigoEmpresa", "1"},
                                             {"pDataInicial", "01/01/2024"},
                                             {"pDataFinal", "31/12/2024"},
                                             {"pListar", "4"},
                                             {"pQuebraGrupo", "0"},
                                             {"pImpSintetica", "0"},
                                             {"pPularLinha", "0"},
                                             {"pImpSaldoZero", "1"},
                                             {"pIncluiCodReduz", "1"},
                                             {"pIncluiClassif", "0"},
                                             {"pImpressaoIndividual", "0"},
                                             {"pGerarPercentualVariacao", "0"}},
                                            p));
  }
  static FixtureDb* Db;
};
FixtureDb* Acompanhamento::Db = nullptr;

// ---- monthly tracking ---------------------------------------------------------

TEST_F(Acompanhamento, EachMonthIsTheEntriesOfItsMonthForEveryValueKindAndCompany) {
  const std::map<std::string, std::string> classif{{"1", "1"}, {"11", "1.1"}, {"111", "1.1.01"}, {"12", "1.2"},
                                                   {"121", "1.2.01"}, {"2", "2"}, {"211", "2.1.01"}, {"3", "3"},
                                                   {"311", "3.1.01"}};
  for (int empresa : {1, 2})
    for (int listar : {1, 2, 3, 4}) {
      SCOPED_TRACE("empresa " + IntToStr(empresa) + " pListar " + IntToStr(listar));
      TPrintResult r = Mensal({{"pCodigoEmpresa", IntToStr(empresa)}, {"pListar", IntToStr(listar)}});
      std::vector<TConta> contas = Contas(r.Log, 6);
      ASSERT_FALSE(contas.empty());
      for (const TConta& c : contas) {
        ASSERT_EQ(c.Valores.size(), 12u) << c.Conta;
        EXPECT_EQ(c.Linhas, 2) << c.Conta;  // 6 months a line
        for (int m = 0; m < 12; ++m)
          EXPECT_NEAR(Valor(c.Valores[m]), Figura(Db->Path, empresa, classif.at(c.Conta), EncodeDate(2024, m + 1, 1), listar),
                      0.005)
              << c.Conta << " month " << m + 1;
      }
      // Company 2 shares account codes but shows only its own amounts.
      if (empresa == 2) {
        EXPECT_EQ(contas.size(), 4u);
      }
    }
}

TEST_F(Acompanhamento, TotalColumnIsTheSumAndPercentageUsesTheLastMonthWithoutIt) {
  TPrintResult r = Mensal({{"pIncluirTotais", "1"}});
  for (const TConta& c : Contas(r.Log, 6)) {
    double soma = 0;
    for (const std::string& v : c.Valores) soma += Valor(v);
    EXPECT_NEAR(Valor(c.Total), soma, 0.005) << c.Conta;
  }
  // Without the total column the total is the last month: Caixa's December
  // (10,00) against its group's root ATIVO in December (10,00): 100%.
  TPrintResult s = Mensal({{"pIncluirPercent", "1"}, {"pListar", "2"}});
  for (const TConta& c : Contas(s.Log, 6))
    if (c.Conta == "111") {
      EXPECT_EQ(c.Percent, "100,00%");
    }
}

TEST_F(Acompanhamento, ColumnLayoutFollowsTheMonthCount) {
  struct TCaso {
    const char* Fim;
    int Descr;
    std::vector<int> Meses;
    int Total, Percent;
    bool Paisagem;
  };
  // Placed by measure at the right edge of the printable width: 114 units
  // for a month ("(9.999.999.999,99)" and a blank column), 120 for the
  // total ("(99.999.999.999,99)"), 102 for the percentage
  // ("(999.999.999,99)"); the description takes the rest. One month fits
  // the A4 portrait (794 less two margins of 38: 718); three months leave
  // the description under 20 text columns there, so they take the A4
  // landscape (1123 less the margins: 1047).
  const TCaso casos[] = {{"31/03/2024", 381, {483, 597, 711}, 825, 945, true},
                         {"31/01/2024", 280, {382}, 496, 616, false}};
  for (const TCaso& c : casos) {
    TPrintResult r = Mensal({{"pDataFinal", c.Fim}, {"pIncluirTotais", "1"}, {"pIncluirPercent", "1"}});
    // A line's indentation moves the description's left edge only.
    const TPrintObject* descr = ObjetoDaSecao(r.Log, 8, "pDescrConta");
    EXPECT_EQ(descr->Left + descr->Width, 96 + c.Descr);
    EXPECT_EQ(ObjetoDaSecao(r.Log, 11, "pCabDescrConta")->Width, c.Descr);
    for (std::size_t k = 0; k < c.Meses.size(); ++k) {
      EXPECT_EQ(ObjetoDaSecao(r.Log, 8, "D" + IntToStr(int(k) + 1))->Left, c.Meses[k]);
      EXPECT_TRUE(ObjetoDaSecao(r.Log, 8, "D" + IntToStr(int(k) + 1))->Visible);
    }
    EXPECT_FALSE(ObjetoDaSecao(r.Log, 8, "D" + IntToStr(int(c.Meses.size()) + 1))->Visible);
    EXPECT_EQ(ObjetoDaSecao(r.Log, 8, "D13")->Left, c.Total);
    EXPECT_EQ(ObjetoDaSecao(r.Log, 8, "D14")->Left, c.Percent);
    EXPECT_EQ(r.Log.Page.Landscape, c.Paisagem);
    EXPECT_EQ(r.Log.Page.Width, c.Paisagem ? 1123 : 794);
  }
  TPrintResult retrato = Mensal({{"pDataFinal", "31/03/2024"}});
  EXPECT_FALSE(retrato.Log.Page.Landscape);
  EXPECT_EQ(retrato.Log.Page.Width, 794);
  EXPECT_EQ(retrato.Log.Page.Height, 1123);
  EXPECT_FALSE(ObjetoDaSecao(retrato.Log, 8, "D13")->Visible);
}

// 14 months wrap after "pMax_Col" (6) months; with the variation the A4
// landscape page (1047 units between the margins) holds 2 months a line
// beside the average and the total (a month's box 114 units, its
// variation's 102, the average's 114, the total's 120: 96 + 120 + 6 + 114 +
// 2 x 216 + 120 = 888, where 3 months would take 1104), so the lines hold 2,
// fewer than "pMax_Col" asks, and a notice says so.
TEST_F(Acompanhamento, FourteenMonthsWrapIntoLinesWithTheirCaptions) {
  struct TCaso {
    const char* Variacao;
    int Meses;          // months a line
    const char* Aviso;  // the notice of fewer months a line ("" none)
  };
  for (const TCaso& c : {TCaso{"0", 6, ""}, TCaso{"1", 2,
                                                  "Cabem 2 meses por linha com a variação: \"Meses por linha\" "
                                                  "(pMax_Col) '6' foi reduzido a 2."}}) {
    SCOPED_TRACE(std::string("variação ") + c.Variacao);
    TPrintResult r =
        Mensal({{"pDataInicial", "01/11/2023"}, {"pIncluirTotais", "1"}, {"pGerarPercentualVariacao", c.Variacao}});
    std::vector<std::string> avisos;
    for (const TPrintMessage& m : r.Log.Messages)
      if (m.Text.find("por linha") != std::string::npos) avisos.push_back(m.Text);
    EXPECT_EQ(avisos, *c.Aviso ? std::vector<std::string>{c.Aviso} : std::vector<std::string>{});
    const int linhas = (14 + c.Meses - 1) / c.Meses;
    for (const TConta& conta : Contas(r.Log, 6)) {
      EXPECT_EQ(conta.Linhas, linhas) << conta.Conta;
      EXPECT_EQ(conta.Valores.size(), 14u) << conta.Conta;
    }
    // The caption lines of the first page, "%" only on the first.
    std::vector<const TPrintSection*> titulos;
    for (const TPrintSection& s : r.Log.Pages[0].Sections)
      if (s.Number == 11) titulos.push_back(&s);
    ASSERT_EQ(int(titulos.size()), linhas);
    EXPECT_EQ(Text(*titulos[0], "C1"), "11/2023");
    EXPECT_EQ(Text(*titulos[1], "C1"), FormatDateTime("mm/yyyy", IncMonth(EncodeDate(2023, 11, 1), c.Meses)));
    EXPECT_EQ(Text(*titulos.back(), "C2"), "12/2024");
    EXPECT_EQ(Text(*titulos.back(), "C3"), "");
    if (c.Variacao[0] == '1') {
      EXPECT_EQ(Text(*titulos[0], "PercC" + IntToStr(c.Meses)), "%");
      EXPECT_EQ(Text(*titulos[1], "PercC1"), "");
    }
    // D13 only on an account's last line; the variation on all of them.
    int linhaCaixa = 0;
    for (const TPrintSection& s : r.Log.Pages[0].Sections) {
      if (s.Number != 8) continue;
      if (Text(s, "pConta") == "111") linhaCaixa = 1;
      else if (!Text(s, "pConta").empty()) linhaCaixa = 0;
      else if (linhaCaixa) ++linhaCaixa;
      if (linhaCaixa == 0) continue;
      EXPECT_EQ(Text(s, "D13").empty(), linhaCaixa != linhas);
      if (c.Variacao[0] == '1') {
        EXPECT_FALSE(Text(s, "PercD1").empty());
      }
    }
    EXPECT_TRUE(r.Log.Page.Landscape);
    EXPECT_EQ(r.Log.Page.Width, 1123);
    EXPECT_EQ(r.Log.Page.Height, 794);
  }
}

TEST_F(Acompanhamento, VariationColoursAgainstTheThreshold) {
  namespace ac = acompanhamento;
  EXPECT_EQ(ac::CorVariacao(-5.004, 5), ac::kCorVariacaoNormal);
  EXPECT_EQ(ac::CorVariacao(5.004, 5), ac::kCorVariacaoNormal);
  EXPECT_EQ(ac::CorVariacao(-5.006, 5), ac::kCorVariacaoAbaixo);
  EXPECT_EQ(ac::CorVariacao(5.006, 5), ac::kCorVariacaoAcima);
  EXPECT_EQ(ac::CorVariacao(0, 0), ac::kCorVariacaoNormal);
  // Printed: Caixa's debits of January to June 2024 (500,00, 250,00 and
  // 120,50) average 145,08 a month: January is above (blue), March (no
  // debit) shows 0 (black), June is below (red).
  TPrintResult r = Mensal({{"pDataFinal", "30/06/2024"}, {"pListar", "2"}, {"pGerarPercentualVariacao", "1"},
                           {"pPercentualVariacao", "5"}});
  // The account's month cells in order, over its lines (as many months a
  // line as the landscape page holds with the variation).
  const double media = (500 + 250 + 120.5) / 6.0;
  std::vector<const TPrintSection*> caixa;
  for (const TPrintSection& s : r.Log.Pages[0].Sections) {
    if (s.Number != 8) continue;
    if (Text(s, "pConta") == "111" || (!caixa.empty() && caixa.back() && Text(s, "pConta").empty()))
      caixa.push_back(&s);
    else if (!caixa.empty())
      caixa.push_back(nullptr);  // the account's lines have ended
  }
  while (!caixa.empty() && !caixa.back()) caixa.pop_back();
  ASSERT_GE(caixa.size(), 2u);
  auto cor = [](const TPrintSection& s, const std::string& nome) {
    for (const TPrintObject& o : s.Objects)
      if (o.Name == nome) return o.Font.Color;
    return uint32_t(0);
  };
  struct TCelula {
    std::string Valor, Variacao;
    uint32_t Cor;
  };
  std::vector<TCelula> meses;
  for (const TPrintSection* s : caixa)
    for (int k = 1; k <= 6; ++k)
      if (!Text(*s, "D" + IntToStr(k)).empty() && Text(*s, "D" + IntToStr(k)) != "<absent>")
        meses.push_back({Text(*s, "D" + IntToStr(k)), Text(*s, "PercD" + IntToStr(k)), cor(*s, "PercD" + IntToStr(k))});
  ASSERT_EQ(meses.size(), 6u);
  EXPECT_EQ(Text(*caixa[0], "DReceitaTotalMedia"), FormatFloat("##,###,##0.00", media));
  EXPECT_EQ(meses[0].Variacao, FormatFloat("##,###,##0.00", (500 - media) / media * 100));
  EXPECT_EQ(meses[2].Variacao, "0,00");
  EXPECT_EQ(meses[5].Valor, "120,50");
  EXPECT_EQ(meses[5].Variacao, FormatFloat("##,###,##0.00;(##,###,##0.00)", (120.5 - media) / media * 100));
  EXPECT_EQ(meses[0].Cor, ac::kCorVariacaoAcima);
  EXPECT_EQ(meses[2].Cor, ac::kCorVariacaoNormal);
  EXPECT_EQ(meses[5].Cor, ac::kCorVariacaoAbaixo);
}

// Months whose movements cancel out. COFINS a Recuperar moves 2.084,36,
// (2.084,36), 2.263,29, 3.735,51, 5.226,00, (3.067,79), 963,72, (7.789,43)
// and (1.331,30) in 2024, the demo ledger's months that sum to 0,00 (their
// sum as binary fractions is not 0), and Caixa the other side of each; Bancos
// moves 100.000,00 and (99.999,99), a total of 0,01 whose monthly average
// prints 0,00, against Fornecedores. The cancelling accounts average 0,00 and
// every variation is 0,00 in black; against Bancos' average of a fraction
// of a cent January and February would vary by twelve billion percent and
// print blank; the variation boxes keep their width and the lines their 3
// months (96 + 120 + 6 + 114 + 3 x 216 = 984 of the landscape's 1047 units).
const char* const kFixtureMesesQueSeAnulam = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values (1, 1, '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2) values (1, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 111, '1.1.01', 'COFINS a Recuperar', 2, 1), (1, 112, '1.1.02', 'Caixa', 2, 1),
  (1, 113, '1.1.03', 'Bancos', 2, 1), (1, 2, '2', 'PASSIVO', 1, -1), (1, 211, '2.1.01', 'Fornecedores', 2, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-10', 111, 112, 2084.36), (1, 2, 1, '2024-02-10', 112, 111, 2084.36),
  (1, 3, 1, '2024-03-10', 111, 112, 2263.29), (1, 4, 1, '2024-04-10', 111, 112, 3735.51),
  (1, 5, 1, '2024-05-10', 111, 112, 5226.00), (1, 6, 1, '2024-06-10', 112, 111, 3067.79),
  (1, 7, 1, '2024-07-10', 111, 112, 963.72), (1, 8, 1, '2024-09-10', 112, 111, 7789.43),
  (1, 9, 1, '2024-10-10', 112, 111, 1331.30),
  (1, 10, 1, '2024-01-20', 113, 211, 100000.00), (1, 11, 1, '2024-02-20', 211, 113, 99999.99);
)SQL";

TEST(AcompanhamentoMesesQueSeAnulam, ZeroAverageGivesZeroVariationsAndNoWideColumns) {
  FixtureDb db({kFixtureMesesQueSeAnulam});
  // The total of 2024 of each account, plain SQL over the entries.
  auto conn = OpenConnection(db.Path);
  std::map<std::string, double> total;
  for (const char* conta : {"111", "112", "113", "211"}) {
    auto q = conn->Query("select coalesce(sum(case when CONTACTBDEB = :a then VALORLCTOCTB else -VALORLCTOCTB end), 0) "
                         "from LCTOCTB where CODIGOEMPRESA = 1 and (CONTACTBDEB = :b or CONTACTBCRED = :c)",
                         VarArrayOf({Variant(std::stoll(conta)), Variant(std::stoll(conta)), Variant(std::stoll(conta))}));
    total[conta] = q->Fields(0)->AsFloat();
  }
  EXPECT_NEAR(total["111"], 0, 0.001);
  EXPECT_NEAR(total["113"], 0.01, 0.001);

  TPrintResult r = db.Print(kMensal, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                      {"pDataFinal", "31/12/2024"}, {"pListar", "4"}, {"pIncluiCodReduz", "1"},
                                      {"pImpSaldoZero", "1"}, {"pGerarPercentualVariacao", "1"}});
  // Each analytic account's average and its month cells, over its lines.
  struct TCelula {
    std::string Valor, Variacao;
    uint32_t Cor;
  };
  struct TLinhas {
    std::string Media;
    std::vector<TCelula> Meses;
    int Linhas = 0;
  };
  std::map<std::string, TLinhas> contas;
  std::string atual;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 8) continue;
      if (!Text(s, "pConta").empty()) {
        atual = Text(s, "pConta");
        contas[atual].Media = Text(s, "DReceitaTotalMedia");
      }
      TLinhas& c = contas[atual];
      ++c.Linhas;
      for (const TPrintObject& o : s.Objects)
        if (o.Name.rfind("D", 0) == 0 && o.Name.size() <= 2 && o.Visible && !o.Text.empty()) {
          const std::string k = o.Name.substr(1);
          const TPrintObject* v = nullptr;
          for (const TPrintObject& x : s.Objects)
            if (x.Name == "PercD" + k) v = &x;
          ASSERT_TRUE(v) << o.Name;
          EXPECT_EQ(v->Width, 102) << atual << " " << v->Name;  // "(999.999.999,99)" and a blank column
          c.Meses.push_back({o.Text, v->Text, v->Font.Color});
        }
    }
  const std::vector<std::string> cofins = {"2.084,36", "(2.084,36)", "2.263,29", "3.735,51", "5.226,00", "(3.067,79)",
                                           "963,72",   "0,00",       "(7.789,43)", "(1.331,30)", "0,00", "0,00"};
  struct TCaso {
    const char* Conta;
    int Sinal;  // Caixa's months are COFINS' with the other sign
  };
  for (const TCaso& c : {TCaso{"111", 1}, TCaso{"112", -1}}) {
    SCOPED_TRACE(c.Conta);
    const TLinhas& l = contas[c.Conta];
    EXPECT_EQ(l.Media, "0,00");
    EXPECT_EQ(l.Linhas, 4);
    ASSERT_EQ(l.Meses.size(), 12u);
    for (std::size_t m = 0; m < 12; ++m) {
      const std::string& v = cofins[m];
      const std::string esperado = c.Sinal > 0 || v == "0,00" ? v
                                   : v[0] == '(' ? v.substr(1, v.size() - 2)
                                                 : "(" + v + ")";
      EXPECT_EQ(l.Meses[m].Valor, esperado) << m + 1;
      EXPECT_EQ(l.Meses[m].Variacao, "0,00") << m + 1;
      EXPECT_EQ(l.Meses[m].Cor, acompanhamento::kCorVariacaoNormal) << m + 1;
    }
  }
  // Bancos: 0,01 over 12 months prints 0,00; January and February blank,
  // the months without movement 0,00.
  const TLinhas& bancos = contas["113"];
  EXPECT_EQ(bancos.Media, "0,00");
  ASSERT_EQ(bancos.Meses.size(), 12u);
  EXPECT_EQ(bancos.Meses[0].Valor, "100.000,00");
  EXPECT_EQ(bancos.Meses[0].Variacao, "");
  EXPECT_EQ(bancos.Meses[1].Valor, "(99.999,99)");
  EXPECT_EQ(bancos.Meses[1].Variacao, "");
  for (std::size_t m = 2; m < 12; ++m) EXPECT_EQ(bancos.Meses[m].Variacao, "0,00") << m + 1;
  EXPECT_TRUE(r.Log.Page.Landscape);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// The demo ledger with the variation: an asset account's movement of
// January and February 2024 and their variation against its monthly
// average, from plain SQL over the entries, in the module's mask; on the
// landscape page (the definition's sheet turned, less its margins) as many
// months a line as fit beside a description of its least width, every
// figure whole, every variation box wide enough for the mask's widest text,
// the heading short of the line's first figure, the header at the
// landscape's right edge, and the text output showing each amount and
// variation whole and apart.
TEST(AcompanhamentoDemo, VariationCellsAreTheMonthsMovementAndItsVariationAgainstTheAverage) {
  TempDir dir;
  const std::string db = dir / "demo.sqlite";
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 3000;
  CopyDemoDatabase(db, o);
  auto conn = OpenConnection(db);
  auto q = conn->Query(
      "select P.CONTACTB from PLANOESPEC P join LCTOCTB L on L.CODIGOEMPRESA = P.CODIGOEMPRESA and "
      "P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) where P.CODIGOEMPRESA = 1 and P.TIPOCONTA = 2 and "
      "P.CLASSIFCONTA like '1.%' and L.DATALCTOCTB between '2024-01-01' and '2024-02-29' group by P.CONTACTB "
      "having count(distinct substr(L.DATALCTOCTB, 1, 7)) = 2 order by count(*) desc, P.CONTACTB limit 1",
      Variant());
  ASSERT_FALSE(q->Eof());
  const long long conta = q->Fields(0)->AsInteger();
  // Debits less credits of each month of 2024 (an asset account).
  std::vector<double> mov(12, 0.0);
  auto m = conn->Query(
      "select cast(substr(DATALCTOCTB, 6, 2) as integer), sum(case when CONTACTBDEB = :c1 then VALORLCTOCTB else 0 "
      "end) - sum(case when CONTACTBCRED = :c2 then VALORLCTOCTB else 0 end) from LCTOCTB where CODIGOEMPRESA = 1 "
      "and (CONTACTBDEB = :c3 or CONTACTBCRED = :c4) and DATALCTOCTB between '2024-01-01' and '2024-12-31' group by 1",
      VarArrayOf({Variant(conta), Variant(conta), Variant(conta), Variant(conta)}));
  for (; !m->Eof(); m->Next()) mov[std::size_t(m->Fields(0)->AsInteger() - 1)] = m->Fields(1)->AsFloat();
  double soma = 0;
  for (double v : mov) soma += v;
  const double media = soma / 12;
  ASSERT_NE(media, 0);
  const char* const mascara = "##,###,##0.00;(##,###,##0.00)";
  auto variacao = [&](double v) { return FormatFloat(mascara, v != 0 ? (v - media) / media * 100 : 0); };

  const TParams p{{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                  {"pListar", "4"}, {"pGerarPercentualVariacao", "1"}};
  TPrintResult r = PrintModule(kMensal, db, p);
  const TPrintSection* linha = nullptr;
  for (const TPrintPage& pg : r.Log.Pages)
    for (const TPrintSection& s : pg.Sections)
      if (!linha && s.Number == 8 && Text(s, "pConta") == IntToStr(int(conta))) linha = &s;
  ASSERT_TRUE(linha);
  EXPECT_EQ(Text(*linha, "DReceitaTotalMedia"), FormatFloat(mascara, media));

  EXPECT_TRUE(r.Log.Page.Landscape);
  const TReportDefinition def = DefinicaoDoModulo(kMensal);
  const int direita = std::max(def.Page.Width, def.Page.Height) - def.Page.MarginLeft - def.Page.MarginRight;
  // The months of the line: each figure and its variation whole, within the
  // page.
  int meses = 0;
  for (const TPrintObject& o : linha->Objects)
    if (o.Name.size() <= 3 && o.Name[0] == 'D' && std::isdigit(static_cast<unsigned char>(o.Name[1])) && o.Visible &&
        std::stoi(o.Name.substr(1)) <= 12)
      ++meses;
  ASSERT_GE(meses, 2);
  const std::string maior = FormatFloat(mascara, -99999999.99);
  for (int k = 1; k <= meses; ++k) {
    SCOPED_TRACE(k);
    const std::string n = IntToStr(k);
    EXPECT_EQ(Text(*linha, "D" + n), FormatFloat(mascara, mov[std::size_t(k - 1)]));
    EXPECT_EQ(Text(*linha, "PercD" + n), variacao(mov[std::size_t(k - 1)]));
    for (const std::string& nome : {"D" + n, "PercD" + n}) {
      const TPrintObject* v = ObjetoDaSecao(r.Log, 8, nome);
      ASSERT_TRUE(v && v->Visible);
      EXPECT_LE(int(Utf8Length(v->Text)) * kTextColumnUnits, v->Width) << v->Text;
      EXPECT_LE(MeasureTextWidth(v->Text, v->Font), v->Width) << v->Text;
      EXPECT_LE(v->Left + v->Width, direita);
    }
    const TPrintObject* v = ObjetoDaSecao(r.Log, 8, "PercD" + n);
    EXPECT_GE(v->Width, (Utf8Length(maior) + 1) * kTextColumnUnits);
    EXPECT_GE(v->Width, MeasureTextWidth(maior, v->Font));
  }
  // As many as fit: one month more (its figure and its variation) would
  // leave the description under its least width, unless the line holds the
  // most months asked for ("pMax_Col").
  const TPrintObject* d1 = ObjetoDaSecao(r.Log, 8, "D1");
  const TPrintObject* p1 = ObjetoDaSecao(r.Log, 8, "PercD1");
  const TPrintObject* cabecalho = ObjetoDaSecao(r.Log, 11, "pCabDescrConta");
  ASSERT_TRUE(d1 && p1 && cabecalho);
  const int mes = p1->Left + p1->Width - d1->Left;
  int maximo = 0;
  for (const TDefParam& d : def.Params)
    if (d.Name == "pMax_Col") maximo = std::stoi(d.Default);
  EXPECT_GE(cabecalho->Width, acompanhamento::kDescricaoMinima);
  EXPECT_TRUE(meses == maximo || cabecalho->Width - mes < acompanhamento::kDescricaoMinima)
      << meses << " meses, descrição " << cabecalho->Width;
  // No heading reaches the line's first figure (the average, left of the
  // months).
  const TPrintObject* media1 = ObjetoDaSecao(r.Log, 8, "DReceitaTotalMedia");
  ASSERT_TRUE(media1);
  EXPECT_LE(cabecalho->Left + cabecalho->Width, media1->Left);
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 8)
      for (const TPrintObject& o : s.Objects)
        if (o.Name == "pDescrConta") {
          EXPECT_LE(o.Left + o.Width, media1->Left);
        }
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  const TPrintObject* emissao = ObjetoDaSecao(r.Log, 1, "EtqEmissao");
  ASSERT_TRUE(emissao);
  EXPECT_EQ(emissao->Left + emissao->Width, direita);

  // The text output: the account's first line holds its amounts and
  // variations as separate words, in order.
  CmdResult t = RunCmd(Nrw() + " print " + kMensal + " --db " + Quote(db) + " --format text" +
                       " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 -p pListar=4"
                       " -p pGerarPercentualVariacao=1");
  ASSERT_EQ(t.Status, 0) << t.Err;
  std::istringstream linhas(t.Out);
  std::vector<std::string> palavras;
  for (std::string l; std::getline(linhas, l);)
    if (l.rfind(IntToStr(int(conta)) + " ", 0) == 0) {
      std::istringstream w(l);
      for (std::string x; w >> x;) palavras.push_back(x);
      break;
    }
  const std::vector<std::string> celulas{FormatFloat(mascara, mov[0]), variacao(mov[0]),
                                         FormatFloat(mascara, mov[1]), variacao(mov[1])};
  auto it = std::search(palavras.begin(), palavras.end(), celulas.begin(), celulas.end());
  EXPECT_NE(it, palavras.end()) << t.Out.substr(0, 3000);
}

TEST_F(Acompanhamento, TotalsBelowPrintWhereTheirSubtreeEnds) {
  const auto ordem = OrdemDasLinhas;
  TParams p{{"pTotalEmBaixo", "1"}, {"pClassifContaInc", "1"}};
  EXPECT_EQ(ordem(Mensal(p).Log),
            (std::vector<std::string>{"ATIVO", "CIRCULANTE", "Caixa $", "* Total de CIRCULANTE $", "NÃO CIRCULANTE",
                                      "Imóveis $", "* Total de NÃO CIRCULANTE $", "-", "* Total de ATIVO $"}));
  // Level 2: the analytic rows are passed over, the totals still close
  // their subtrees in place.
  EXPECT_EQ(ordem(Mensal(MesclarParams(p, {{"pImpNivel", "2"}})).Log),
            (std::vector<std::string>{"ATIVO", "CIRCULANTE", "* Total de CIRCULANTE $", "NÃO CIRCULANTE",
                                      "* Total de NÃO CIRCULANTE $", "-", "* Total de ATIVO $"}));
  // The annual tracking closes them the same way.
  TPrintResult a = Db->Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2024"}, {"pAnoFinal", "31/12/2024"},
                                      {"pTotalEmBaixo", "1"}, {"pClassifContaInc", "1"}, {"pImpNivel", "2"},
                                      {"pImpSaldoZero", "1"}});
  EXPECT_EQ(ordem(a.Log), (std::vector<std::string>{"ATIVO", "CIRCULANTE", "* Total de CIRCULANTE $", "NÃO CIRCULANTE",
                                                    "* Total de NÃO CIRCULANTE $", "-", "* Total de ATIVO $"}));
}

TEST_F(Acompanhamento, SyntheticTotalsAreTheSumOfTheirSubtree) {
  TPrintResult r = Mensal({{"pIncluirTotais", "1"}, {"pTotalEmBaixo", "1"}});
  std::map<std::string, std::vector<std::string>> porDescr;
  for (const TConta& c : Contas(r.Log, 6)) porDescr[c.Descr] = c.Valores;
  for (int m = 0; m < 12; ++m) {
    const double caixa = Valor(porDescr["Caixa"][m]), imoveis = Valor(porDescr["Imóveis"][m]);
    EXPECT_NEAR(Valor(porDescr["* Total de CIRCULANTE"][m]), caixa, 0.005);
    EXPECT_NEAR(Valor(porDescr["* Total de ATIVO"][m]), caixa + imoveis, 0.005);
  }
}

TEST_F(Acompanhamento, ExportTableHoldsThePrintedLinesInLayoutTwo) {
  TPrintResult r = Mensal({{"pDataFinal", "31/08/2024"}, {"pPularLinha", "1"}, {"pTotalEmBaixo", "1"}});
  ASSERT_TRUE(r.Export);
  TnClientDataSet& e = *r.Export;
  ASSERT_TRUE(e.FindField("PERIODO6"));
  EXPECT_FALSE(e.FindField("PERIODO7"));
  EXPECT_FALSE(e.FindField("PERCPERIODO1"));
  std::vector<std::vector<std::string>> linhas;
  for (e.First(); !e.Eof(); e.Next()) {
    std::vector<std::string> l;
    for (int i = 0; i < e.FieldCount(); ++i) l.push_back(e.Fields(i)->AsString());
    linhas.push_back(l);
  }
  // Caption rows first (8 months: two caption lines), accents removed.
  ASSERT_GE(linhas.size(), 4u);
  EXPECT_EQ(linhas[0][1], "Conta");
  EXPECT_EQ(linhas[0][3], "Descricao");
  EXPECT_EQ(linhas[0][4], "01/2024");
  EXPECT_EQ(linhas[1][4], "07/2024");
  EXPECT_EQ(linhas[1][6], "");
  // A blank row before each synthetic account.
  EXPECT_EQ(linhas[2], std::vector<std::string>(linhas[2].size(), ""));
  bool caixa = false, total = false, acento = false;
  for (std::size_t i = 0; i + 1 < linhas.size(); ++i) {
    if (linhas[i][1] == "111") {
      caixa = true;
      EXPECT_EQ(linhas[i][4], "500,00");
      EXPECT_EQ(linhas[i][7], "-200,00");  // April, bracketed when printed
      EXPECT_EQ(linhas[i + 1][1], "");
      EXPECT_EQ(linhas[i + 1][3], "");
      EXPECT_EQ(linhas[i + 1][4], "0,00");  // July
      EXPECT_EQ(linhas[i + 1][5], "80,00");
      EXPECT_EQ(linhas[i + 1][6], "");
    }
    if (linhas[i][3].find("* Total de CIRCULANTE") != std::string::npos) {
      total = true;
      EXPECT_EQ(linhas[i][1], "");
      EXPECT_EQ(linhas[i][3], "   * Total de CIRCULANTE");
    }
    if (Trim(linhas[i][3]) == "NAO CIRCULANTE" || Trim(linhas[i][3]) == "Vendas e Acoes") acento = true;
  }
  EXPECT_TRUE(caixa);
  EXPECT_TRUE(total);
  EXPECT_TRUE(acento);
  // Layout 1 hands the company list back as it was.
  TPrintResult l1 = Mensal({{"pTipoRel", "1"}});
  ASSERT_TRUE(l1.Export);
  EXPECT_TRUE(l1.Export->FindField("NOMEEMPRESA"));
  EXPECT_EQ(l1.Export->RecordCount(), 1);
}

TEST_F(Acompanhamento, ExportThroughNrw) {
  TempDir t;
  const std::string csv = t / "mensal.csv";
  CmdResult r = RunCmd(Nrw() + " print " + kMensal + " --db " + Quote(Db->Path) +
                       " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 -p pListar=4 -o " +
                       Quote(t / "mensal.txt") + " --export " + Quote(csv));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string texto = ReadFile(csv);
  EXPECT_EQ(texto.substr(0, texto.find('\n')),
            "CODIGOEMPRESA;CONTACTB;TIPOCONTA;DESCRCONTA;PERIODO1;PERIODO2;PERIODO3;PERIODO4;PERIODO5;PERIODO6");
  EXPECT_NE(texto.find("\n1;111;;      Caixa;500,00;250,00;0,00;-200,00;0,00;120,50\n"), std::string::npos) << texto;
}

TEST_F(Acompanhamento, HostileParameterValuesStopBeforePrinting) {
  struct TCaso {
    const char* Modulo;
    TParams Params;
    const char* Nome;
    const char* Trecho;
  };
  const TCaso casos[] = {
      {kMensal, {{"pQuebraGrupo", ""}}, "pQuebraGrupo", "número inteiro"},
      {kMensal, {{"pImpSintetica", "sim"}}, "pImpSintetica", "número inteiro"},
      {kMensal, {{"pGerarPercentualVariacao", " "}}, "pGerarPercentualVariacao", "número inteiro"},
      {kMensal, {{"pListar", "7"}}, "pListar", "1 (Saldo), 2 (Débito), 3 (Crédito) e 4 (Movimento)"},
      {kAnual, {{"pListar", "0"}}, "pListar", "4 (Movimento)"},
      {kCentros, {{"pListar", "5"}}, "pListar", "4 (Saldo)"},
  };
  for (const TCaso& c : casos) {
    TParams p = MesclarParams(
        std::string(c.Modulo) == kAnual
            ? TParams{{"pCodigoEmpresa", "1"}}
            : TParams{{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}},
        c.Params);
    if (std::string(c.Modulo) == kMensal)
      p = MesclarParams({{"pQuebraGrupo", "0"},
                         {"pImpSintetica", "0"},
                         {"pPularLinha", "0"},
                         {"pImpSaldoZero", "0"},
                         {"pIncluiCodReduz", "0"},
                         {"pIncluiClassif", "0"},
                         {"pImpressaoIndividual", "0"},
                         {"pListar", "1"},
                         {"pGerarPercentualVariacao", "0"}},
                        p);
    const std::string m = Mensagem([&] { Db->Print(c.Modulo, p); });
    EXPECT_NE(m.find(c.Nome), std::string::npos) << c.Modulo << ": " << m;
    EXPECT_NE(m.find(c.Trecho), std::string::npos) << c.Modulo << ": " << m;
  }
}

// ---- annual tracking ----------------------------------------------------------

TEST_F(Acompanhamento, AnnualColumnsAreTheYearsMovementAndNegativesInBrackets) {
  TPrintResult r = Db->Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2023"},
                                      {"pAnoFinal", "31/12/2024"}, {"pListar", "4"}, {"pImpSaldoZero", "1"}});
  const std::map<std::string, std::string> classif{{"1", "1"}, {"11", "1.1"}, {"111", "1.1.01"}, {"12", "1.2"},
                                                   {"121", "1.2.01"}, {"2", "2"}, {"211", "2.1.01"}, {"3", "3"},
                                                   {"311", "3.1.01"}};
  for (const TConta& c : Contas(r.Log, 6)) {
    ASSERT_EQ(c.Valores.size(), 2u) << c.Conta;
    for (int k = 0; k < 2; ++k) {
      const std::string ano = IntToStr(2023 + k);
      TSomas s = Somas(Db->Path, 1, classif.at(c.Conta), ano + "-01-01", ano + "-12-31");
      const double esperado = (s.Debito - s.Credito) * (c.Conta[0] == '1' ? 1 : -1);
      EXPECT_NEAR(Valor(c.Valores[k]), esperado, 0.005) << c.Conta << " " << ano;
      // A negative amount: "(" before it, ")" in its own label.
      EXPECT_EQ(c.Valores[k][0] == '(', esperado < 0);
      EXPECT_EQ(c.Parenteses[k], esperado < 0 ? ")" : "");
    }
  }
  // The twelve months of the monthly tracking add up to the 2024 column.
  double soma = 0;
  for (const TConta& c : Contas(Mensal({}).Log, 6))
    if (c.Conta == "111")
      for (const std::string& v : c.Valores) soma += Valor(v);
  for (const TConta& c : Contas(r.Log, 6))
    if (c.Conta == "111") {
      EXPECT_NEAR(Valor(c.Valores[1]), soma, 0.005);
    }
}

TEST_F(Acompanhamento, AnnualLayoutOfOneYearAndOfEightYears) {
  TPrintResult um = Db->Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "2024"}, {"pAnoFinal", "2024"},
                                       {"pListar", "4"}});
  // A year's box holds "(99.999.999.999,99" (18 text columns, 108 units)
  // with its bracket beside it, at the right edge of the A4 portrait's
  // printable width (718); the description takes the rest.
  EXPECT_FALSE(um.Log.Page.Landscape);
  EXPECT_EQ(um.Log.Page.Width, 794);
  EXPECT_EQ(um.Log.Page.MarginRight, 38);
  EXPECT_EQ(ObjetoDaSecao(um.Log, 8, "D1")->Left, 602);
  EXPECT_EQ(ObjetoDaSecao(um.Log, 8, "D1")->Width, 108);
  EXPECT_EQ(ObjetoDaSecao(um.Log, 8, "p1")->Left, 710);
  EXPECT_EQ(ObjetoDaSecao(um.Log, 10, "pCabDescrConta")->Width, 500);
  // A line's indentation moves the description's left edge only.
  const TPrintObject* descr = ObjetoDaSecao(um.Log, 8, "pDescrConta");
  EXPECT_EQ(descr->Left + descr->Width, 96 + 500);
  EXPECT_FALSE(ObjetoDaSecao(um.Log, 8, "D2")->Visible);
  for (const TConta& c : Contas(um.Log, 6))
    if (c.Conta == "111") {
      EXPECT_EQ(c.Valores[0], "(239,50");  // 500 + 250 + 120,50 + 80 + 10 - 200 - 1.000
      EXPECT_EQ(c.Parenteses[0], ")");
    }
  // Eight years: a year takes 120 units (its box, its bracket and a blank
  // column); five or six a line would leave the description under 20 text
  // columns on the A4 portrait, so four go on a line, as many as asked with
  // "pMax_Col" 4. The columns end at 718, the description takes the rest.
  struct TCasoOito {
    const char* MaxCol;
    const char* Codigo;
    int PorLinha, Primeira, Descr;
  };
  const TCasoOito oitoAnos[] = {{"6", "1", 4, 718 - 4 * 120 + 4, 718 - 4 * 120 + 4 - 6 - 96},
                                {"6", "0", 4, 718 - 4 * 120 + 4, 718 - 4 * 120 + 4 - 6 - 54},
                                {"4", "1", 4, 718 - 4 * 120 + 4, 718 - 4 * 120 + 4 - 6 - 96}};
  for (const TCasoOito& c : oitoAnos) {
    SCOPED_TRACE(std::string("pMax_Col ") + c.MaxCol + " pIncluiCodReduz " + c.Codigo);
    TPrintResult oito = Db->Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2017"},
                                           {"pAnoFinal", "31/12/2024"}, {"pImpSaldoZero", "1"},
                                           {"pMax_Col", c.MaxCol}, {"pIncluiCodReduz", c.Codigo}});
    for (const TConta& conta : Contas(oito.Log, 6)) {
      EXPECT_EQ(conta.Linhas, 2) << conta.Conta;
      EXPECT_EQ(conta.Valores.size(), 8u) << conta.Conta;
    }
    std::vector<const TPrintSection*> titulos;
    for (const TPrintSection& s : oito.Log.Pages[0].Sections)
      if (s.Number == 10) titulos.push_back(&s);
    ASSERT_EQ(titulos.size(), 2u);
    EXPECT_EQ(Text(*titulos[0], "C1"), "2017");
    EXPECT_EQ(Text(*titulos[0], "C" + IntToStr(c.PorLinha)), IntToStr(2016 + c.PorLinha));
    EXPECT_EQ(Text(*titulos[1], "C1"), IntToStr(2017 + c.PorLinha));
    EXPECT_EQ(Text(*titulos[1], "C" + IntToStr(8 - c.PorLinha)), "2024");
    EXPECT_EQ(ObjetoDaSecao(oito.Log, 8, "D1")->Left, c.Primeira);
    EXPECT_EQ(ObjetoDaSecao(oito.Log, 8, "D" + IntToStr(c.PorLinha))->Left, c.Primeira + (c.PorLinha - 1) * 120);
    const TPrintObject* parentese = ObjetoDaSecao(oito.Log, 8, "p" + IntToStr(c.PorLinha));
    EXPECT_EQ(parentese->Left, c.Primeira + (c.PorLinha - 1) * 120 + 108);
    EXPECT_EQ(parentese->Left + parentese->Width, 718);
    EXPECT_FALSE(ObjetoDaSecao(oito.Log, 8, "D" + IntToStr(c.PorLinha + 1))->Visible);
    EXPECT_EQ(ObjetoDaSecao(oito.Log, 10, "pCabDescrConta")->Width, c.Descr);
    // Caixa (1.1.01) is indented by its box's left edge, not by blanks that
    // would take the narrow box's room.
    for (const TPrintSection& s : oito.Log.Pages[0].Sections)
      if (s.Number == 8 && Text(s, "pConta") == "111")
        for (const TPrintObject& o : s.Objects)
          if (o.Name == "pDescrConta") {
            EXPECT_EQ(o.Text, "Caixa");
            EXPECT_GT(o.Left, c.Codigo[0] == '1' ? 96 : 54);
            EXPECT_EQ(o.Left + o.Width, (c.Codigo[0] == '1' ? 96 : 54) + c.Descr);
          }
    EXPECT_TRUE(LayoutFaults(oito.Log).empty()) << LayoutFaults(oito.Log)[0];
  }
  EXPECT_EQ(Mensagem([&] {
              Db->Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "2024"}, {"pAnoFinal", "2023"}});
            }),
            "Período inválido!, verifique...");
}

// ---- the widest amounts --------------------------------------------------------

// One company, one branch and the chart the wide- and largest-amount
// fixtures post to.
constexpr const char* kPlanoAlfa = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values (1, 1, '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (1, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1), (1, 121, '1.2.01', 'Imóveis', 2, 1),
  (1, 2, '2', 'PASSIVO', 1, -1), (1, 211, '2.1.01', 'Fornecedores', 2, -1),
  (1, 3, '3', 'RECEITAS', 1, -1), (1, 311, '3.1.01', 'Vendas', 2, -1);
)SQL";

// Amounts of ten billion a month and a hundred billion a year: Caixa moves
// 9.876.543.210,98 in the odd months of 2024 and (9.123.456.789,01) in the
// even ones, and (9.999.999.999,99) in May 2023; Imóveis takes
// 9.999.999.999,99 every month of 2024. The monthly and annual trackings
// print every figure whole, with a blank column between neighbours, in the
// text output as in the print log; the figures are plain SQL over the
// entries.
std::string FixtureAmplos() {
  std::string sql = std::string(kPlanoAlfa) + R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2023-05-10', 311, 111, 9999999999.99))SQL";
  int chave = 1;
  for (int m = 1; m <= 12; ++m) {
    const std::string dia = "'2024-" + std::string(m < 10 ? "0" : "") + IntToStr(m) + "-15'";
    sql += m % 2 ? ", (1, " + IntToStr(++chave) + ", 1, " + dia + ", 111, 311, 9876543210.98)"
                 : ", (1, " + IntToStr(++chave) + ", 1, " + dia + ", 311, 111, 9123456789.01)";
    sql += ", (1, " + IntToStr(++chave) + ", 1, " + dia + ", 121, 211, 9999999999.99)";
  }
  return sql + ";\n";
}

// The amounts of an account's lines in the text output: the words with a
// decimal comma on the line that starts with its code and on the lines
// under it up to the next account.
std::vector<std::string> ValoresNoTexto(const std::string& texto, const std::string& conta) {
  std::vector<std::string> out;
  std::istringstream linhas(texto);
  bool dentro = false;
  for (std::string l; std::getline(linhas, l);) {
    if (!l.empty() && l[0] != ' ') dentro = l.rfind(conta + " ", 0) == 0;
    if (!dentro) continue;
    std::istringstream w(l);
    for (std::string x; w >> x;)
      if (x.size() > 3 && x[x.size() - 3] == ',' && std::isdigit(static_cast<unsigned char>(x[x.size() - 2])))
        out.push_back(x);
      else if (x.size() > 4 && x.back() == ')' && x[x.size() - 4] == ',')
        out.push_back(x);
  }
  return out;
}

// Prints a module on a fixture: no layout fault in its print log; returns
// its text output.
std::string TextoSemFalhas(const FixtureDb& db, const char* modulo, const TParams& p) {
  TPrintResult r = db.Print(modulo, p);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  std::string args;
  for (const auto& [n, v] : p) args += " -p " + n + "=" + v;
  CmdResult t = RunCmd(Nrw() + " print " + modulo + " --db " + Quote(db.Path) + " --format text" + args);
  EXPECT_EQ(t.Status, 0) << t.Err;
  return t.Out;
}

TEST(AcompanhamentoAmplos, TenBillionAmountsPrintWholeInEveryOutput) {
  const std::string sql = FixtureAmplos();
  FixtureDb db({sql.c_str()});
  const char* const mascara = "##,###,##0.00;(##,###,##0.00)";
  const std::map<std::string, std::string> classif{{"1", "1"}, {"111", "1.1.01"}, {"121", "1.2.01"}};
  struct TCaso {
    const char* Nome;
    TParams Params;
  };
  const TCaso mensais[] = {
      {"modelo 2", {{"pTipoRel", "2"}}},
      {"modelo 1", {{"pTipoRel", "1"}}},
      {"modelo 2, 12 meses por linha", {{"pTipoRel", "2"}, {"pMax_Col", "12"}}},
  };
  auto texto = [&](const char* modulo, const TParams& p) { return TextoSemFalhas(db, modulo, p); };
  for (const TCaso& c : mensais) {
    SCOPED_TRACE(c.Nome);
    const std::string t = texto(kMensal, MesclarParams({{"pCodigoEmpresa", "1"},
                                                        {"pDataInicial", "01/01/2024"},
                                                        {"pDataFinal", "31/12/2024"},
                                                        {"pListar", "4"},
                                                        {"pIncluirTotais", "1"}},
                                                       c.Params));
    for (const auto& [conta, cl] : classif) {
      std::vector<std::string> esperado;
      double total = 0;
      for (int m = 1; m <= 12; ++m) {
        const double v = Figura(db.Path, 1, cl, EncodeDate(2024, m, 1), 4);
        total += v;
        esperado.push_back(FormatFloat(mascara, v));
      }
      esperado.push_back(FormatFloat(mascara, total));
      EXPECT_EQ(ValoresNoTexto(t, conta), esperado) << conta << "\n" << t.substr(0, 4000);
    }
  }
  // The annual tracking, 2021 to 2024: the year's movement, a negative one
  // with its bracket in a label of its own.
  const std::string t = texto(
      kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2021"}, {"pAnoFinal", "31/12/2024"}, {"pListar", "4"}});
  for (const auto& [conta, cl] : classif) {
    std::vector<std::string> esperado;
    for (int ano = 2021; ano <= 2024; ++ano) {
      const TSomas s = Somas(db.Path, 1, cl, IntToStr(ano) + "-01-01", IntToStr(ano) + "-12-31");
      esperado.push_back(FormatFloat(mascara, s.Debito - s.Credito));
    }
    EXPECT_EQ(ValoresNoTexto(t, conta), esperado) << conta << "\n" << t.substr(0, 4000);
  }
}

// The fixture of company 1 with a sale in January that is undone in
// February (the cash and sales back at zero) and, in March, `marco` from the
// buildings (121) to the suppliers (211): with the largest amount a column
// holds, no account or group goes beyond it.
std::string FixtureMaximos(const std::string& marco) {
  return std::string(kPlanoAlfa) + R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-15', 111, 311, 1234.56), (1, 2, 1, '2024-02-15', 311, 111, 1234.56),
  (1, 3, 1, '2024-03-15', 121, 211, )SQL" +
         marco + ");\n";
}

// The months of a line of captions in the text output: the most "mm/yyyy"
// words one line holds.
int MesesPorLinha(const std::string& texto) {
  int maior = 0;
  std::istringstream linhas(texto);
  for (std::string l; std::getline(linhas, l);) {
    int n = 0;
    std::istringstream w(l);
    for (std::string x; w >> x;) n += x.size() == 7 && x[2] == '/' && x.compare(3, 4, "2024") == 0;
    maior = std::max(maior, n);
  }
  return maior;
}

// The largest amount a column holds in one month: its months, their total
// and the year's figure print whole, the months of a line fewer than the
// same print of small figures holds (their columns are wider), every month
// still captioned; small figures keep the present columns.
TEST(AcompanhamentoMaximos, LargestAmountWidensTheColumnsOnlyWhenPrinted) {
  const std::string sqlMaximo = FixtureMaximos("9999999999999.99"), sqlPequeno = FixtureMaximos("1000");
  FixtureDb maximo({sqlMaximo.c_str()}), pequeno({sqlPequeno.c_str()});
  const char* const mascara = "##,###,##0.00;(##,###,##0.00)";
  const TParams base{{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                     {"pListar", "4"}, {"pIncluirTotais", "1"}, {"pMax_Col", "12"}};
  struct TCaso {
    const char* Nome;
    TParams Params;
  };
  const TCaso casos[] = {
      {"modelo 2", {{"pTipoRel", "2"}}},
      {"modelo 1", {{"pTipoRel", "1"}}},
      {"modelo 2 com variação", {{"pTipoRel", "2"}, {"pGerarPercentualVariacao", "1"}, {"pIncluirTotais", "0"}}},
      {"modelo 2, seis meses", {{"pTipoRel", "2"}, {"pMax_Col", "6"}}},
  };
  auto texto = [&](const FixtureDb& db, const TParams& p) { return TextoSemFalhas(db, kMensal, p); };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const TParams p = MesclarParams(base, c.Params);
    const std::string t = texto(maximo, p);
    const bool total = c.Params.size() < 3;
    for (const char* cl : {"1", "1.2.01", "2.1.01"}) {
      std::vector<std::string> esperado;
      double soma = 0;
      for (int m = 1; m <= 12; ++m) {
        const double v = Figura(maximo.Path, 1, cl, EncodeDate(2024, m, 1), 4);
        soma += v;
        esperado.push_back(FormatFloat(mascara, v));
      }
      if (total) esperado.push_back(FormatFloat(mascara, soma));
      const std::string conta = std::string(cl) == "1" ? "1" : std::string(cl) == "1.2.01" ? "121" : "211";
      std::vector<std::string> impressos = ValoresNoTexto(t, conta);
      // With the variation an analytic account's lines hold its average
      // (9.999.999.999.999,99 / 12) and its variations among the months.
      if (!total && conta != "1") {
        for (const char* x : {"9.999.999.999.999,99", "833.333.333.333,33", "1.100,00"})
          EXPECT_NE(std::find(impressos.begin(), impressos.end(), x), impressos.end()) << conta << " " << x;
        continue;
      }
      EXPECT_EQ(impressos, esperado) << conta << "\n" << t.substr(0, 6000);
    }
    EXPECT_NE(t.find("9.999.999.999.999,99"), std::string::npos);
    const std::string tp = texto(pequeno, p);
    EXPECT_LT(MesesPorLinha(t), MesesPorLinha(tp)) << t.substr(0, 3000) << "\n" << tp.substr(0, 3000);
    for (int m = 1; m <= 12; ++m) EXPECT_NE(t.find(FormatFloat("00", m) + "/2024"), std::string::npos) << m;
  }
  // The annual tracking: 2024's movement of the buildings whole.
  TPrintResult r = maximo.Print(kAnual, {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2023"},
                                         {"pAnoFinal", "31/12/2024"}, {"pListar", "4"}});
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  CmdResult a = RunCmd(Nrw() + " print " + kAnual + " --db " + Quote(maximo.Path) +
                       " --format text -p pCodigoEmpresa=1 -p pAnoInicial=01/01/2023 -p pAnoFinal=31/12/2024 -p pListar=4");
  ASSERT_EQ(a.Status, 0) << a.Err;
  const TSomas s = Somas(maximo.Path, 1, "1.2.01", "2024-01-01", "2024-12-31");
  EXPECT_EQ(ValoresNoTexto(a.Out, "121"), (std::vector<std::string>{"0,00", FormatFloat(mascara, s.Debito - s.Credito)}))
      << a.Out;
}

// The total of the months of debits that hold the largest amount twice is
// more than a column holds: the run is refused before it prints, naming the
// company, the account and the figure (the assets' group comes first), and
// writes nothing. Balances are not added over months: the total of a line of
// balances is its last month's, which a column holds.
TEST(AcompanhamentoMaximos, TotalOfTheMonthsBeyondTheLimitIsRefusedNamingTheAccount) {
  const std::string sql = FixtureMaximos("9999999999999.99");
  FixtureDb db({sql.c_str()});
  // The largest amount once more in April, into a bank from services: the
  // assets' debits hold it twice, each account's once.
  FixtureDb dobro({sql.c_str(), R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 112, '1.1.02', 'Bancos', 2, 1), (1, 312, '3.1.02', 'Serviços', 2, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 4, 1, '2024-04-15', 112, 312, 9999999999999.99);
)SQL"});
  TempDir t;
  const std::string out = t / "saida.pdf";
  const CmdResult r = RunCmd(Nrw() + " print " + kMensal + " --db " + Quote(dobro.Path) +
                             " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=30/04/2024 -p pListar=2"
                             " -p pIncluirTotais=1 -o " + Quote(out));
  EXPECT_EQ(r.Status, 1) << r.Err;
  // 1.234,56 + 0,00 + 2 x 9.999.999.999.999,99 (the assets' debits of January to April).
  EXPECT_EQ(r.Err.find("Valor 20000000001234,54 em acompanhamento mensal da empresa 1, conta 1, total dos meses fora do "
                       "limite de um valor contábil (9.999.999.999.999,99)"),
            0u)
      << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // The balances of the same months print with their total: April's balance
  // of the assets (1.234,56 in and out of the cash, the largest amount in
  // the buildings), not the sum of four months.
  const CmdResult saldos = RunCmd(Nrw() + " print " + kMensal + " --db " + Quote(db.Path) +
                                  " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=30/04/2024"
                                  " -p pListar=1 -p pIncluirTotais=1 -p pTipoRel=1 --format text");
  EXPECT_EQ(saldos.Status, 0) << saldos.Err;
  EXPECT_EQ(ValoresNoTexto(saldos.Out, "1"),
            (std::vector<std::string>{"1.234,56", "0,00", "9.999.999.999.999,99", "9.999.999.999.999,99",
                                      "9.999.999.999.999,99"}))
      << saldos.Out;
}

// ---- cost-centre tracking -------------------------------------------------------

// A line of an item's figures in the tracking by cost centre: its first, the
// item's heading (an account's, 13, or in totals mode a centre's, 14), or
// one of the rest (9).
bool LinhaDeValores(int secao) { return secao == 9 || secao == 13 || secao == 14; }

class CentrosCusto : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixtureGer, kCopiaEmpresa22}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static TPrintResult Imprimir(const TParams& p) {
    return Db->Print(
        kCentros,
        MesclarParams(
            {{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "30/06/2024"}, {"pListar", "1"}},
            p));
  }
  // The debits of a centre and account in a month, summed from the parts.
  static double Debitos(int empresa, int centro, int conta, int mes) {
    auto conn = OpenConnection(Db->Path);
    const TDateTime d = EncodeDate(2024, mes, 1);
    auto q = conn->Query(
        "select coalesce(sum(VALORLCTOGER), 0) from LCTOGER where CODIGOEMPRESA = :e and CODIGOCENTROCUSTO = :c and "
        "CONTACTB = :a and NATURLCTOCTB = 1 and DATALCTOCTB >= :d1 and DATALCTOCTB <= :d2",
        VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(centro)),
                    Variant(static_cast<long long>(conta)), Variant(DateToISO(d)),
                    Variant(DateToISO(EndOfTheMonth(d)))}));
    return q->Fields(0)->AsFloat();
  }
  // Centre heading -> account caption -> amounts (total last), from the log.
  static std::map<std::string, std::map<std::string, std::vector<std::string>>> Valores(const TPrintLog& log) {
    std::map<std::string, std::map<std::string, std::vector<std::string>>> out;
    std::string centro, conta;
    for (const TPrintPage& p : log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 8) centro = Text(s, "R1");
        if (!LinhaDeValores(s.Number)) continue;
        if (!Text(s, "R3").empty()) conta = Trim(Text(s, "R3"));
        for (int k = 4; k <= 7; ++k)
          if (!Text(s, "R" + IntToStr(k)).empty()) out[centro][conta].push_back(Text(s, "R" + IntToStr(k)));
      }
    return out;
  }
  static FixtureDb* Db;
};
FixtureDb* CentrosCusto::Db = nullptr;

// The fixture's centre and account lines the tests follow, with their
// printed heading and caption.
struct TItemCentro {
  int Centro;
  const char* Heading;
  int Conta;
  const char* Caption;
};
const TItemCentro kItensCentros[] = {
    {2, "Centro de Custo: 0000000002 - 1.01   Financeiro", 4101, "4101  4.1.01     Salários"},
    {2, "Centro de Custo: 0000000002 - 1.01   Financeiro", 4102, "4102  4.1.02     Aluguel"},
    {3, "Centro de Custo: 0000000003 - 1.02   Pessoal", 4101, "4101  4.1.01     Salários"},
    {5, "Centro de Custo: 0000000005 - 2.01   Loja", 3101, "3101  3.1.01     Vendas"}};

TEST_F(CentrosCusto, EachMonthIsTheCentresPartsAndAMissingMonthPrintsZero) {
  TPrintResult r = Imprimir({{"pTotalizarPeriodos", "1"}, {"pImprimirSaldoZero", "1"}});
  auto v = Valores(r.Log);
  for (const TItemCentro& i : kItensCentros) {
    SCOPED_TRACE(i.Caption);
    const std::vector<std::string>& valores = v[i.Heading][i.Caption];
    ASSERT_EQ(valores.size(), 7u);  // six months and the total
    double soma = 0;
    for (int m = 1; m <= 6; ++m) {
      const double esperado = Debitos(20, i.Centro, i.Conta, m);
      EXPECT_NEAR(Valor(valores[std::size_t(m - 1)]), esperado, 0.005) << "month " << m;
      soma += esperado;
    }
    EXPECT_NEAR(Valor(valores[6]), soma, 0.005);
  }
  // Six months: the captions "Conta Contábil" and months 1-4, then 5, 6 and "Total Saldo".
  std::vector<const TPrintSection*> titulos;
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 12) titulos.push_back(&s);
  ASSERT_EQ(titulos.size(), 2u);
  EXPECT_EQ(Text(*titulos[0], "C1"), "Conta Contábil");
  EXPECT_EQ(Text(*titulos[0], "C4"), "01/2024");
  EXPECT_EQ(Text(*titulos[1], "C1"), "");
  EXPECT_EQ(Text(*titulos[1], "C5"), "06/2024");
  EXPECT_EQ(Text(*titulos[1], "C6"), "Total Saldo");
}

// A balance's total column is its last month's balance, which already holds
// the months before it, not the months' balances added up: Financeiro's
// Salários, booked in January only, shows one balance in each month and in
// the total.
TEST_F(CentrosCusto, TotalOfBalancesIsTheLastMonths) {
  TPrintResult r = Imprimir({{"pListar", "4"}, {"pTotalizarPeriodos", "1"}, {"pDataFinal", "31/03/2024"}});
  auto v = Valores(r.Log);
  for (const TItemCentro& i : kItensCentros) {
    SCOPED_TRACE(i.Caption);
    const std::vector<std::string>& valores = v[i.Heading][i.Caption];
    ASSERT_EQ(valores.size(), 4u);  // three months and the total
    EXPECT_EQ(valores[3], valores[2]);
  }
  const std::vector<std::string>& salarios = v[kItensCentros[0].Heading][kItensCentros[0].Caption];
  EXPECT_NE(salarios[0], "0,00");
  EXPECT_EQ(salarios[1], salarios[0]);
}

// The total column sits where its caption "Total Saldo" does, whatever the
// account's last month holds: on the line of the period's last month when
// that line has room (3 and 6 months), alone under the first month column
// of a line of its own when the months fill their lines (4 months). Without
// "pImprimirSaldoZero" the months without debits are missing rows that
// print 0,00: Financeiro's Salários has January only, its Aluguel February
// only, Pessoal's Salários January and February, Loja's Vendas February
// and March.
TEST_F(CentrosCusto, PeriodTotalPrintsOnItsRowUnderItsCaption) {
  struct TCaso {
    const char* Fim;
    int Meses;
    std::size_t LinhaTotal;  // the line (from 0) and column of "Total Saldo"
    int ColunaTotal;
  };
  for (const TCaso& c : {TCaso{"31/03/2024", 3, 0, 7}, TCaso{"30/04/2024", 4, 1, 4}, TCaso{"30/06/2024", 6, 1, 6}}) {
    SCOPED_TRACE(c.Fim);
    TPrintResult r = Imprimir({{"pDataFinal", c.Fim}, {"pTotalizarPeriodos", "1"}});
    // The caption lines: where "Total Saldo" stands.
    std::vector<const TPrintSection*> titulos;
    for (const TPrintSection& s : r.Log.Pages[0].Sections)
      if (s.Number == 12) titulos.push_back(&s);
    ASSERT_EQ(titulos.size(), c.LinhaTotal + 1);
    EXPECT_EQ(Text(*titulos[c.LinhaTotal], "C" + IntToStr(c.ColunaTotal)), "Total Saldo");
    // Each account's lines: its caption's line and the lines after it.
    std::map<std::string, std::vector<const TPrintSection*>> linhas;
    std::string centro;
    std::vector<const TPrintSection*>* atual = nullptr;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 8) centro = Text(s, "R1");
        if (!LinhaDeValores(s.Number)) {
          atual = nullptr;
          continue;
        }
        if (!Trim(Text(s, "R3")).empty()) atual = &linhas[centro + "|" + Trim(Text(s, "R3"))];
        ASSERT_NE(atual, nullptr) << "a line with no account";
        atual->push_back(&s);
      }
    for (const TItemCentro& i : kItensCentros) {
      SCOPED_TRACE(i.Caption);
      const std::vector<const TPrintSection*>& l = linhas[std::string(i.Heading) + "|" + i.Caption];
      ASSERT_EQ(l.size(), titulos.size());
      double soma = 0;
      for (int m = 1; m <= c.Meses; ++m) {
        const double esperado = Debitos(20, i.Centro, i.Conta, m);
        soma += esperado;
        EXPECT_EQ(Text(*l[std::size_t((m - 1) / 4)], "R" + IntToStr(4 + (m - 1) % 4)),
                  FormatFloat("##,###,##0.00", esperado))
            << "month " << m;
      }
      EXPECT_EQ(Text(*l[c.LinhaTotal], "R" + IntToStr(c.ColunaTotal)), FormatFloat("##,###,##0.00", soma));
      // Nothing else on the total's line beyond the total.
      for (int k = c.ColunaTotal + 1; k <= 7; ++k) EXPECT_EQ(Text(*l[c.LinhaTotal], "R" + IntToStr(k)), "");
    }
  }
}

TEST_F(CentrosCusto, ExportRowsAreTheRowsWalked) {
  TPrintResult r = Imprimir({{"pDataFinal", "31/03/2024"}});
  ASSERT_TRUE(r.Export);
  std::multiset<std::string> exportadas, esperadas;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
    exportadas.insert(r.Export->FieldByName("CENTROCUSTO")->AsString() + "/" +
                      r.Export->FieldByName("CONTACTB")->AsString() + "/" +
                      FormatFloat("0.00", r.Export->FieldByName("DEBITO")->AsFloat()));
  // Without "pImprimirSaldoZero" only the months with debits are rows: the
  // parts' debits per centre, account and month, and the synthetic accounts'.
  auto conn = OpenConnection(Db->Path);
  auto q = conn->Query(
      "select G.CODIGOCENTROCUSTO, G.CONTACTB, P.CLASSIFCONTA, substr(G.DATALCTOCTB, 1, 7), sum(G.VALORLCTOGER) "
      "from LCTOGER G join PLANOESPEC P on P.CODIGOEMPRESA = G.CODIGOEMPRESA and P.CONTACTB = G.CONTACTB "
      "where G.CODIGOEMPRESA = 20 and G.NATURLCTOCTB = 1 group by 1, 2, 3, 4",
      Variant());
  std::map<std::string, double> sinteticas;
  for (q->First(); !q->Eof(); q->Next()) {
    const std::string centro = q->Fields(0)->AsString(), classif = q->Fields(2)->AsString();
    esperadas.insert(centro + "/" + q->Fields(1)->AsString() + "/" + FormatFloat("0.00", q->Fields(4)->AsFloat()));
    const std::string mes = q->Fields(3)->AsString();
    sinteticas[centro + "/" + classif.substr(0, 1) + "000/" + mes] += q->Fields(4)->AsFloat();
    sinteticas[centro + "/" + classif.substr(0, 1) + classif.substr(2, 1) + "00/" + mes] += q->Fields(4)->AsFloat();
  }
  for (const auto& [k, v] : sinteticas)
    esperadas.insert(k.substr(0, k.rfind('/')) + "/" + FormatFloat("0.00", v));
  EXPECT_EQ(exportadas, esperadas);
}

TEST_F(CentrosCusto, SyntheticCentreExpandsOnceAndTotalsModeListsItsLines) {
  TPrintResult r = Imprimir({{"pCodigoCentroCusto", "1;2"}});
  std::vector<std::string> centros;
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 8) centros.push_back(Text(s, "R1"));
  EXPECT_EQ(centros, (std::vector<std::string>{"Centro de Custo: 0000000002 - 1.01   Financeiro",
                                               "Centro de Custo: 0000000003 - 1.02   Pessoal"}));
  // Totals mode: a synthetic centre prints its total line only; an analytic
  // one its total line, then its accounts.
  TPrintResult t = Imprimir({{"pTotalizaCentroCusto", "1"}, {"pListar", "4"}});
  std::vector<std::string> r3;
  for (const TPrintSection& s : t.Log.Pages[0].Sections)
    if (LinhaDeValores(s.Number) && !Text(s, "R3").empty()) r3.push_back(Trim(Text(s, "R3")));
  ASSERT_GE(r3.size(), 4u);
  EXPECT_EQ(r3[0], "Centro de Custo: 0000000001 - 1   Administração");
  EXPECT_EQ(r3[1], "Centro de Custo: 0000000002 - 1.01   Financeiro");
  EXPECT_EQ(r3[2].find("Centro de Custo"), std::string::npos);  // its accounts follow
  EXPECT_NE(std::find(r3.begin(), r3.end(), "4101  4.1.01     Salários"), r3.end());
  for (const TPrintSection& s : t.Log.Pages[0].Sections)
    EXPECT_NE(s.Number, 8);
}

TEST_F(CentrosCusto, EmptyFirstPageAndPageNumbersPerCompany) {
  TPrintResult r = Imprimir({{"pCodigoEmpresa", "0"}, {"pImpressaoIndividual", "1"}, {"pImpFolhaInicial", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 4u);
  EXPECT_TRUE(r.Log.Pages[0].Sections.empty());
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  std::vector<int> vazias, primeiras;
  for (std::size_t i = 1; i < r.Log.Pages.size(); ++i) {
    if (r.Log.Pages[i].Sections.empty()) vazias.push_back(int(i));
    else if (r.Log.Pages[i].PageNo == 1) primeiras.push_back(int(i));
  }
  ASSERT_EQ(vazias.size(), 1u);
  ASSERT_EQ(primeiras.size(), 2u);
  EXPECT_EQ(primeiras[1], vazias[0] + 1);
  EXPECT_EQ(r.Log.Pages[std::size_t(primeiras[1])].Sections[0].Number, 1);
}

// Printed individually with an initial page, every company that prints
// anything is preceded by its empty page and numbers its pages from 1,
// whichever of its centres prints first: company 19 has no centres and
// prints nothing; company 22's first centre (2 Financeiro) has no entries,
// so its first lines are centre 3's (or, in totals mode, the total lines
// of the synthetic centre 1 above it).
TEST(CentrosCustoFolhaInicial, EveryCompanyThatPrintsBeginsWithItsEmptyPage) {
  const FixtureDb db({kFixtureGer, kCopiaEmpresa22, R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (19, 'Sem Centros Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (19, 1, 'Matriz', '11222333000181', 2, 'SP');
delete from LCTOGER where CODIGOEMPRESA = 22 and CODIGOCENTROCUSTO = 2;
)SQL"});
  {
    auto conn = OpenConnection(db.Path);
    auto q = conn->Query("select count(*) from LCTOGER where CODIGOEMPRESA = 22 and CODIGOCENTROCUSTO = 2", Variant());
    ASSERT_EQ(q->Fields(0)->AsInteger(), 0);
  }
  for (const char* totais : {"0", "1"}) {
    SCOPED_TRACE(std::string("pTotalizaCentroCusto=") + totais);
    const TPrintResult r = db.Print(kCentros, {{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/01/2024"},
                                               {"pDataFinal", "30/06/2024"}, {"pListar", "1"},
                                               {"pTotalizaCentroCusto", totais}, {"pImpressaoIndividual", "1"},
                                               {"pImpFolhaInicial", "1"}});
    // Each page as "vazia" or its company (the header names it) and number.
    std::vector<std::string> paginas;
    for (const TPrintPage& p : r.Log.Pages) {
      if (p.Sections.empty()) {
        paginas.push_back("vazia");
        continue;
      }
      std::string empresa = "?";
      for (const TPrintObject& o : p.Sections.front().Objects)
        for (const char* nome : {"Gerencial Fixture Ltda", "Segunda Gerencial Ltda", "Sem Centros Ltda"})
          if (o.Text.find(nome) != std::string::npos) empresa = nome;
      paginas.push_back(empresa + " " + std::to_string(p.PageNo) + " " + std::to_string(p.Sections.front().Number));
    }
    std::string todas;
    for (const std::string& p : paginas) todas += "[" + p + "] ";
    ASSERT_GE(paginas.size(), 4u) << todas;
    EXPECT_EQ(paginas[0], "vazia") << todas;
    EXPECT_EQ(paginas[1], "Gerencial Fixture Ltda 1 1") << todas;
    const auto vazia = std::find(paginas.begin() + 1, paginas.end(), "vazia");
    ASSERT_NE(vazia, paginas.end()) << todas;
    ASSERT_NE(vazia + 1, paginas.end()) << todas;
    EXPECT_EQ(*(vazia + 1), "Segunda Gerencial Ltda 1 1") << todas;
    EXPECT_EQ(std::count(paginas.begin(), paginas.end(), "vazia"), 2) << todas;
    // Company 20's pages before the second empty page, company 22's after it.
    for (auto it = paginas.begin() + 1; it != paginas.end(); ++it) {
      if (it == vazia) continue;
      EXPECT_EQ(it->substr(0, it->find(' ')), it < vazia ? "Gerencial" : "Segunda") << todas;
    }
    // Company 22 shows centre 3's figures, the debits of its entries.
    auto conn = OpenConnection(db.Path);
    auto q = conn->Query("select coalesce(sum(VALORLCTOGER), 0) from LCTOGER where CODIGOEMPRESA = 22 and "
                         "CODIGOCENTROCUSTO = 3 and CONTACTB = 4101 and NATURLCTOCTB = 1 and "
                         "DATALCTOCTB between '2024-01-01' and '2024-01-31'",
                         Variant());
    const std::string janeiro = FormatFloat("##,###,##0.00", q->Fields(0)->AsFloat());
    bool achou = false;
    for (std::size_t i = std::size_t(vazia - paginas.begin()); i < r.Log.Pages.size(); ++i)
      for (const TPrintSection& s : r.Log.Pages[i].Sections)
        if (LinhaDeValores(s.Number) && Trim(Text(s, "R3")) == "4101  4.1.01     Salários") achou |= Text(s, "R4") == janeiro;
    EXPECT_TRUE(achou) << janeiro;
  }
}

TEST_F(CentrosCusto, CancelEndsOnlyTheCurrentCompanysWalk) {
  // The user cancels at the walk's first step (of three centres) in each company.
  TPrintRequest req = PrintRequest(kCentros, Db->Path, {{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/01/2024"},
                                                        {"pDataFinal", "31/03/2024"}});
  req.Progress = [](int atual, int total) { return atual == 1 && total == 3; };
  TPrintResult r = PrintReport(req);
  std::vector<std::string> centros;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) centros.push_back(Text(s, "R1"));
  // The first centre of each company, then the walk stops; the second
  // company is still printed.
  ASSERT_EQ(centros.size(), 2u);
  EXPECT_EQ(centros[0], centros[1]);
  EXPECT_EQ(r.Log.Pages.back().PageNo, 1);
  EXPECT_GE(r.Log.Pages.size(), 2u);
}

TEST(MesesDoPeriodo, CountedInclusivelyAndListedWithTheirEnds) {
  EXPECT_EQ(Zhsfuncoes_u::MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)), 12);
  EXPECT_EQ(Zhsfuncoes_u::MonthsBetween(EncodeDate(2023, 1, 1), EncodeDate(2024, 12, 31)), 24);
  EXPECT_EQ(Zhsfuncoes_u::MonthsBetween(EncodeDate(2024, 3, 15), EncodeDate(2024, 4, 2)), 2);
  EXPECT_EQ(Zhsfuncoes_u::MonthsBetween(EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 16)), 1);
  EXPECT_LE(Zhsfuncoes_u::MonthsBetween(EncodeDate(2024, 5, 1), EncodeDate(2024, 3, 1)), 0);
  auto t = Zhsfuncoes_u::GerarDataPeriodo(EncodeDate(2024, 1, 15), EncodeDate(2024, 3, 10), 3);
  std::vector<std::string> meses;
  for (t->First(); !t->Eof(); t->Next())
    meses.push_back(DateToStr(t->FieldByName("DataInicial")->AsDateTime()) + "-" +
                    DateToStr(t->FieldByName("DataFinal")->AsDateTime()));
  EXPECT_EQ(meses, (std::vector<std::string>{"15/01/2024-31/01/2024", "01/02/2024-29/02/2024", "01/03/2024-10/03/2024"}));
  EXPECT_EQ(Zhsfuncoes_u::GerarDataPeriodo(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1), 3)->RecordCount(), 0);
  EXPECT_EQ(Nutil::LimparAcentuacao("Conta Contábil – Ação Ünica ºC"), "Conta Contabil – Acao Unica oC");
}

}  // namespace

// A synthetic account followed by an analytic sibling: its total below
// prints right after its own subtree, before the sibling, in both trackings,
// and holds the sum of its subtree (plain SQL over the entries).
TEST(AcompanhamentoTotais, TotalBelowFollowsItsOwnSubtreeWhateverSiblingComesNext) {
  const char* const kArvore = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values (1, 1, '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (1, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1', 'DISPONÍVEL', 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1),
  (1, 112, '1.1.02', 'BANCOS', 1, 1), (1, 1121, '1.1.02.01', 'Banco Alfa', 2, 1),
  (1, 113, '1.1.03', 'Aplicações', 2, 1), (1, 12, '1.2', 'CLIENTES', 1, 1), (1, 121, '1.2.01', 'Cliente Beta', 2, 1),
  (1, 3, '3', 'RECEITAS', 1, -1), (1, 311, '3.1.01', 'Vendas', 2, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-10', 111, 311, 100), (1, 2, 1, '2024-01-11', 1121, 311, 250),
  (1, 3, 1, '2024-02-12', 113, 311, 40), (1, 4, 1, '2024-02-13', 121, 311, 70), (1, 5, 1, '2024-02-14', 1121, 311, 5.5);
)SQL";
  FixtureDb db({kArvore});
  const auto ordem = OrdemDasLinhas;
  const std::vector<std::string> esperada{"ATIVO", "DISPONÍVEL", "Caixa $", "BANCOS", "Banco Alfa $",
                                          "* Total de BANCOS $", "Aplicações $", "* Total de DISPONÍVEL $",
                                          "CLIENTES", "Cliente Beta $", "* Total de CLIENTES $", "-",
                                          "* Total de ATIVO $", "RECEITAS", "Vendas $", "* Total de RECEITAS $"};
  const TParams comum{{"pCodigoEmpresa", "1"}, {"pListar", "4"}, {"pTotalEmBaixo", "1"}, {"pImpSaldoZero", "1"},
                      {"pPularLinha", "0"}, {"pQuebraGrupo", "0"}, {"pIncluiCodReduz", "1"}};
  TPrintResult m =
      db.Print(kMensal, MesclarParams(comum, {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "29/02/2024"}}));
  EXPECT_EQ(ordem(m.Log), esperada);
  TPrintResult a = db.Print(kAnual, MesclarParams(comum, {{"pAnoInicial", "01/01/2024"}, {"pAnoFinal", "31/12/2024"}}));
  EXPECT_EQ(ordem(a.Log), esperada);
  // The totals' figures: each month's movement of the subtree.
  std::map<std::string, std::vector<std::string>> porDescr;
  for (const TConta& c : Contas(m.Log, 6)) porDescr[c.Descr] = c.Valores;
  for (const char* classif : {"1.1.02", "1.1", "1.2", "1"}) {
    const std::map<std::string, std::string> nomes{
        {"1.1.02", "* Total de BANCOS"}, {"1.1", "* Total de DISPONÍVEL"}, {"1.2", "* Total de CLIENTES"}, {"1", "* Total de ATIVO"}};
    const std::vector<std::string>& v = porDescr[nomes.at(classif)];
    ASSERT_EQ(v.size(), 2u) << classif;
    for (int mes = 0; mes < 2; ++mes)
      EXPECT_NEAR(Valor(v[std::size_t(mes)]), Figura(db.Path, 1, classif, EncodeDate(2024, mes + 1, 1), 4), 0.005)
          << classif << " month " << mes + 1;
  }
}
