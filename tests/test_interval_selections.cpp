// Selections typed as intervals ("1102;1108", "1102-1108", both mixed): every
// module whose definition offers one takes each form, and the trackings
// print exactly the accounts the selection names, with figures from plain
// SQL over the entries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/report/definition.h"
#include "host/report/paramcheck.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// A parameter of a definition that takes an interval: declared so, or whose
// help shows one ("ex.: 1;3-5").
struct TIntervalo {
  std::string Modulo, Parametro;
  bool Texto = false;
};

// Whether a help text shows a range of codes ("1;3-5"): digits, a dash
// (spaces around it allowed), digits.
bool MostraFaixa(const std::string& ajuda) {
  auto digito = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < ajuda.size(); ++i) {
    if (!digito(ajuda[i])) continue;
    std::size_t j = i;
    while (j < ajuda.size() && digito(ajuda[j])) ++j;
    while (j < ajuda.size() && ajuda[j] == ' ') ++j;
    if (j < ajuda.size() && ajuda[j] == '-') {
      ++j;
      while (j < ajuda.size() && ajuda[j] == ' ') ++j;
      if (j < ajuda.size() && digito(ajuda[j])) return true;
    }
    i = j - 1;
  }
  return false;
}

// Read with the host's own loader: the list is made at every start of the
// test program (once per test under ctest), so it must cost little.
std::vector<TIntervalo> IntervalosDasDefinicoes() {
  std::vector<TIntervalo> out;
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/reports")) {
    if (!e.is_directory()) continue;
    for (const auto& m : std::filesystem::directory_iterator(e.path())) {
      if (!m.is_directory() || m.path().filename() == "common") continue;
      // One module per folder: its own definition (others of the folder
      // are variants of the same parameters).
      const std::filesystem::path f = m.path() / (m.path().filename().string() + ".json");
      if (!std::filesystem::exists(f)) continue;
      const TReportDefinition d = TReportDefinition::LoadFromFile(f.string());
      for (const TDefParam& p : d.Params) {
        if (p.Format == "interval" || p.Format == "text-interval" || (p.Kind == "text" && MostraFaixa(p.Help)))
          out.push_back({m.path().filename().string(), p.Name, p.Format == "text-interval"});
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const TIntervalo& a, const TIntervalo& b) {
    return a.Modulo != b.Modulo ? a.Modulo < b.Modulo : a.Parametro < b.Parametro;
  });
  return out;
}

// The parameters a definition declares, by name.
std::set<std::string> Declarados(const std::string& modulo) {
  std::set<std::string> out;
  const nlohmann::json d = nlohmann::json::parse(ReadFile(ModulesDir() + "/" + modulo + ".json"));
  for (const auto& p : d["params"]) out.insert(p.value("name", ""));
  return out;
}

// The list, the range and the mixed form of a selection for a parameter.
std::vector<std::string> Formas(const TIntervalo& i) {
  if (i.Texto) return {"A;L", "A-M", "A;C-M"};
  if (i.Parametro == "pContaCtb") return {"1102;1108", "1102-1108", "1101;1103-1108"};
  return {"1;2", "1-2", "1;2-3"};
}

}  // namespace

// The example a help gives of an interval parameter ("ex.: 1;3-5") is a
// value the parameter takes, written with the separator the refusal of a
// malformed one teaches: one form in every definition, the other
// definitions beside a module's included.
TEST(IntervalHelp, ExamplesUseTheSeparatorTheRefusalTeaches) {
  TDefParam modelo;
  modelo.Name = "pCodigoEmpresa";
  modelo.Kind = "text";
  modelo.Format = "interval";
  std::string recusa;
  try {
    VerificarValorParametro(modelo, "9-1");
  } catch (const Exception& e) {
    recusa = e.Message;
  }
  const std::string marca = "separados por \"";
  const std::size_t p = recusa.find(marca);
  ASSERT_NE(p, std::string::npos) << recusa;
  const std::string separador = recusa.substr(p + marca.size(), 1);
  ASSERT_EQ(separador, ";") << recusa;
  int exemplos = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(SourceDir() + "/reports")) {
    if (e.path().extension() != ".json") continue;
    const nlohmann::json d = nlohmann::json::parse(ReadFile(e.path().string()));
    if (!d.contains("params")) continue;
    for (const TDefParam& param : TReportDefinition::LoadFromFile(e.path().string()).Params) {
      if (param.Format != "interval") continue;
      const std::size_t ex = param.Help.find("(ex.: ");
      if (ex == std::string::npos) continue;
      const std::size_t fim = param.Help.find(')', ex);
      ASSERT_NE(fim, std::string::npos) << e.path() << " " << param.Name;
      const std::string exemplo = param.Help.substr(ex + 6, fim - ex - 6);
      ++exemplos;
      SCOPED_TRACE(e.path().filename().string() + " " + param.Name + ": " + param.Help);
      EXPECT_EQ(exemplo.find(','), std::string::npos);
      EXPECT_NO_THROW(VerificarValorParametro(param, exemplo));
    }
  }
  EXPECT_GT(exemplos, 60);
}

namespace {

class SelecaoPorIntervalo : public ::testing::TestWithParam<TIntervalo> {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Entries = 3000;
    CopyDemoDatabase(*Dir / "demo.sqlite", o);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TempDir* Dir;
};
TempDir* SelecaoPorIntervalo::Dir = nullptr;

// Each module takes a list, a range and both mixed in each of its interval
// parameters: the run ends well and no filter is refused.
TEST_P(SelecaoPorIntervalo, ListRangeAndMixAreAccepted) {
  const TIntervalo& i = GetParam();
  const std::set<std::string> declarados = Declarados(i.Modulo);
  TParams base;
  auto por = [&](const char* nome, const char* valor) {
    if (declarados.count(nome) && i.Parametro != nome) base.emplace_back(nome, valor);
  };
  por("pCodigoEmpresa", "1");
  por("pDataInicial", "01/03/2024");
  por("pDataFinal", "31/03/2024");
  por("pPeriodoOrcado", "01/03/2024");
  por("pPeriodoRealizado", "01/03/2024");
  por("pDataRealizadoInicial", "01/03/2024");
  por("pDataRealizadoFinal", "31/03/2024");
  por("pNumeroUltFolha", "250");
  por("pDataInicialOrcado", "01/03/2024");
  por("pDataFinalOrcado", "31/03/2024");
  por("pDataInicialRealizado", "01/03/2024");
  por("pDataFinalRealizado", "31/03/2024");
  for (const std::string& valor : Formas(i)) {
    SCOPED_TRACE(i.Modulo + " -p " + i.Parametro + "=" + valor);
    TParams p = base;
    p.emplace_back(i.Parametro, valor);
    try {
      TPrintResult r = PrintModule(i.Modulo, *Dir / "demo.sqlite", p);
      for (const TPrintMessage& m : r.Log.Messages)
        EXPECT_EQ(m.Text.find("Expressão de filtro"), std::string::npos) << m.Text;
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryIntervalParameter, SelecaoPorIntervalo, ::testing::ValuesIn(IntervalosDasDefinicoes()),
                         [](const ::testing::TestParamInfo<TIntervalo>& i) {
                           return i.param.Modulo + "_" + i.param.Parametro;
                         });

// The codes of company 1's accounts a selection names, by plain SQL.
std::set<std::string> ContasSelecionadas(const std::string& db, const std::string& condicao) {
  auto conn = OpenConnection(db);
  auto q = conn->Query("select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 1 and (" + condicao + ")", Variant());
  std::set<std::string> out;
  for (; !q->Eof(); q->Next()) out.insert(q->Fields(0)->AsString());
  return out;
}

// The account codes a tracking printed (label "pConta" of its lines).
std::set<std::string> ContasImpressas(const TPrintLog& log) {
  std::set<std::string> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8 && !Text(s, "pConta").empty() && Text(s, "pConta") != "<absent>")
        out.insert(Text(s, "pConta"));
  return out;
}

// The monthly and the annual tracking print exactly the accounts of the
// selection (zero balances included), and the balance of an account in the
// range at the period's end is its debits less credits up to then.
TEST_F(SelecaoPorIntervalo, TrackingsPrintTheAccountsTheSelectionNames) {
  const std::string db = *Dir / "demo.sqlite";
  struct TCaso {
    const char* Valor;
    const char* Sql;
  };
  const TCaso casos[] = {{"1102;1108", "CONTACTB in (1102, 1108)"},
                         {"1102-1108", "CONTACTB between 1102 and 1108"},
                         {"1101;1103-1105;1108", "CONTACTB in (1101, 1108) or CONTACTB between 1103 and 1105"},
                         {"1108-1102", "CONTACTB between 1102 and 1108"}};
  auto conn = OpenConnection(db);
  auto saldo = conn->Query(
      "select coalesce(sum(case when CONTACTBDEB = 1102 then VALORLCTOCTB else 0 end), 0) - "
      "coalesce(sum(case when CONTACTBCRED = 1102 then VALORLCTOCTB else 0 end), 0) from LCTOCTB "
      "where CODIGOEMPRESA = 1 and DATALCTOCTB <= '2024-12-31' and (CONTACTBDEB = 1102 or CONTACTBCRED = 1102)",
      Variant());
  // Printed as the absolute value, in brackets when negative (the annual
  // tracking's closing bracket is a label of its own).
  const double saldo1102 = saldo->Fields(0)->AsFloat();
  const std::string esperado1102 = FormatFloat("##,###,##0.00", std::abs(saldo1102));
  auto semParenteses = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '(' || c == ')'; }), t.end());
    return t;
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Valor);
    const std::set<std::string> contas = ContasSelecionadas(db, c.Sql);
    ASSERT_FALSE(contas.empty());
    TPrintResult m = PrintModule("nRptMonthlyTracking", db,
                                 {{"pCodigoEmpresa", "1"}, {"pContaCtb", c.Valor}, {"pImpSaldoZero", "1"},
                                  {"pListar", "1"}, {"pIncluiCodReduz", "1"}});
    EXPECT_EQ(ContasImpressas(m.Log), contas);
    TPrintResult a = PrintModule("nRptAnnualTracking", db,
                                 {{"pCodigoEmpresa", "1"}, {"pContaCtb", c.Valor}, {"pImpSaldoZero", "1"},
                                  {"pListar", "1"}, {"pIncluiCodReduz", "1"}, {"pAnoInicial", "01/01/2024"},
                                  {"pAnoFinal", "31/12/2024"}});
    EXPECT_EQ(ContasImpressas(a.Log), contas);
    if (!contas.count("1102")) continue;
    // December's balance: the account's last amount of the year.
    std::string dezembro;
    for (const TPrintPage& p : m.Log.Pages) {
      bool na1102 = false;
      for (const TPrintSection& s : p.Sections) {
        if (s.Number != 8) continue;
        if (!Text(s, "pConta").empty()) na1102 = Text(s, "pConta") == "1102";
        if (na1102 && Text(s, "D6") != "" && Text(s, "D6") != "<absent>") dezembro = Text(s, "D6");
      }
    }
    EXPECT_EQ(semParenteses(dezembro), esperado1102);
    EXPECT_EQ(dezembro[0] == '(', saldo1102 < 0);
    std::string ano;
    for (const TPrintPage& p : a.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 8 && Text(s, "pConta") == "1102") ano = Text(s, "D1");
    EXPECT_EQ(semParenteses(ano), esperado1102);
  }
}

}  // namespace
