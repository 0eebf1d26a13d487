// The balance sheet as a user meets it: printed through the host on small
// hand-made ledgers (figures checked by hand) and on the demo ledger, asserted
// on the print log: rows, headings, totals, equity presentation, the two
// columns, totals below, book and folio, recognition and signatures, notices,
// errors and cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <map>
#include <optional>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* kModulo = "nRptBalanceSheet";

// ---- reading the print log ----

// One printed line of the balance sheet (sections 8, 11 and 12).
struct Linha {
  int Pagina = 0;
  int Secao = 0;
  std::string Empresa;    // company of the page header
  std::string R1, R2, PE, R3, PD;
  bool Negrito = false;
  std::string Texto() const { return Trim(R1); }
};

std::vector<Linha> Linhas(const TPrintLog& log) {
  std::vector<Linha> out;
  for (const TPrintPage& p : log.Pages) {
    std::string empresa;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      Linha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      l.Empresa = empresa;
      if (s.Number == 8) {
        l.R1 = Text(s, "Etiqueta2");
        l.R2 = Text(s, "Etiqueta35");
        l.PE = Text(s, "EtqParEsq");
        l.R3 = Text(s, "Etiqueta14");
        l.PD = Text(s, "EtqParDir");
        for (const TPrintObject& o : s.Objects)
          if (o.Name == "Etiqueta2") l.Negrito = o.Font.Bold;
      } else if (s.Number == 11) {
        l.R1 = Text(s, "EtqGrupo");
      } else if (s.Number == 12) {
        l.R1 = Text(s, "Etiqueta13");
        l.R2 = Text(s, "Etiqueta5");
        l.PE = Text(s, "EtqParEsq2");
        l.R3 = Text(s, "Etiqueta7");
        l.PD = Text(s, "Etiqueta6");   // the right amount (R4) in the two-column line
      } else {
        continue;
      }
      out.push_back(l);
    }
  }
  return out;
}

// An amount as printed: "1.234,56", "(1.234,56" with ")" beside it, or "".
std::optional<double> Valor(const std::string& texto, const std::string& parenteses) {
  std::string t = Trim(texto);
  if (t.empty()) return std::nullopt;
  bool negativo = false;
  if (t[0] == '(') {
    negativo = true;
    t = t.substr(1);
    EXPECT_EQ(parenteses, ")") << "closing parenthesis of " << texto;
  } else {
    EXPECT_EQ(parenteses, "") << "stray parenthesis beside " << texto;
  }
  double v = StrToFloat(StringReplaceAll(t, ".", ""));
  return negativo ? -v : v;
}

// "texto: atual / anterior" of a line (amounts to cents), for readable expectations.
std::string Resumo(const Linha& l) {
  auto f = [](const std::optional<double>& v) {
    return v ? StringReplaceAll(FormatFloat("0.00", *v), ",", ".") : std::string("-");
  };
  return l.Texto() + ": " + f(Valor(l.R2, l.PE)) + " / " + f(Valor(l.R3, l.PD));
}

const Linha* Procurar(const std::vector<Linha>& ls, const std::string& texto, const std::string& empresa = "") {
  const Linha* achada = nullptr;
  for (const Linha& l : ls)
    if (l.Secao == 8 && l.Texto() == texto && (empresa.empty() || l.Empresa == empresa)) achada = &l;
  return achada;
}

std::vector<std::string> Resumos(const std::vector<Linha>& ls) {
  std::vector<std::string> out;
  for (const Linha& l : ls)
    if (l.Secao == 8 && !l.Texto().empty()) out.push_back(Resumo(l));
  return out;
}

int ContarSecao(const TPrintLog& log, int secao) {
  int n = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) n += s.Number == secao;
  return n;
}

// ---- the hand-made ledger ----

// Company 1 (Alfa): groups 1 assets, 2 liabilities and equity, 3 result.
// 31/12/2023: Caixa 1.000, Imóveis 600, Depreciação (50) = ATIVO 1.550;
//   Fornecedores 600, Capital 1.000, Lucros (50) = PASSIVO 1.550.
// 31/12/2024: Caixa 900, Bancos 300 (ATIVO CIRCULANTE 1.200), Imóveis 600,
//   Depreciação (50) = ATIVO 1.750; Fornecedores 500 + PL 950 = 1.450, and
//   the year's revenue of 300, a result no closing entry has carried to
//   equity yet, shows inside equity (PL 1.250): 1.750.
// Company 2 (Beta) has the same chart, one entry and no equity account role.
const char* kRazao = R"SQL(
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3)
  values (1, 1, 2, 3, 1, -1, -1), (2, 1, 2, 3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1, 1),
  (1, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1, 1, 1),
  (1, 1101, '1.1.01', 'Caixa', 2, 1, 1, 1),
  (1, 1102, '1.1.02', 'Bancos', 2, 1, 1, 1),
  (1, 1103, '1.1.03', 'Aplicações', 2, 1, 1, 1),
  (1, 1200, '1.2', 'ATIVO NÃO CIRCULANTE', 1, 1, 1, 1),
  (1, 1201, '1.2.01', 'Imóveis', 2, 1, 1, 1),
  (1, 1202, '1.2.02', '(-) Depreciação', 2, -1, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1, 1),
  (1, 2100, '2.1', 'PASSIVO CIRCULANTE', 1, -1, 1, 1),
  (1, 2101, '2.1.01', 'Fornecedores', 2, -1, 1, 1),
  (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (1, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1),
  (1, 2302, '2.3.02', 'Lucros ou Prejuízos', 2, -1, 1, 1),
  (1, 3000, '3', 'RESULTADO', 1, -1, 0, 1),
  (1, 3101, '3.1', 'Receitas', 2, -1, 0, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA)
  select 2, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA from PLANOESPEC where CODIGOEMPRESA = 1;
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB) values (1, 7, 2300);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2023-06-01', 1101, 2301, 1000, 'LM'),
  (1, 2, 1, '2023-06-10', 1201, 2101, 600, 'LM'),
  (1, 3, 1, '2023-12-31', 2302, 1202, 50, 'LM'),
  (1, 4, 1, '2024-03-15', 1102, 3101, 300, 'LM'),
  (1, 5, 1, '2024-03-20', 2101, 1101, 100, 'LM'),
  (2, 1, 1, '2023-06-01', 1101, 2301, 200, 'LM');
insert into RELACNOTAEXPLINDICEPLESPEC (CODIGOEMPRESA, SEQUENCIA, CONTACTB, SEQINDICE) values
  (1, 1, 1101, 7), (1, 1, 1101, 3), (1, 2, 2101, 4);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) values
  (1, 1, 'Maria Administradora', 1, '12345678909', '2', '0');
)SQL";

class BalanceSheet : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Fx = new FixtureDb({kDuasEmpresas, kRazao}); }
  static void TearDownTestSuite() { delete Fx; }
  static TPrintResult Print(TParams params, int cancelAt = 0) {
    params.insert(params.begin(), {"pDataFinal", "31/12/2024"});
    return Fx->Print(kModulo, std::move(params), cancelAt);
  }
  static FixtureDb* Fx;
};
FixtureDb* BalanceSheet::Fx = nullptr;

const TParams kComAnterior = {{"pInclPeriodoAnt", "1"}, {"pDataBalancoAnt", "31/12/2023"}};
TParams Com(TParams a, const TParams& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BalanceSheet, ModelOnePrintsGroupsRowsTotalsAndThePreviousColumn) {
  TPrintResult r = Print(Com({{"pCodigoEmpresa", "1"}, {"pImpAssAtivPass", "1"}}, kComAnterior));
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.111.0]");
  std::vector<Linha> ls = Linhas(r.Log);
  // Group headings and the rows of each group; the zero account (Aplicações)
  // and the group roots are not rows; the result group is left out and its
  // balance shows as one line of equity.
  EXPECT_EQ(Resumos(ls), (std::vector<std::string>{
                             "ATIVO CIRCULANTE: 1200.00 / 1000.00",
                             "Caixa: 900.00 / 1000.00",
                             "Bancos: 300.00 / 0.00",
                             "ATIVO NÃO CIRCULANTE: 550.00 / 550.00",
                             "Imóveis: 600.00 / 600.00",
                             "(-) Depreciação: -50.00 / -50.00",
                             "TOTAL DO ATIVO: 1750.00 / 1550.00",
                             "PASSIVO CIRCULANTE: 500.00 / 600.00",
                             "Fornecedores: 500.00 / 600.00",
                             "PATRIMÔNIO LÍQUIDO: 1250.00 / 950.00",
                             "Capital Social: 1000.00 / 1000.00",
                             "Lucros ou Prejuízos: -50.00 / -50.00",
                             "Resultado do período não encerrado: 300.00 / 0.00",
                             "TOTAL DO PASSIVO E PATRIMÔNIO LÍQUIDO: 1750.00 / 1550.00",
                         }));
  // Indentation follows the classification's length.
  EXPECT_EQ(Procurar(ls, "Caixa")->R1, "      Caixa");
  // Headings: section 11 (letter-spaced in the text layout) then the column captions.
  std::vector<std::string> titulos;
  for (const Linha& l : ls)
    if (l.Secao == 11) titulos.push_back(l.R1);
  EXPECT_EQ(titulos, (std::vector<std::string>{"A T I V O", "P A S S I V O"}));
  EXPECT_EQ(ContarSecao(r.Log, 13), 2);
  const TPrintSection* c13 = nullptr;
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 13) c13 = &s;
  ASSERT_TRUE(c13);
  EXPECT_EQ(Text(*c13, "EtqC1"), "Saldo em 31/12/2024");
  EXPECT_EQ(Text(*c13, "EtqC2"), "Saldo em 31/12/2023");
  // Each group on a page of its own; the total of the assets ends page 1.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(Procurar(ls, "TOTAL DO ATIVO")->Pagina, 1);
  EXPECT_EQ(Procurar(ls, "Fornecedores")->Pagina, 2);
  // Title letter-spaced and in upper case in the text layout; header data.
  const TPrintSection& h = r.Log.Pages[0].Sections.at(0);
  EXPECT_EQ(Text(h, "EtqTitulo"), "B A L A N Ç O   P A T R I M O N I A L");
  EXPECT_EQ(Text(h, "EtqEmpresa"), "Alfa Indústria Ltda");
  EXPECT_EQ(Text(h, "EtqInscricao"), "CNPJ: 11.222.333/0001-81");
  EXPECT_TRUE(r.Log.Messages.empty());
}

TEST_F(BalanceSheet, BalanceHoldsWithThePeriodResultInEveryModel) {
  // 31/12/2024: assets 1.750 = liabilities and equity 1.750, the result of
  // 300 inside equity; 31/12/2023 (no result): 1.550 = 1.550.
  for (int modelo = 1; modelo <= 9; ++modelo) {
    SCOPED_TRACE(modelo);
    TPrintResult r = Print(Com({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", IntToStr(modelo)}}, kComAnterior));
    std::vector<Linha> ls = Linhas(r.Log);
    if (modelo == 2) {
      // Two columns: the group totals head the columns.
      ASSERT_FALSE(ls.empty());
      EXPECT_EQ(ls[0].Texto(), "ATIVO");
      EXPECT_EQ(Valor(ls[0].R2, ls[0].PE), 1750.0);
      EXPECT_EQ(ls[0].R3, " PASSIVO");
      EXPECT_EQ(Valor(ls[0].PD, ""), 1750.0);
      continue;
    }
    const Linha* a = nullptr;
    const Linha* p = nullptr;
    for (const Linha& l : ls) {
      const std::string t = l.Texto();
      if (l.Secao != 8) continue;
      if (t.rfind("TOTAL DO ATIVO", 0) == 0 || t == "*** Total de ATIVO") a = &l;
      if ((t.rfind("TOTAL DO PASSIVO", 0) == 0 && t != "TOTAL DO PASSIVO A DESCOBERTO") || t == "*** Total de PASSIVO")
        p = &l;
    }
    ASSERT_TRUE(a && p);
    const bool anterior = modelo != 4;
    const double ativo = *Valor(anterior ? a->R2 : a->R3, anterior ? a->PE : a->PD);
    const double passivo = *Valor(anterior ? p->R2 : p->R3, anterior ? p->PE : p->PD);
    EXPECT_DOUBLE_EQ(ativo, 1750.0);
    EXPECT_DOUBLE_EQ(passivo, 1750.0);
    if (anterior) { EXPECT_DOUBLE_EQ(*Valor(a->R3, a->PD), *Valor(p->R3, p->PD)); }
  }
}

TEST_F(BalanceSheet, NegativeAmountsKeepTheirClosingParenthesisApart) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}});
  std::vector<Linha> ls = Linhas(r.Log);
  const Linha* d = Procurar(ls, "(-) Depreciação");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->R3, "(50,00");
  EXPECT_EQ(d->PD, ")");
  EXPECT_EQ(d->R2, "");
  // The next line's parenthesis is clear again.
  const Linha* t = Procurar(ls, "TOTAL DO ATIVO");
  EXPECT_EQ(t->R3, "1.750,00");
  EXPECT_EQ(t->PD, "");
}

TEST_F(BalanceSheet, RowSelectionByPrefixLevelAndZeroRule) {
  struct Caso {
    TParams Params;
    std::vector<std::string> Linhas;
  };
  const Caso casos[] = {
      // Inclusion prefixes in quotes; exclusion; the groups' totals stay whole.
      {{{"pClassifConta", "'1.1';'2.3'"}},
       {"ATIVO CIRCULANTE", "Caixa", "Bancos", "TOTAL DO ATIVO", "PATRIMÔNIO LÍQUIDO", "Capital Social",
        "Lucros ou Prejuízos", "Resultado do período não encerrado", "TOTAL DO PASSIVO E PATRIMÔNIO LÍQUIDO"}},
      {{{"pClassifContaExc", "1.2;2.1"}},
       {"ATIVO CIRCULANTE", "Caixa", "Bancos", "TOTAL DO ATIVO", "PATRIMÔNIO LÍQUIDO", "Capital Social",
        "Lucros ou Prejuízos", "Resultado do período não encerrado", "TOTAL DO PASSIVO E PATRIMÔNIO LÍQUIDO"}},
      // Level 2: only the synthetic accounts under the roots.
      {{{"pImpNivel", "2"}},
       {"ATIVO CIRCULANTE", "ATIVO NÃO CIRCULANTE", "TOTAL DO ATIVO", "PASSIVO CIRCULANTE", "PATRIMÔNIO LÍQUIDO",
        "TOTAL DO PASSIVO E PATRIMÔNIO LÍQUIDO"}},
  };
  for (const Caso& c : casos) {
    TParams p = c.Params;
    p.push_back({"pCodigoEmpresa", "1"});
    TPrintResult r = Print(p);
    std::vector<std::string> textos;
    for (const Linha& l : Linhas(r.Log))
      if (l.Secao == 8 && !l.Texto().empty()) textos.push_back(l.Texto());
    EXPECT_EQ(textos, c.Linhas);
  }
  // Zero accounts with movement: "Aplicações" never moved, so it stays out
  // even with "pListarContasZeradas"; at 31/12/2023 Bancos had no balance and
  // no movement.
  TPrintResult z = Print({{"pCodigoEmpresa", "1"}, {"pListarContasZeradas", "1"}});
  EXPECT_EQ(Procurar(Linhas(z.Log), "Aplicações"), nullptr);
}

TEST_F(BalanceSheet, NoteReferencesFollowTheDescription) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pIndiceNotaExplica", "1"}});
  std::vector<Linha> ls = Linhas(r.Log);
  EXPECT_TRUE(Procurar(ls, "Caixa (3)(7)"));
  EXPECT_TRUE(Procurar(ls, "Fornecedores"));  // its note is of sequence 2
  TPrintResult t = Print({{"pCodigoEmpresa", "1"}, {"pIndiceNotaExplica", "1-2"}});
  EXPECT_TRUE(Procurar(Linhas(t.Log), "Fornecedores (4)"));
  // The interval is read strictly.
  EXPECT_THROW(Print({{"pCodigoEmpresa", "1"}, {"pIndiceNotaExplica", "1;x"}}), Exception);
}

// A title whose last row is followed by an analytic sibling: the title's
// total prints when the walk leaves it, before the sibling (model 3; models
// 6 and 9 share the walk and its pending totals).
// 1 ATIVO > 1.1 CIRCULANTE > 1.1.01 BANCOS CONTA MOVIMENTO (Banco A 700,
// Banco B 200 = 900), then the analytic 1.1.02 Aplicações 100; CIRCULANTE
// and ATIVO 1.000; liabilities: Capital 1.000.
TEST(BalanceSheetTotalsBelow, GroupTotalPrintsBeforeTheAnalyticSiblingThatFollowsIt) {
  FixtureDb db({kDuasEmpresas, R"SQL(
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, NATURGRUPO1, NATURGRUPO2) values (1, 1, 2, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1, 1), (1, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1, 1, 1),
  (1, 1110, '1.1.01', 'BANCOS CONTA MOVIMENTO', 1, 1, 1, 1),
  (1, 1111, '1.1.01.001', 'Banco A', 2, 1, 1, 1), (1, 1112, '1.1.01.002', 'Banco B', 2, 1, 1, 1),
  (1, 1120, '1.1.02', 'Aplicações Financeiras de Liquidez Imediata', 2, 1, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1, 1), (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (1, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2024-01-10', 1111, 2301, 700, 'LM'), (1, 2, 1, '2024-01-10', 1112, 2301, 200, 'LM'),
  (1, 3, 1, '2024-01-10', 1120, 2301, 100, 'LM');
)SQL"});
  for (const char* modelo : {"3"}) {
    SCOPED_TRACE(modelo);
    TPrintResult r = db.Print(kModulo, {{"pDataFinal", "31/12/2024"}, {"pCodigoEmpresa", "1"},
                                        {"pModeloBalanco", modelo}, {"pImpAssAtivPass", "1"}});
    // Every model prints the group's total before the sibling.
    std::vector<std::string> textos;
    for (const Linha& l : Linhas(r.Log)) textos.push_back(l.Texto());
    const auto total = std::find_if(textos.begin(), textos.end(), [](const std::string& t) {
      return StringReplaceAll(t, " ", "") == "***TotaldeBANCOSCONTAMOVIMENTO";
    });
    const auto irma = std::find(textos.begin(), textos.end(), "Aplicações Financeiras de Liquidez Imediata");
    ASSERT_NE(total, textos.end());
    ASSERT_NE(irma, textos.end());
    EXPECT_LT(total - textos.begin(), irma - textos.begin());
    if (std::string(modelo) != "3") continue;
    std::vector<std::string> ativo;
    for (const std::string& l : Resumos(Linhas(r.Log))) {
      ativo.push_back(l);
      if (l.rfind("*** Total de ATIVO:", 0) == 0) break;
    }
    EXPECT_EQ(ativo, (std::vector<std::string>{
                         "ATIVO: - / -",
                         "ATIVO CIRCULANTE: - / -",
                         "BANCOS CONTA MOVIMENTO: - / -",
                         "Banco A: - / 700.00",
                         "Banco B: - / 200.00",
                         "*** Total de BANCOS CONTA MOVIMENTO: - / 900.00",
                         "Aplicações Financeiras de Liquidez Imediata: - / 100.00",
                         "*** Total de ATIVO CIRCULANTE: - / 1000.00",
                         "*** Total de ATIVO: - / 1000.00",
                     }));
  }
}

TEST_F(BalanceSheet, TotalsBelowCloseEverySyntheticAccount) {
  TPrintResult r = Print(Com({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", "3"}}, kComAnterior));
  EXPECT_EQ(Resumos(Linhas(r.Log)), (std::vector<std::string>{
                                        "ATIVO: - / -",
                                        "ATIVO CIRCULANTE: - / -",
                                        "Caixa: 900.00 / 1000.00",
                                        "Bancos: 300.00 / 0.00",
                                        "*** Total de ATIVO CIRCULANTE: 1200.00 / 1000.00",
                                        "ATIVO NÃO CIRCULANTE: - / -",
                                        "Imóveis: 600.00 / 600.00",
                                        "(-) Depreciação: -50.00 / -50.00",
                                        "*** Total de ATIVO NÃO CIRCULANTE: 550.00 / 550.00",
                                        "*** Total de ATIVO: 1750.00 / 1550.00",
                                        "PASSIVO: - / -",
                                        "PASSIVO CIRCULANTE: - / -",
                                        "Fornecedores: 500.00 / 600.00",
                                        "*** Total de PASSIVO CIRCULANTE: 500.00 / 600.00",
                                        "PATRIMÔNIO LÍQUIDO: - / -",
                                        "Capital Social: 1000.00 / 1000.00",
                                        "Lucros ou Prejuízos: -50.00 / -50.00",
                                        "Resultado do período não encerrado: 300.00 / 0.00",
                                        "*** Total de PATRIMÔNIO LÍQUIDO: 1250.00 / 950.00",
                                        "*** Total de PASSIVO: 1750.00 / 1550.00",
                                    }));
  // With the previous column the column captions follow every page header.
  // (header, its values line, blank line, captions).
  for (const TPrintPage& p : r.Log.Pages) {
    std::vector<int> topo;
    for (std::size_t i = 0; i < 4 && i < p.Sections.size(); ++i) topo.push_back(p.Sections[i].Number);
    EXPECT_EQ(topo, (std::vector<int>{1, 15, 9, 13}));
  }
}

TEST_F(BalanceSheet, TwoColumnsPairAssetsWithLiabilities) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", "2"}, {"pInclPeriodoAnt", "1"},
                          {"pDataBalancoAnt", "31/12/2024"}});
  // No previous column in model 2 (the date order is not even checked).
  std::vector<std::string> pares;
  for (const Linha& l : Linhas(r.Log)) {
    ASSERT_EQ(l.Secao, 12);
    pares.push_back(l.R1 + "|" + l.R2 + l.PE + "|" + l.R3 + "|" + l.PD);
  }
  EXPECT_EQ(pares, (std::vector<std::string>{
                       " ATIVO|1.750,00| PASSIVO|1.750,00",
                       "   ATIVO CIRCULANTE|1.200,00|   PASSIVO CIRCULANTE|500,00",
                       "      Caixa|900,00|      Fornecedores|500,00",
                       "      Bancos|300,00|   PATRIMÔNIO LÍQUIDO|1.250,00",
                       "   ATIVO NÃO CIRCULANTE|550,00|      Capital Social|1.000,00",
                       "      Imóveis|600,00|      Lucros ou Prejuízos|(50,00",
                       // A name longer than its column (which leaves the amount's
                       // widest figures blank room) wraps between words.
                       "      (-) Depreciação|(50,00)|      Resultado do período não\nencerrado|300,00",
                   }));
  // The right parenthesis goes to its own variable.
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 12 && Text(s, "Etiqueta7") == "      Lucros ou Prejuízos") { EXPECT_EQ(Text(s, "EtqParDir2"), ")"); }
  // One page: the lines, a blank line, then the page close.
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  EXPECT_EQ(r.Log.Pages[0].Sections.back().Number, 22);
}

TEST_F(BalanceSheet, MissingEquityAccountIsANoticeAndTheCompanyIsSkipped) {
  TPrintResult r = Print({{"pModeloBalanco", "5"}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 1);
  EXPECT_EQ(r.Log.Messages[0].Text,
            "Empresa: 0002 Beta Comércio S.A. - Falta configurar Conta do Patrimônio Líquido!");
  for (const Linha& l : Linhas(r.Log)) EXPECT_EQ(l.Empresa, "Alfa Indústria Ltda");
  // Model 1 never reads the equity role: both companies print.
  TPrintResult m1 = Print({});
  EXPECT_TRUE(m1.Log.Messages.empty());
  EXPECT_TRUE(Procurar(Linhas(m1.Log), "TOTAL DO ATIVO", "Beta Comércio S.A."));
}

TEST_F(BalanceSheet, PreviousDateMustBeEarlier) {
  for (const char* data : {"31/12/2024", "01/01/2025"}) {
    SCOPED_TRACE(data);
    try {
      Print({{"pInclPeriodoAnt", "1"}, {"pDataBalancoAnt", data}});
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "A Data Base para Balanço Anterior deve ser inferior a Data Base para o Balanço!");
    }
  }
  // A previous date that is not a date is an error too (never the balance of all time).
  EXPECT_THROW(Print({{"pInclPeriodoAnt", "1"}, {"pDataBalancoAnt", ""}}), Exception);
  // Model 4 has no previous column: the dates are not compared.
  EXPECT_NO_THROW(Print({{"pModeloBalanco", "4"}, {"pInclPeriodoAnt", "1"}, {"pDataBalancoAnt", "01/01/2025"}}));
  // A base date that is not a date ends the run before anything prints.
  EXPECT_THROW(Fx->Print(kModulo, {{"pDataFinal", "31/13/2024"}}), Exception);
  // No base date at all: the run names the missing parameter.
  try {
    Fx->Print(kModulo, {});
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Preencha o campo obrigatório \"Data base\" (pDataFinal).");
  }
}

TEST_F(BalanceSheet, SignaturesAndTheMissingConfigurationNotice) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pImpAssAtivPass", "1"}, {"pAssinSocio", "1"},
                          {"pAssinCont", "1"}, {"pImpReconhecimento", "Reconhecemos a exatidão deste balanço."}});
  // One closing block, after the liabilities: recognition then signatures
  // (the signature rows in section 21).
  EXPECT_EQ(ContarSecao(r.Log, 18), 1);
  EXPECT_EQ(ContarSecao(r.Log, 21), 1);
  std::vector<int> ordem;
  for (const TPrintSection& s : r.Log.Pages.back().Sections)
    if (s.Number >= 17 && s.Number <= 21) ordem.push_back(s.Number);
  EXPECT_EQ(ordem, (std::vector<int>{18, 19, 17, 21}));
  for (const TPrintSection& s : r.Log.Pages.back().Sections)
    if (s.Number == 21) { EXPECT_EQ(Text(s, "AssinNome2"), "Maria Administradora"); }
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Text, "Empresa: 0001 Alfa Indústria Ltda - Contador não informado.");
  // "pImpAssAtivPass" 2: a closing block after each group.
  TPrintResult dois = Print({{"pCodigoEmpresa", "1"}, {"pAssinSocio", "1"},
                             {"pImpReconhecimento", "Reconhecemos a exatidão deste balanço."}});
  EXPECT_EQ(ContarSecao(dois.Log, 18), 2);
  EXPECT_EQ(ContarSecao(dois.Log, 21), 2);
  // A blank partner option counts as 3: nobody signs.
  TPrintResult nenhum = Print({{"pCodigoEmpresa", "1"}, {"pAssinSocio", ""}});
  EXPECT_EQ(ContarSecao(nenhum.Log, 21), 0);
}

TEST_F(BalanceSheet, IdentificationBlockOfModelFour) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", "4"}, {"pImpAssAtivPass", "1"}});
  ASSERT_EQ(ContarSecao(r.Log, 10), 1);
  for (const TPrintSection& s : r.Log.Pages.back().Sections)
    if (s.Number == 10) {
      EXPECT_EQ(Text(s, "EtqIdEmpresa"), "Empresa: 0001 Alfa Indústria Ltda");
      EXPECT_EQ(Text(s, "EtqIdInscricao"), "CNPJ: 11.222.333/0001-81");
    }
  TPrintResult dois = Print({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", "4"}, {"pImpAssAtivPass", "2"}});
  EXPECT_EQ(ContarSecao(dois.Log, 10), 2);
}

TEST_F(BalanceSheet, CancelEndsOnlyTheCurrentCompany) {
  // The first progress call of company 1's row walk answers cancel (the
  // provider's own calls count 4 steps).
  bool cancelou = false;
  TPrintRequest req = PrintRequest(kModulo, Fx->Path, {{"pDataFinal", "31/12/2024"}});
  req.Progress = [&](int, int total) {
    if (cancelou || total == 4) return false;
    cancelou = true;
    return true;
  };
  TPrintResult r = PrintReport(req);
  EXPECT_TRUE(r.Log.Cancelled);
  std::vector<Linha> ls = Linhas(r.Log);
  EXPECT_EQ(Procurar(ls, "TOTAL DO ATIVO", "Alfa Indústria Ltda"), nullptr);
  EXPECT_TRUE(Procurar(ls, "TOTAL DO ATIVO", "Beta Comércio S.A."));
  EXPECT_TRUE(Procurar(ls, "TOTAL DO PASSIVO E PATRIMÔNIO LÍQUIDO", "Beta Comércio S.A."));
}

TEST_F(BalanceSheet, BookAndFolioNumberEveryPagePerCompany) {
  TPrintResult r = Print({{"pInclLivroFol", "1"}, {"pNumeroLivro", "3"}, {"pNumeroFolha", "10"}});
  std::vector<std::string> folhas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 16) folhas.push_back(Text(s, "EtqLivroFolha"));
  EXPECT_EQ(folhas, (std::vector<std::string>{"Livro: 0003 - Folha: 0010", "Livro: 0003 - Folha: 0011",
                                             "Livro: 0003 - Folha: 0010", "Livro: 0003 - Folha: 0011"}));
}

TEST_F(BalanceSheet, GraphicLayoutWithLogoBoldsTheSecondLevelAndClosesPages) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pGrafico", "1"}, {"pIncluirLogo", "1"}, {"pTamanhoBanda", "12"},
                          {"ReportFor", "1"}});
  std::vector<Linha> ls = Linhas(r.Log);
  const Linha* ac = Procurar(ls, "A T I V O   C I R C U L A N T E");
  ASSERT_TRUE(ac);
  EXPECT_TRUE(ac->Negrito);
  EXPECT_FALSE(Procurar(ls, "Caixa")->Negrito);
  const Linha* total = Procurar(ls, "TOTAL DO ATIVO");
  ASSERT_TRUE(total);
  EXPECT_TRUE(total->Negrito);
  // Upper-case title without letter blanks; every page closed by its line.
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqTitulo"), "BALANÇO PATRIMONIAL");
  for (const TPrintPage& p : r.Log.Pages) EXPECT_EQ(p.Sections.back().Number, 22) << p.Index;
  // A band below 16 is allowed with a notice, and the lines take its height.
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Text,
            "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!");
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 8) { EXPECT_EQ(s.Height, 12); }
}

TEST_F(BalanceSheet, IntervalTextsAreReadStrictly) {
  for (const char* campo : {"pCodigoEmpresa", "pCodigoEstab"}) {
    for (const char* texto : {"1;x", "1) or (1=1", "1'--"}) {
      SCOPED_TRACE(std::string(campo) + "=" + texto);
      EXPECT_THROW(Print({{campo, texto}}), Exception);
    }
  }
  // A range of companies.
  TPrintResult r = Print({{"pCodigoEmpresa", "2-9"}});
  for (const Linha& l : Linhas(r.Log)) EXPECT_EQ(l.Empresa, "Beta Comércio S.A.");
}

TEST_F(BalanceSheet, EquityModelsWalkTheRowsInClassificationOrder) {
  // The equity look-up re-indexes the balances by account code; the walk is
  // in classification order all the same, and equity comes as its own block.
  TPrintResult r = Print(Com({{"pCodigoEmpresa", "1"}, {"pModeloBalanco", "5"}}, kComAnterior));
  EXPECT_EQ(Resumos(Linhas(r.Log)), (std::vector<std::string>{
                                        "ATIVO CIRCULANTE: 1200.00 / 1000.00",
                                        "Caixa: 900.00 / 1000.00",
                                        "Bancos: 300.00 / 0.00",
                                        "ATIVO NÃO CIRCULANTE: 550.00 / 550.00",
                                        "Imóveis: 600.00 / 600.00",
                                        "(-) Depreciação: -50.00 / -50.00",
                                        "TOTAL DO ATIVO: 1750.00 / 1550.00",
                                        "PASSIVO CIRCULANTE: 500.00 / 600.00",
                                        "Fornecedores: 500.00 / 600.00",
                                        "PATRIMÔNIO LÍQUIDO: 1250.00 / 950.00",
                                        "Capital Social: 1000.00 / 1000.00",
                                        "Lucros ou Prejuízos: -50.00 / -50.00",
                                        "Resultado do período não encerrado: 300.00 / 0.00",
                                        "TOTAL DO PATRIMÔNIO LÍQUIDO: 1250.00 / 950.00",
                                        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO: 1750.00 / 1550.00",
                                    }));
}

TEST_F(BalanceSheet, RecognitionOnEveryPage) {
  // The closing block only after the liabilities: the assets' page gets the
  // recognition at its foot all the same.
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pImpReconhecimento", "Reconhecemos a exatidão deste balanço."},
                          {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "1"}, {"pImpAssAtivPass", "1"}});
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  for (const TPrintPage& p : r.Log.Pages) {
    int termo = 0, assin = 0;
    for (const TPrintSection& s : p.Sections) {
      termo += s.Number == 18;
      assin += s.Number == 21;
    }
    EXPECT_EQ(termo, 1) << "page " << p.Index;
    EXPECT_EQ(assin, 1) << "page " << p.Index;
  }
  // Without a text nothing is added at the foot.
  TPrintResult sem = Print({{"pCodigoEmpresa", "1"}, {"pImpReconhecimentoTodasFolhas", "1"}});
  EXPECT_EQ(ContarSecao(sem.Log, 18), 0);
}

// Many asset accounts (three pages of lines) and four partners in office:
// the signature block takes two rows. Recognition on every page keeps room
// for both rows at the foot of each page, so no page holds the signatures
// alone and every page closes with its recognition and both rows.
std::string RazaoLongoQuatroSocios() {
  std::string sql = R"SQL(
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, NATURGRUPO1, NATURGRUPO2) values (1, 1, 2, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1, 1), (1, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1, 1), (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (1, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) values
  (1, 1, 'Ana Sócia', 1, '12345678909', '1', '0'), (1, 2, 'Bruno Sócio', 1, '12345678909', '1', '0'),
  (1, 3, 'Carla Sócia', 1, '12345678909', '1', '0'), (1, 4, 'Davi Sócio', 1, '12345678909', '1', '0');
)SQL";
  for (int i = 1; i <= 150; ++i) {
    const std::string conta = std::to_string(1100 + i);
    sql += "insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, "
           "EMITIRBALANCO, SITUACAOCONTA) values (1, " + conta + ", '1.1." + FormatFloat("000", i) +
           "', 'Conta " + std::to_string(i) + "', 2, 1, 1, 1);\n";
    sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
           "VALORLCTOCTB, CODIGOORIGLCTOCTB) values (1, " + std::to_string(i) + ", 1, '2024-02-01', " + conta +
           ", 2301, 10, 'LM');\n";
  }
  return sql;
}

TEST(BalanceSheetSignatures, RecognitionOnEveryPageKeepsRoomForEverySignatureRow) {
  const std::string razao = RazaoLongoQuatroSocios();
  FixtureDb db({kDuasEmpresas, razao.c_str()});
  TPrintResult r = db.Print(kModulo, {{"pDataFinal", "31/12/2024"}, {"pCodigoEmpresa", "1"},
                                      {"pImpReconhecimento", "Reconhecemos a exatidão deste balanço."},
                                      {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "2"},
                                      {"pImpAssAtivPass", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 3u);
  for (const TPrintPage& p : r.Log.Pages) {
    int linhas = 0, termo = 0, assin = 0;
    std::vector<std::string> nomes;
    for (const TPrintSection& s : p.Sections) {
      linhas += s.Number == 8;
      termo += s.Number == 18;
      if (s.Number == 21) {
        ++assin;
        for (const char* n : {"AssinNome1", "AssinNome2", "AssinNome3"})
          if (!Text(s, n).empty()) nomes.push_back(Text(s, n));
      }
    }
    EXPECT_GT(linhas, 0) << "page " << p.Index << " holds no line of the balance sheet";
    EXPECT_EQ(termo, 1) << "page " << p.Index;
    EXPECT_EQ(assin, 2) << "page " << p.Index;
    EXPECT_EQ(nomes, (std::vector<std::string>{"Ana Sócia", "Bruno Sócio", "Carla Sócia", "Davi Sócio"}))
        << "page " << p.Index;
  }
  // The 150 accounts print once each.
  int contas = 0;
  for (const Linha& l : Linhas(r.Log)) contas += l.Secao == 8 && l.Texto().rfind("Conta ", 0) == 0;
  EXPECT_EQ(contas, 150);
}

// A band taller than the page is refused before anything prints, naming the
// parameter and the largest band that fits; that band prints.
TEST_F(BalanceSheet, BandTallerThanThePageIsRefusedWithTheLargestThatFits) {
  for (const char* grafico : {"0", "1"}) {
    SCOPED_TRACE(grafico);
    std::string msg;
    try {
      Print({{"pCodigoEmpresa", "1"}, {"ReportFor", "1"}, {"pGrafico", grafico}, {"pTamanhoBanda", "2000"}});
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      msg = e.Message;
    }
    const std::string inicio = "Espaçamento entrelinhas (\"pTamanhoBanda\") 2000 não cabe na página: o maior valor possível é ";
    ASSERT_EQ(msg.rfind(inicio, 0), 0u) << msg;
    const int maior = std::atoi(msg.c_str() + inicio.size());
    EXPECT_GT(maior, 16);
    TPrintResult cabe = Print({{"pCodigoEmpresa", "1"}, {"ReportFor", "1"}, {"pGrafico", grafico},
                               {"pTamanhoBanda", std::to_string(maior)}});
    EXPECT_FALSE(cabe.Log.Pages.empty());
    EXPECT_THROW(Print({{"pCodigoEmpresa", "1"}, {"ReportFor", "1"}, {"pGrafico", grafico},
                        {"pTamanhoBanda", std::to_string(maior + 1)}}),
                 Exception);
  }
}

// ---- equity presentation ----

// Company 1 with assets and liabilities of 1.000 plus an equity of `anterior`
// at 31/12/2023 and `atual` at 31/12/2024 (capital for positive changes,
// losses booked against suppliers for negative ones).
std::string RazaoPatrimonio(double atual, double anterior) {
  std::string sql = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values (1, 1, '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, NATURGRUPO1, NATURGRUPO2) values (1, 1, 2, 1, -1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB) values (1, 7, 2300);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1, 1), (1, 1101, '1.01', 'Caixa', 2, 1, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1, 1), (1, 2101, '2.01', 'Fornecedores', 2, -1, 1, 1),
  (1, 2300, '2.3', 'Patrimônio', 1, -1, 1, 1), (1, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1),
  (1, 2302, '2.3.02', 'Prejuízos Acumulados', 2, -1, 1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2023-06-01', 1101, 2101, 1000);
)SQL";
  auto lanc = [&](int chave, const char* data, double v) {
    if (v > 0)
      sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
             "VALORLCTOCTB) values (1, " + IntToStr(chave) + ", 1, '" + data + "', 1101, 2301, " + IntToStr(std::llround(v)) + ");\n";
    else if (v < 0)
      sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
             "VALORLCTOCTB) values (1, " + IntToStr(chave) + ", 1, '" + data + "', 2302, 2101, " + IntToStr(std::llround(-v)) + ");\n";
  };
  lanc(2, "2023-06-02", anterior);
  lanc(3, "2024-06-02", atual - anterior);
  return sql;
}

struct CasoPL {
  int Modelo;
  bool Anterior;
  double Atual, AnteriorPL;
  std::vector<std::string> Esperado;   // the lines of the equity block(s) and the group totals
};

// Lines from the first equity caption or group total on, without the plain account rows.
std::vector<std::string> LinhasPL(const std::vector<Linha>& ls, bool anterior) {
  std::vector<std::string> out;
  for (const Linha& l : ls) {
    if (l.Secao != 8) continue;
    const std::string t = l.Texto();
    const bool relevante = t.find("TOTAL") != std::string::npos || t.find("Total") != std::string::npos ||
                           t == "PASSIVO A DESCOBERTO" || t == "PATRIMÔNIO LÍQUIDO";
    if (!relevante) continue;
    auto f = [](const std::optional<double>& v) { return v ? FormatFloat("0", *v) : std::string("-"); };
    out.push_back(anterior ? t + " " + f(Valor(l.R2, l.PE)) + "/" + f(Valor(l.R3, l.PD))
                           : t + " " + f(Valor(l.R3, l.PD)));
  }
  return out;
}

TEST(BalanceSheetEquity, EveryCaseOfThePresentation) {
  // Assets and liabilities (without equity) per case: A = 1000 + positive
  // equity added, L = 1000 + losses; the balance sheet balances in each column.
  const CasoPL casos[] = {
      // model 5 with the previous column
      {5, true, -500, -300,
       {"PASSIVO A DESCOBERTO 500/300", "TOTAL DO PASSIVO A DESCOBERTO 500/300",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1500/1300", "TOTAL DO PASSIVO 1500/1300"}},
      {5, true, 500, 300,
       {"TOTAL DO ATIVO 1500/1300", "PATRIMÔNIO LÍQUIDO 500/300", "TOTAL DO PATRIMÔNIO LÍQUIDO 500/300",
        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1500/1300"}},
      {5, true, -500, 300,
       {"PASSIVO A DESCOBERTO 500/0", "TOTAL DO PASSIVO A DESCOBERTO 500/0",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1800/1300", "PATRIMÔNIO LÍQUIDO 0/300",
        "TOTAL DO PATRIMÔNIO LÍQUIDO 0/300", "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1800/1300"}},
      {5, true, 500, -300,
       {"PASSIVO A DESCOBERTO 0/300", "TOTAL DO PASSIVO A DESCOBERTO 0/300",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1800/1300", "PATRIMÔNIO LÍQUIDO 500/0",
        "TOTAL DO PATRIMÔNIO LÍQUIDO 500/0", "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1800/1300"}},
      // A zero balance in one period keeps the block, with 0 in that column.
      {5, true, 0, 300,
       {"TOTAL DO ATIVO 1300/1300", "PATRIMÔNIO LÍQUIDO 0/300", "TOTAL DO PATRIMÔNIO LÍQUIDO 0/300",
        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1300/1300"}},
      {5, true, -500, 0,
       {"PASSIVO A DESCOBERTO 500/0", "TOTAL DO PASSIVO A DESCOBERTO 500/0",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1500/1000", "TOTAL DO PASSIVO 1500/1000"}},
      // model 5 without it
      {5, false, -500, 0,
       {"PASSIVO A DESCOBERTO 500", "TOTAL DO PASSIVO A DESCOBERTO 500", "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1500",
        "TOTAL DO PASSIVO 1500"}},
      {5, false, 500, 0,
       {"TOTAL DO ATIVO 1500", "PATRIMÔNIO LÍQUIDO 500", "TOTAL DO PATRIMÔNIO LÍQUIDO 500",
        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1500"}},
      // model 6: totals below, one combined line per block
      {6, true, -500, -300,
       {"*** Total de ATIVO 1000/1000", "PASSIVO A DESCOBERTO -/-", "*** Total de PASSIVO A DESCOBERTO 500/300",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1500/1300", "*** Total de PASSIVO 1500/1300"}},
      {6, true, 500, -300,
       {"*** Total de ATIVO 1800/1000", "PASSIVO A DESCOBERTO -/-", "*** Total de PASSIVO A DESCOBERTO 0/300",
        "TOTAL DO ATIVO + PASSIVO A DESCOBERTO 1800/1300", "*** Total de PASSIVO 1300/1300",
        "PATRIMÔNIO LÍQUIDO -/-", "*** Total de PATRIMÔNIO LÍQUIDO 500/0",
        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1800/1300"}},
      {6, false, 500, 0,
       {"*** Total de ATIVO 1500", "*** Total de PASSIVO 1000", "PATRIMÔNIO LÍQUIDO -",
        "*** Total de PATRIMÔNIO LÍQUIDO 500", "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1500"}},
      // models 8 and 9: always after the liabilities, amounts as they are
      {8, true, 500, 300,
       {"TOTAL DO ATIVO 1500/1300", "PASSIVO A DESCOBERTO 500/300",
        "TOTAL DO PASSIVO + PASSIVO A DESCOBERTO 1500/1300"}},
      {8, false, -500, 0,
       {"TOTAL DO ATIVO 1000", "PASSIVO A DESCOBERTO -500", "TOTAL DO PASSIVO A DESCOBERTO -500",
        "TOTAL DO PASSIVO + PASSIVO A DESCOBERTO 1000"}},
      // No equity balance at all: the blocks still close the liabilities,
      // adding 0, and no caption is written into an empty equity table.
      {5, true, 0, 0,
       {"TOTAL DO ATIVO 1000/1000", "TOTAL DO PATRIMÔNIO LÍQUIDO 0/0",
        "TOTAL DO PASSIVO + PATRIMÔNIO LÍQUIDO 1000/1000"}},
      {8, false, 0, 0,
       {"TOTAL DO ATIVO 1000", "TOTAL DO PASSIVO A DESCOBERTO 0", "TOTAL DO PASSIVO + PASSIVO A DESCOBERTO 1000"}},
      {9, false, 0, 0, {"*** Total de ATIVO 1000", "*** Total de PASSIVO 1000", "TOTAL DO PASSIVO + PASSIVO A DESCOBERTO 1000"}},
      {9, true, 500, 300,
       {"*** Total de ATIVO 1500/1300", "*** Total de PASSIVO 1000/1000", "PASSIVO A DESCOBERTO -/-",
        "*** Total de PASSIVO A DESCOBERTO 500/300", "TOTAL DO PASSIVO + PASSIVO A DESCOBERTO 1500/1300"}},
  };
  for (const CasoPL& c : casos) {
    SCOPED_TRACE("modelo " + IntToStr(c.Modelo) + " anterior " + IntToStr(c.Anterior) + " PL " +
                 FloatToStr(c.Atual) + "/" + FloatToStr(c.AnteriorPL));
    const std::string script = RazaoPatrimonio(c.Atual, c.AnteriorPL);
    FixtureDb db({script.c_str()});
    TParams p = {{"pDataFinal", "31/12/2024"}, {"pModeloBalanco", IntToStr(c.Modelo)}};
    if (c.Anterior) p = Com(p, kComAnterior);
    TPrintResult r = db.Print(kModulo, p);
    EXPECT_EQ(LinhasPL(Linhas(r.Log), c.Anterior), c.Esperado);
  }
}

TEST(BalanceSheetEquity, TotalsBelowNegativeEquityShowTheShownAmounts) {
  const std::string script = RazaoPatrimonio(-500, -300);
  FixtureDb db({script.c_str()});
  TParams p = Com({{"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "6"}}, kComAnterior);
  std::vector<std::string> linhas = Resumos(Linhas(db.Print(kModulo, p).Log));
  // The root reads as the caption, the analytic loss shows negated.
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Prejuízos Acumulados: 500.00 / 300.00"), linhas.end());
  // A second print sees the same signs (the block leaves the data as it was).
  std::vector<std::string> outra = Resumos(Linhas(db.Print(kModulo, p).Log));
  EXPECT_EQ(linhas, outra);
}

// ---- the demo ledger ----

class BalanceSheetDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Path = *Dir / "demo.sqlite";
    TDemoOptions o;
    o.Entries = 4000;
    CopyDemoDatabase(Path, o);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TempDir* Dir;
  static std::string Path;
};
TempDir* BalanceSheetDemo::Dir = nullptr;
std::string BalanceSheetDemo::Path;

// The books' own imbalance of a demo company at a date (ISO), by plain SQL:
// the debit-positive sum of the opening balances and of every entry's sides
// up to it (one-sided entries leave it non-zero). With the result not yet
// closed inside equity, assets - liabilities and equity must equal it.
double DiferencaDosLivros(TnConnection& c, int empresa, const std::string& data) {
  const std::string e = std::to_string(empresa);
  auto ds = c.Query(
      "select (select coalesce(sum(S.VALORSALDO * case when S.NATUREZASALDO = 1 then 1 else -1 end), 0) from "
      "SALDOIMPLANTADO S where S.CODIGOEMPRESA = " + e + " and S.CODIGOMOEDA in (0, 1)) + (select "
      "coalesce(sum(case when L.CONTACTBDEB is not null then L.VALORLCTOCTB else 0 end), 0) - "
      "coalesce(sum(case when L.CONTACTBCRED is not null then L.VALORLCTOCTB else 0 end), 0) from LCTOCTB L where "
      "L.CODIGOEMPRESA = " + e + " and L.DATALCTOCTB <= '" + data + "')",
      Variant());
  return ds->Fields(0)->AsFloat();
}

TEST_F(BalanceSheetDemo, EveryCompanyBalancesInEveryModelAndColumn) {
  auto conn = OpenConnection(Path);
  nDMConexao::SetConnection(conn.get());
  struct TSair {
    ~TSair() { nDMConexao::SetConnection(nullptr); }
  } sair;
  std::map<std::string, int> codigo;
  std::map<int, std::pair<double, double>> esperado;  // company -> (2024, 2023)
  for (int e = 1; e <= 4; ++e) {
    esperado[e] = {DiferencaDosLivros(*conn, e, "2024-12-31"), DiferencaDosLivros(*conn, e, "2023-12-31")};
    codigo[nDMSQLDataSet::PegarValorCampo("EMPRESA", "NOMEEMPRESA", "CODIGOEMPRESA = " + IntToStr(e)).AsString()] = e;
  }
  for (int modelo = 1; modelo <= 9; ++modelo) {
    SCOPED_TRACE(modelo);
    const bool anterior = modelo != 2 && modelo != 4;
    TParams p = {{"pDataFinal", "31/12/2024"}, {"pModeloBalanco", IntToStr(modelo)}};
    if (anterior) p = Com(p, kComAnterior);
    TPrintResult r = PrintModule(kModulo, Path, p);
    std::vector<Linha> ls = Linhas(r.Log);
    std::map<int, std::pair<const Linha*, const Linha*>> totais;  // company -> (assets, liabilities)
    for (const Linha& l : ls) {
      const int e = codigo[l.Empresa];
      const std::string t = l.Texto();
      if (modelo == 2) {
        if (l.Secao == 12 && t == "ATIVO") totais[e] = {&l, &l};
        continue;
      }
      if (l.Secao != 8) continue;
      if (t.rfind("TOTAL DO ATIVO", 0) == 0 || t == "*** Total de ATIVO") totais[e].first = &l;
      if ((t.rfind("TOTAL DO PASSIVO", 0) == 0 && t != "TOTAL DO PASSIVO A DESCOBERTO") ||
          t == "*** Total de PASSIVO E PATRIMÔNIO LÍQUIDO")
        totais[e].second = &l;
    }
    ASSERT_EQ(totais.size(), 4u);
    for (auto& [e, t] : totais) {
      SCOPED_TRACE(e);
      ASSERT_TRUE(t.first && t.second);
      double ativo, passivo;
      if (modelo == 2) {
        ativo = *Valor(t.first->R2, t.first->PE);
        passivo = *Valor(t.first->PD, "");
      } else if (anterior) {
        ativo = *Valor(t.first->R2, t.first->PE);
        passivo = *Valor(t.second->R2, t.second->PE);
        const double a0 = *Valor(t.first->R3, t.first->PD), p0 = *Valor(t.second->R3, t.second->PD);
        EXPECT_NEAR(a0 - p0, esperado[e].second, 0.005);
      } else {
        ativo = *Valor(t.first->R3, t.first->PD);
        passivo = *Valor(t.second->R3, t.second->PD);
      }
      EXPECT_GT(ativo, 0);
      EXPECT_NEAR(ativo - passivo, esperado[e].first, 0.005);
    }
    // A sheet whose two totals differ says so as an error, once for each
    // column that does not close, naming the difference; a sheet that
    // closes says nothing (the print of company 2 never ends with status 0).
    std::map<int, std::vector<std::string>> erros;
    for (const TPrintMessage& m : r.Log.Messages)
      if (m.Kind == 0) erros[std::stoi(m.Text.substr(std::string("Empresa: ").size(), 4))].push_back(m.Text);
    for (int e = 1; e <= 4; ++e) {
      SCOPED_TRACE(e);
      std::vector<std::string> esperadas;
      auto diferenca = [](double d) { return FormatFloat("#,##0.00", std::fabs(d)); };
      if (std::fabs(esperado[e].first) >= 0.005)
        esperadas.push_back("O balanço em 31/12/2024 não fecha: ATIVO *, diferença de " + diferenca(esperado[e].first));
      if (anterior && std::fabs(esperado[e].second) >= 0.005)
        esperadas.push_back("O balanço em 31/12/2023 não fecha: ATIVO *, diferença de " + diferenca(esperado[e].second));
      ASSERT_EQ(erros[e].size(), esperadas.size());
      for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const std::string& m = erros[e][i];
        const std::string inicio = esperadas[i].substr(0, esperadas[i].find('*'));
        const std::string fim = esperadas[i].substr(esperadas[i].find('*') + 1);
        EXPECT_NE(m.find(inicio), std::string::npos) << m;
        EXPECT_NE(m.find(fim + ". "), std::string::npos) << m;
      }
    }
  }
}

TEST_F(BalanceSheetDemo, CommandLinePrintsTextPdfAndJson) {
  TempDir t;
  for (const char* formato : {"text", "json", "pdf"}) {
    const std::string saida = t / (std::string("balanco.") + formato);
    CmdResult r = RunCmd(Nrw() + " print nRptBalanceSheet --db " + Quote(Path) + " --modules " + Quote(ModulesDir()) +
                         " -p pDataFinal=31/12/2024 -p pModeloBalanco=5 -p pInclPeriodoAnt=1 -p pDataBalancoAnt=31/12/2023"
                         " -p pGrafico=1 -p pIncluirLogo=1 -p pInclLivroFol=1 --format " + formato + " -o " + Quote(saida));
    // Company 2's entries without counterpart leave its sheet unbalanced:
    // printed, with the error naming it (status 4).
    EXPECT_EQ(r.Status, 4) << r.Err;
    EXPECT_NE(r.Err.find("Erro: Empresa: 0002 Metalúrgica Atlântico S.A. - O balanço em 31/12/2024 não fecha: "),
              std::string::npos)
        << r.Err;
    const std::string conteudo = ReadFile(saida);
    EXPECT_GT(conteudo.size(), 1000u) << formato;
    if (std::string(formato) == "pdf") { EXPECT_EQ(conteudo.substr(0, 5), "%PDF-"); }
    if (std::string(formato) == "text") { EXPECT_NE(conteudo.find("P A T R I M Ô N I O"), std::string::npos); }
  }
}

TEST_F(BalanceSheetDemo, FormClearsCompanyFieldsAndOpensDigitalSignaturesByRight) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Path;
  opt.EmpresaAtiva = "1";
  opt.DataEmissao = "13/12/2026";
  TFormSession f(opt);
  // The first change sees the active company for the first time: branch,
  // book and folio are cleared.
  f.Alterar("pCodigoEstab", "2");
  f.Alterar("pNumeroFolha", "9");
  f.SetEmpresaAtiva("2");
  f.Alterar("pNumeroLivro", "4");
  for (const char* campo : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha"})
    EXPECT_EQ(f.Editor(campo)->GetAsString(), "") << campo;
  // The demo's administrator (user 1) holds the right to digital
  // signatures: the partners' option opens once partners sign.
  f.Alterar("pAssinSocio", "1");
  EXPECT_TRUE(f.Editor("pGerarAssinaturaSocio")->Enabled());
  // Another user holds none: both options off and at 1.
  opt.Usuario = 2;
  TFormSession g(opt);
  g.Alterar("pGerarAssinaturaSocio", "2");
  g.Alterar("pAssinSocio", "1");
  for (const char* campo : {"pGerarAssinaturaContador", "pGerarAssinaturaSocio"}) {
    EXPECT_FALSE(g.Editor(campo)->Enabled()) << campo;
    EXPECT_EQ(g.Editor(campo)->GetAsString(), "1") << campo;
  }
}

TEST_F(BalanceSheetDemo, EachBranchWithTheBookAndFolioDialog) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Path;
  opt.DataEmissao = "13/12/2026";
  TFormSession f(opt);
  f.Alterar("pCodigoEmpresa", "1");
  f.Alterar("pDataFinal", "31/12/2024");
  f.Alterar("pInclLivroFol", "1");
  f.Alterar("pImpRelCadaFilial", "1");
  // The dialog leaves branch 2 out and gives branch 3 a book and folio of its own.
  f.DefinirUsuarioDialogo("CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n1;2;7;30;0\n1;3;8;40;3\n", false);
  bool executou = false;
  ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
  ASSERT_TRUE(executou);
  TPrintRequest req;
  req.Form = &f;
  TPrintResult r = PrintReport(req);
  std::vector<std::string> folhas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 16) folhas.push_back(Text(s, "EtqLivroFolha"));
  // Branch 1 (book and folio of the parameters) on two pages, then branch 3.
  ASSERT_EQ(folhas.size(), 4u);
  EXPECT_EQ(folhas[0], "Livro: 0001 - Folha: 0001");
  EXPECT_EQ(folhas[1], "Livro: 0001 - Folha: 0002");
  EXPECT_EQ(folhas[2], "Livro: 0008 - Folha: 0040");
  EXPECT_EQ(folhas[3], "Livro: 0008 - Folha: 0041");
}

TEST_F(BalanceSheetDemo, FailedSetUpLeavesNoHandlerBehind) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Path;
  TFormSession f(opt);
  f.Alterar("pDataFinal", "31/12/2024");
  f.Alterar("pInclPeriodoAnt", "1");
  f.Alterar("pDataBalancoAnt", "31/12/2025");
  TnrwBaseDll* objeto = f.ReportObject();
  // The section handlers are installed before the dates are compared.
  try {
    objeto->ImprimirInterno();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "A Data Base para Balanço Anterior deve ser inferior a Data Base para o Balanço!");
  }
  EXPECT_FALSE(objeto->Report->OnAfterSection);
  EXPECT_FALSE(objeto->Report->OnBeforeSection);
  // The title is left readable for the next run.
  EXPECT_EQ(objeto->Report->GetParams()->GetValues("pTituloRelBalanco"), "Balanço Patrimonial");
}

TEST_F(BalanceSheetDemo, EachBranchSheetsAddUpToTheCompany) {
  auto totalAtivo = [](const TPrintResult& r) {
    std::vector<double> out;
    for (const Linha& l : Linhas(r.Log))
      if (l.Secao == 8 && l.Texto() == "TOTAL DO ATIVO") out.push_back(*Valor(l.R3, l.PD));
    return out;
  };
  TPrintResult consolidado = PrintModule(kModulo, Path, {{"pDataFinal", "31/12/2024"}, {"pCodigoEmpresa", "1"}});
  TPrintResult filiais = PrintModule(kModulo, Path, {{"pDataFinal", "31/12/2024"}, {"pCodigoEmpresa", "1"},
                                                     {"pImpRelCadaFilial", "1"}});
  std::vector<double> c = totalAtivo(consolidado), f = totalAtivo(filiais);
  ASSERT_EQ(c.size(), 1u);
  ASSERT_EQ(f.size(), 3u);  // the head office and the two branches, in branch order
  EXPECT_NEAR(f[0] + f[1] + f[2], c[0], 0.005);
  // The head-office mode prints branch 1's header; each branch its own.
  std::vector<std::string> estab;
  for (const TPrintPage& p : filiais.Log.Pages) {
    const std::string e = Text(p.Sections.at(0), "EtqCidade");
    if (estab.empty() || estab.back() != e) estab.push_back(e);
  }
  EXPECT_EQ(estab.size(), 3u);
}

TEST_F(BalanceSheetDemo, RestatedYearIsMarkedInItsColumn) {
  // Company 2's first fiscal year is restated (status 4 and "AA" entries in December).
  TPrintResult r = PrintModule(kModulo, Path, Com({{"pDataFinal", "31/12/2024"}, {"pCodigoEmpresa", "2"}}, kComAnterior));
  std::string c1, c2;
  for (const TPrintSection& s : r.Log.Pages.at(0).Sections)
    if (s.Number == 13) {
      c1 = Text(s, "EtqC1");
      c2 = Text(s, "EtqC2");
    }
  EXPECT_EQ(c1, "Saldo em 31/12/2024");
  EXPECT_EQ(c2.rfind("Saldo em 31/12/2023", 0), 0u);
  EXPECT_NE(c2.find("Reelaborado"), std::string::npos);
  // Without the previous column a restated base date goes to the single column.
  TPrintResult s = PrintModule(kModulo, Path, {{"pDataFinal", "31/12/2023"}, {"pCodigoEmpresa", "2"}});
  for (const TPrintSection& sec : s.Log.Pages.at(0).Sections)
    if (sec.Number == 13) { EXPECT_EQ(StringReplaceAll(Text(sec, "EtqC2"), "\n", " "), "Saldo em 31/12/2023 Reelaborado"); }
}

}  // namespace
