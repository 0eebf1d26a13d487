// The budget against actual over several periods printed through the host
// on the demo database: each month's figures against plain SQL over the
// budget and entry tables, the columns' widths and captions, wrapped
// descriptions, page breaks, the switches, the provider kind and a form that
// prints twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/rtl.h"
#include "host/output/renderer.h"
#include "tests/budget_print.h"
#include "tests/test_support.h"
#include "tests/widest_amounts_fixture.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kModulo = "nRptBudgetActualByPeriods";

// Company 50, amounts small enough for the narrowest columns: budget type 1
// of 5,00 a month from January to April 2024 on 4.1 Material (under 4
// DESPESAS), booked 4,00 a month against 1.1 Caixa: every month 5,00 /
// 4,00 / (1,00) / 80,00 on both lines.
const char* const kFixtureCentavos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (50, 'Centavos Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (50, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO4, TIPOGRUPO1, TIPOGRUPO4) values (50, 1, 1, 1, 3);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (50, 4000, '4', 'DESPESAS', 1, 1), (50, 41, '4.1', 'Material', 2, 1),
  (50, 1000, '1', 'ATIVO', 1, 1), (50, 11, '1.1', 'Caixa', 2, 1);
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (50, 1, 'Anual');
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO) values
  (50, 1, 1, 41, '2024-01-01', 5), (50, 1, 1, 41, '2024-02-01', 5), (50, 1, 1, 41, '2024-03-01', 5),
  (50, 1, 1, 41, '2024-04-01', 5);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB) values
  (50, 1, 1, '2024-01-10', 41, 11, 4, 'LM'), (50, 2, 1, '2024-02-10', 41, 11, 4, 'LM'),
  (50, 3, 1, '2024-03-10', 41, 11, 4, 'LM'), (50, 4, 1, '2024-04-10', 41, 11, 4, 'LM');
)SQL";

class OrcamentoPeriodos : public TSuiteComDemo<OrcamentoPeriodos, 4, 6000, ::testing::Test> {};

// Company 1, budget and actual of the months from `de` to `ate`, every amount.
TParams Meses(const std::string& de, const std::string& ate, const TParams& extra = {}) {
  return MesclarParams({{"pCodigoEmpresa", "1"},
                        {"pDataInicialOrcado", de},
                        {"pDataFinalOrcado", ate},
                        {"pDataInicialRealizado", de},
                        {"pDataFinalRealizado", ate},
                        {"pTipoRelatorio", "1"},
                        {"pListarClassifConta", "1"},
                        {"pListarOrcado", "1"},
                        {"pListarRealizado", "1"},
                        {"pListarSaldo", "1"},
                        {"pListarPercentSaldo", "1"}},
                       extra);
}

// The visible objects of a printed section by name.
std::map<std::string, const TPrintObject*> Visiveis(const TPrintSection& s) {
  std::map<std::string, const TPrintObject*> out;
  for (const TPrintObject& o : s.Objects)
    if (o.Visible) out[o.Name] = &o;
  return out;
}

std::string TextoDe(const std::map<std::string, const TPrintObject*>& v, const std::string& nome) {
  auto it = v.find(nome);
  return it == v.end() ? "<absent>" : it->second->Text;
}

// Every layout fault of a print, each a failure.
void SemFalhas(const TPrintLog& log) {
  for (const std::string& f : LayoutFaults(log)) ADD_FAILURE() << f;
}

// "1.234,56" or "(1.234,56)", broken over rows or not.
double Valor(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != '.' && c != '(' && c != ')' && c != '\n') s += c == ',' ? '.' : c;
  const double v = s.empty() ? 0 : std::stod(s);
  return t.find('(') != std::string::npos ? -v : v;
}

// The lines of a print: the visible objects of each item line, in order.
std::vector<std::map<std::string, const TPrintObject*>> Itens(const TPrintLog& log) {
  std::vector<std::map<std::string, const TPrintObject*>> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 11) out.push_back(Visiveis(s));
  return out;
}

// The classification that opens the description ("4.1.01   Salários").
std::string ClassifDaLinha(const std::map<std::string, const TPrintObject*>& v) {
  const std::string d = TextoDe(v, "DataColClassifDescricao");
  return d.substr(0, d.find_first_of(" \n"));
}

// The lines of a print merged across its bands of months: per line (its
// classification), the visible objects of every band's item line, in the
// order the lines first print.
std::vector<std::map<std::string, const TPrintObject*>> LinhasUnidas(const TPrintLog& log) {
  std::vector<std::map<std::string, const TPrintObject*>> out;
  std::map<std::string, std::size_t> onde;
  for (const auto& v : Itens(log)) {
    const auto [it, nova] = onde.emplace(ClassifDaLinha(v), out.size());
    if (nova) out.emplace_back();
    out[it->second].insert(v.begin(), v.end());
  }
  return out;
}

// A band of months as printed: its months' captions, the page it starts on
// and its column captions' section there.
struct TFaixa {
  std::vector<std::string> Meses;
  std::size_t Pagina = 0;
  const TPrintSection* Colunas = nullptr;
};

// The bands of a print: a new one wherever a page's month captions differ
// from the page before.
std::vector<TFaixa> Faixas(const TPrintLog& log) {
  std::vector<TFaixa> out;
  for (std::size_t i = 0; i < log.Pages.size(); ++i) {
    TFaixa f;
    f.Pagina = i;
    for (const TPrintSection& s : log.Pages[i].Sections) {
      if (s.Number == 12 && f.Meses.empty())
        for (const TPrintObject& o : s.Objects)
          if (o.Visible && o.Kind == "label" && !o.Text.empty()) f.Meses.push_back(o.Text);
      if (s.Number == 13 && !f.Colunas) f.Colunas = &s;
    }
    if (f.Colunas && (out.empty() || out.back().Meses != f.Meses)) out.push_back(f);
  }
  return out;
}

// Company 1, January to March 2024, accounting and management accounts:
// in every group Saldo = Realizado − Orçado, and each month's budget and
// actual are SQL's for that month.
TEST_F(OrcamentoPeriodos, CadaMesConfereComSql) {
  auto conn = OpenConnection(Db);
  for (const char* tipo : {"1", "0"}) {
    const bool gerencial = tipo == std::string("0");
    SCOPED_TRACE(gerencial ? "management" : "accounting");
    const TPrintResult r = PrintModule(kModulo, Db, Meses("01/01/2024", "31/03/2024", {{"pTipoRelatorio", tipo}}));
    const auto itens = LinhasUnidas(r.Log);
    ASSERT_GT(itens.size(), 10u);
    int conferidas = 0;
    for (const auto& v : itens) {
      const std::string classif = ClassifDaLinha(v);
      for (int m = 1; m <= 3; ++m) {
        const std::string c = "DataColC" + std::to_string(m) + "_";
        const double orcado = Valor(TextoDe(v, c + "1")), realizado = Valor(TextoDe(v, c + "2")),
                     saldo = Valor(TextoDe(v, c + "3"));
        EXPECT_NEAR(saldo, realizado - orcado, 0.005) << classif << " month " << m;
        const TDateTime mes = EncodeDate(2024, m, 1), fim = std::floor(EndOfTheMonth(mes));
        const TOrcadoRealizado sql = OrcadoRealizadoSql(*conn, 1, gerencial, 1, classif, mes, fim, mes, fim);
        EXPECT_NEAR(orcado, sql.Orcado, 0.005) << classif << " month " << m;
        EXPECT_NEAR(realizado, sql.Realizado, 0.005) << classif << " month " << m;
        ++conferidas;
      }
    }
    EXPECT_GT(conferidas, 30);
  }
}

// The widths: 16 value columns (four months, four amounts) share 854 units
// at 53 (854 / 16 = 53,375), below 58: the notice names the company, and
// the last month's columns take what rounding left (6 / 5 groups → 1: 54);
// amounts that fit such columns (a few reais, company 50) print so, in one
// table. 9 columns (three months,
// three amounts): 94,89 → 95 everywhere, no notice. The demo's amounts of
// four months do not fit 53 units: they print in two bands of two months,
// each spreading 854 over its 8 columns (106,75 → 107; the rest −2 over 3
// groups → −1: the second month's columns 106), and the notice, judged on
// the whole table, comes once. In every table the description column takes
// the rest of the sheet, and nothing prints beyond the printable width.
TEST_F(OrcamentoPeriodos, LargurasDasColunas) {
  const FixtureDb centavos({kFixtureCentavos});
  struct TCaso {
    std::string Banco, Empresa, Ate;
    TParams Extra;
    int Coluna, Ultima;
    std::vector<std::vector<std::string>> Faixas;
    bool Aviso;
  };
  const TCaso casos[] = {
      {centavos.Path, "50", "30/04/2024", {}, 53, 54, {{"01/2024", "02/2024", "03/2024", "04/2024"}}, true},
      {Db, "1", "31/03/2024", {{"pListarPercentSaldo", "0"}}, 95, 95, {{"01/2024", "02/2024", "03/2024"}}, false},
      {Db, "1", "30/04/2024", {}, 107, 106, {{"01/2024", "02/2024"}, {"03/2024", "04/2024"}}, true}};
  for (const TCaso& k : casos) {
    SCOPED_TRACE("company " + k.Empresa + " to " + k.Ate);
    const TPrintResult r =
        PrintModule(kModulo, k.Banco, Meses("01/01/2024", k.Ate, MesclarParams({{"pCodigoEmpresa", k.Empresa}}, k.Extra)));
    const std::string nome = OpenConnection(k.Banco)
                                 ->Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = " + k.Empresa, Variant())
                                 ->Fields(0)
                                 ->AsString();
    const std::string aviso = "Empresa: " + k.Empresa + " " + nome +
                              " - Atenção, talvez não haja espaço o suficiente para gerar todos as colunas do "
                              "demonstrativo de forma adequada.";
    const std::vector<TFaixa> faixas = Faixas(r.Log);
    ASSERT_EQ(faixas.size(), k.Faixas.size());
    int ultimoMes = 0;
    for (std::size_t f = 0; f < faixas.size(); ++f) {
      SCOPED_TRACE("band " + std::to_string(f));
      EXPECT_EQ(faixas[f].Meses, k.Faixas[f]);
      const int grupos = int(k.Faixas[f].size());
      ultimoMes += grupos;
      const auto v = Visiveis(*faixas[f].Colunas);
      // Each column's right rule: the widths are the steps between them.
      std::vector<std::pair<int, std::string>> regras;
      for (const auto& [n, o] : v)
        if (o->Kind == "shape" && n.rfind("LineDirCol", 0) == 0) regras.emplace_back(o->Left, n);
      std::sort(regras.begin(), regras.end());
      ASSERT_EQ(regras.front().second, "LineDirColClassifDescricao");
      const int n = int(regras.size()) - 1;
      for (int i = 1; i <= n; ++i) {
        const bool ultima =
            regras[std::size_t(i)].second.rfind("LineDirColC" + std::to_string(ultimoMes) + "_", 0) == 0;
        EXPECT_EQ(regras[std::size_t(i)].first - regras[std::size_t(i) - 1].first, ultima ? k.Ultima : k.Coluna)
            << regras[std::size_t(i)].second;
      }
      const int direita = regras.back().first;
      const TPrintObject* descricao = v.at("ColClassifDescricao");
      EXPECT_EQ(descricao->Left - 2, 0);
      EXPECT_EQ(regras.front().first, 1046 - (n - (n / grupos)) * k.Coluna - (n / grupos) * k.Ultima);
      EXPECT_LE(direita, 1047);
      EXPECT_GE(direita, 1040);
    }
    // A notice, not an error: every month prints, in bands when needed, so
    // the run is complete (status 0, not a print in part).
    int avisos = 0;
    for (const auto& m : r.Log.Messages) avisos += m.Text == aviso && m.Kind == 1;
    EXPECT_EQ(avisos, k.Aviso ? 1 : 0);
    SemFalhas(r.Log);
  }
}

// A copy of the demo in `t` whose actual is a hundred thousand times the
// demo's: amounts of billions, as wide as the mask's widest
// ("(9.999.999.999,99)").
std::string Amplos(const std::string& db, const TempDir& t) {
  const std::string amplos = t / "amplos.sqlite";
  std::filesystem::copy_file(db, amplos);
  AmpliarValores(amplos, 100000);
  return amplos;
}

// Amounts wider than the columns of the whole table (the demo's at 12 and
// 16 columns, the widest amounts, a thousand times the demo's actual): the
// months print in bands of as many months as hold every amount, each band a
// table of every line from a page of its own, and no amount breaks over rows:
// it fits its box by the font's measure and by the text output's columns,
// and the text output shows it whole between blanks on its line's row.
// Every month prints once, in order, every line in every band.
TEST_F(OrcamentoPeriodos, ValoresInteirosNaLinha) {
  TempDir t;
  const std::string amplos = Amplos(Db, t);
  struct TCaso {
    std::string Banco, Ate;
    std::vector<std::size_t> MesesPorFaixa;
  };
  // The demo's widest amount, "(155.461,15)", has 12 characters, 84 units
  // with a blank column on each side: 71 (12 columns) and 53 (16) do not
  // hold it, two months (8 columns of 107 and 106) do. The widest amounts,
  // 18 characters and more, need 120: one month a band (4 columns of 213).
  const TCaso casos[] = {{Db, "31/03/2024", {2, 1}},
                         {Db, "30/04/2024", {2, 2}},
                         {amplos, "31/03/2024", {1, 1, 1}},
                         {amplos, "30/04/2024", {1, 1, 1, 1}}};
  const std::unique_ptr<TRenderer> texto = CreateRenderer("text");
  for (const TCaso& k : casos) {
    SCOPED_TRACE((k.Banco == amplos ? "widest amounts to " : "demo to ") + k.Ate);
    const TPrintResult r = PrintModule(kModulo, k.Banco, Meses("01/01/2024", k.Ate));
    const std::vector<TFaixa> faixas = Faixas(r.Log);
    ASSERT_EQ(faixas.size(), k.MesesPorFaixa.size());
    std::vector<std::string> meses;
    for (std::size_t f = 0; f < faixas.size(); ++f) {
      EXPECT_EQ(faixas[f].Meses.size(), k.MesesPorFaixa[f]) << "band " << f;
      meses.insert(meses.end(), faixas[f].Meses.begin(), faixas[f].Meses.end());
    }
    std::vector<std::string> esperados;
    for (int m = 1; m <= int(k.Ate[4] - '0'); ++m) esperados.push_back("0" + std::to_string(m) + "/2024");
    EXPECT_EQ(meses, esperados);
    // A band starts a page: no page shows the captions of two bands.
    for (const TPrintPage& p : r.Log.Pages) {
      TPrintLog so;
      so.Pages.push_back(p);
      EXPECT_LE(Faixas(so).size(), 1u) << "page " << p.Index;
    }
    // Every line in every band, each amount whole.
    std::map<std::string, int> vezes;
    int valores = 0;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number != 11) continue;
        const auto v = Visiveis(s);
        ++vezes[ClassifDaLinha(v)];
        for (const std::string& f : TextsOutsideTheirBox(s)) ADD_FAILURE() << f;
        TPrintLog so;
        so.Pages.push_back(TPrintPage{p.Index, p.PageNo, {s}, std::nullopt});
        std::ostringstream out;
        texto->Render(so, out);
        for (const auto& [nome, o] : v) {
          if (o->Kind != "label" || nome.rfind("DataColC", 0) != 0 || nome == "DataColClassifDescricao") continue;
          ++valores;
          EXPECT_EQ(o->Text.find('\n'), std::string::npos) << nome << " " << o->Text;
          bool inteiro = false;
          std::istringstream linhas(out.str());
          for (std::string l; std::getline(linhas, l);)
            inteiro = inteiro || (" " + l + " ").find(" " + o->Text + " ") != std::string::npos;
          EXPECT_TRUE(inteiro) << nome << " " << o->Text << "\n" << out.str();
        }
      }
    ASSERT_GT(vezes.size(), 10u);
    for (const auto& [classif, n] : vezes) EXPECT_EQ(n, int(faixas.size())) << classif;
    EXPECT_GT(valores, 100);
    SemFalhas(r.Log);
  }
}

// The tables of a split print look alike: every band's columns are as wide
// as the first band's, column by column, and its description column too, so
// a band of fewer months leaves the rest of its line blank. The demo's
// amounts of three months: a band of two months (8 columns of 854 / 8 =
// 106,75 → 107, the second month's 106) and one of a month alone, whose four
// columns are 107 wide as the first band's first month (not 854 / 4 spread
// over the line). The widest amounts of four months: a month a band, each
// alike.
TEST_F(OrcamentoPeriodos, FaixasTemAsLargurasDaPrimeira) {
  TempDir t;
  const std::string amplos = Amplos(Db, t);
  struct TCaso {
    std::string Banco, Ate;
    std::size_t Faixas;
    std::vector<int> Primeira;   // the first band's columns, left to right
  };
  const TCaso casos[] = {{Db, "31/03/2024", 2, {107, 107, 107, 107, 106, 106, 106, 106}},
                         {amplos, "30/04/2024", 4, {213, 213, 213, 213}}};
  for (const TCaso& k : casos) {
    SCOPED_TRACE((k.Banco == amplos ? "widest amounts to " : "demo to ") + k.Ate);
    const TPrintResult r = PrintModule(kModulo, k.Banco, Meses("01/01/2024", k.Ate));
    const std::vector<TFaixa> faixas = Faixas(r.Log);
    ASSERT_EQ(faixas.size(), k.Faixas);
    // Per band: the description column's left edge and width, and the
    // value columns' widths (the steps between their right rules).
    struct TTabela {
      int Esquerda = 0, Descricao = 0;
      std::vector<int> Colunas;
    };
    std::vector<TTabela> tabelas;
    for (const TFaixa& f : faixas) {
      const auto v = Visiveis(*f.Colunas);
      std::vector<int> regras;
      for (const auto& [n, o] : v)
        if (o->Kind == "shape" && n.rfind("LineDirCol", 0) == 0) regras.push_back(o->Left);
      std::sort(regras.begin(), regras.end());
      TTabela tb;
      tb.Esquerda = v.at("ColClassifDescricao")->Left;
      tb.Descricao = regras.front();
      for (std::size_t i = 1; i < regras.size(); ++i) tb.Colunas.push_back(regras[i] - regras[i - 1]);
      tabelas.push_back(tb);
    }
    EXPECT_EQ(tabelas.front().Colunas, k.Primeira);
    for (std::size_t f = 1; f < tabelas.size(); ++f) {
      SCOPED_TRACE("band " + std::to_string(f));
      const TTabela& tb = tabelas[f];
      EXPECT_EQ(tb.Esquerda, tabelas.front().Esquerda);
      EXPECT_EQ(tb.Descricao, tabelas.front().Descricao);
      ASSERT_LE(tb.Colunas.size(), k.Primeira.size());
      EXPECT_EQ(tb.Colunas, std::vector<int>(k.Primeira.begin(), k.Primeira.begin() + long(tb.Colunas.size())));
    }
    // The month alone in the last band: four columns, the rest of the line blank.
    EXPECT_EQ(tabelas.back().Colunas.size(), 4u);
    SemFalhas(r.Log);
  }
}

// The section numbers of a page, the page header and the rows under it left out.
std::vector<int> Secoes(const TPrintPage& p) {
  std::vector<int> out;
  for (const TPrintSection& s : p.Sections)
    if (s.Number != 1 && s.Number != 10) out.push_back(s.Number);
  return out;
}

// Descriptions too long for their column: one of two rows prints its second
// row in "Auxiliar1" and leaves "Auxiliar2" empty; one of four rows and more
// prints whole in the taller description label. The line grows, and its
// upright rules are as tall as the line.
TEST_F(OrcamentoPeriodos, DescricoesQuebradas) {
  TempDir t;
  const std::string db = t / "longas.sqlite";
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 6000;
  CopyDemoDatabase(db, o);
  // Two analytic accounts that print (the deepest classifications of a first print).
  std::vector<std::string> classifs;
  const TPrintResult primeira = PrintModule(kModulo, db, Meses("01/01/2024", "31/03/2024"));
  for (const auto& v : Itens(primeira.Log)) classifs.push_back(ClassifDaLinha(v));
  std::stable_sort(classifs.begin(), classifs.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '.') > std::count(b.begin(), b.end(), '.');
  });
  ASSERT_GE(classifs.size(), 2u);
  const std::string curta = "Despesas com manutenção predial";
  const std::string longa =
      "Despesas com manutenção de equipamentos agrícolas e serviços técnicos especializados da região nordeste";
  {
    auto conn = OpenConnection(db);
    conn->Execute("update PLANOESPEC set DESCRCONTA = :d where CODIGOEMPRESA = 1 and CLASSIFCONTA = :c",
                  VarArrayOf({Variant(curta), Variant(classifs[0])}));
    conn->Execute("update PLANOESPEC set DESCRCONTA = :d where CODIGOEMPRESA = 1 and CLASSIFCONTA = :c",
                  VarArrayOf({Variant(longa.substr(0, 100)), Variant(classifs[1])}));
  }
  const TPrintResult r = PrintModule(kModulo, db, Meses("01/01/2024", "31/03/2024"));
  int vistas = 0;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 11) continue;
      const auto v = Visiveis(s);
      const std::string classif = ClassifDaLinha(v);
      const std::string d = TextoDe(v, "DataColClassifDescricao");
      const std::string a1 = TextoDe(v, "Auxiliar1"), a2 = TextoDe(v, "Auxiliar2");
      if (classif == classifs[0]) {
        ++vistas;
        EXPECT_EQ(d.find('\n'), std::string::npos) << d;
        EXPECT_EQ(d + " " + a1, classif + "   " + curta);
        EXPECT_EQ(a2, "");
        EXPECT_EQ(s.Height, 16 + 11);
      } else if (classif == classifs[1]) {
        ++vistas;
        EXPECT_GE(std::count(d.begin(), d.end(), '\n'), 3) << d;
        EXPECT_EQ(StringReplaceAll(d, "\n", " "), classif + "   " + longa.substr(0, 100));
        EXPECT_EQ(a1, "");
        EXPECT_EQ(a2, "");
        EXPECT_GE(s.Height, 16 + 3 * 11);
      } else {
        continue;
      }
      for (const auto& [nome, o] : v) {
        if (nome.rfind("LineDataDir", 0) == 0) {
          EXPECT_EQ(o->Height, s.Height) << nome;
        }
      }
    }
  // Once in each band of months.
  EXPECT_EQ(vistas, 2 * int(Faixas(r.Log).size()));
  SemFalhas(r.Log);
}

// Pages: every page header is 360 high; a page that holds lines shows the
// month and amount captions before its first line; with the group break on,
// a line of another classification group starts a page.
TEST_F(OrcamentoPeriodos, PaginasRepetemOsTitulos) {
  for (const char* quebra : {"0", "1"}) {
    SCOPED_TRACE(quebra);
    const TPrintResult r = PrintModule(kModulo, Db, Meses("01/01/2024", "31/03/2024", {{"pQuebraPaginaGrupoConta", quebra}}));
    ASSERT_GT(r.Log.Pages.size(), 2u);
    std::set<std::string> gruposVistos;
    std::string ultimoGrupo;
    std::set<std::size_t> inicios;   // the pages where a band of months starts
    for (const TFaixa& f : Faixas(r.Log)) inicios.insert(f.Pagina);
    for (const TPrintPage& p : r.Log.Pages) {
      // Each band of months lists the groups again.
      if (inicios.count(std::size_t(&p - r.Log.Pages.data()))) gruposVistos.clear(), ultimoGrupo.clear();
      ASSERT_FALSE(p.Sections.empty());
      EXPECT_EQ(p.Sections.front().Number, 1);
      // The page header is as high as what it prints (the currency line
      // its last), with a small gap.
      int fundo = 0;
      for (const TPrintObject& o : p.Sections.front().Objects)
        if (o.Visible && !o.Text.empty()) fundo = std::max(fundo, int(o.Top + o.Height));
      EXPECT_GE(p.Sections.front().Height, fundo);
      EXPECT_LE(p.Sections.front().Height, fundo + 8);
      EXPECT_EQ(TextoDe(Visiveis(p.Sections.front()), "EtqValores"), "Valores expressos em Reais (R$)");
      const std::vector<int> s = Secoes(p);
      ASSERT_GE(s.size(), 3u) << "page " << p.Index;
      EXPECT_EQ(s[0], 12) << "page " << p.Index;
      EXPECT_EQ(s[1], 13) << "page " << p.Index;
      if (quebra[0] == '0') continue;
      // One classification group per page, each group on pages of its own.
      std::set<std::string> grupos;
      for (const TPrintSection& sec : p.Sections)
        if (sec.Number == 11) {
          const std::string c = ClassifDaLinha(Visiveis(sec));
          grupos.insert(c.substr(0, c.find('.')));
        }
      EXPECT_EQ(grupos.size(), 1u) << "page " << p.Index;
      // A group's pages follow one another.
      if (!grupos.empty() && *grupos.begin() != ultimoGrupo) {
        EXPECT_EQ(gruposVistos.count(*grupos.begin()), 0u) << *grupos.begin();
        gruposVistos.insert(ultimoGrupo = *grupos.begin());
      }
    }
    if (quebra[0] == '1') {
      EXPECT_GE(gruposVistos.size(), 2u);
    }
    SemFalhas(r.Log);
  }
}

// Every switch off: the description column alone, 250 wide, no month
// caption, no notice; the lines still print their descriptions.
TEST_F(OrcamentoPeriodos, SemColunasDeValor) {
  const TPrintResult r = PrintModule(
      kModulo, Db,
      Meses("01/01/2024", "31/03/2024",
            {{"pListarOrcado", "0"}, {"pListarRealizado", "0"}, {"pListarSaldo", "0"}, {"pListarPercentSaldo", "0"}}));
  ASSERT_FALSE(r.Log.Pages.empty());
  EXPECT_TRUE(r.Log.Messages.empty());
  for (const TPrintSection& s : r.Log.Pages[0].Sections) {
    const auto v = Visiveis(s);
    if (s.Number == 12) {
      for (const auto& [nome, o] : v) EXPECT_TRUE(o->Kind != "label" || o->Text.empty()) << nome << " " << o->Text;
    }
    if (s.Number == 13) {
      EXPECT_EQ(v.at("ColClassifDescricao")->Width + 2, 250);
      for (const auto& [nome, o] : v) EXPECT_TRUE(o->Kind != "label" || nome == "ColClassifDescricao") << nome;
    }
  }
  const auto itens = Itens(r.Log);
  ASSERT_GT(itens.size(), 10u);
  for (const auto& v : itens) {
    EXPECT_NE(TextoDe(v, "DataColClassifDescricao"), "");
    for (const auto& [nome, o] : v) {
      EXPECT_TRUE(o->Kind != "label" || nome == "DataColClassifDescricao" || nome.rfind("DataCol", 0) != 0) << nome;
    }
  }
  SemFalhas(r.Log);
}

// "pTipoRelatorio" picks the provider: management accounts are those under
// cost-centre control, so the two prints list different lines; a company
// that does not exist prints nothing and says nothing.
TEST_F(OrcamentoPeriodos, TipoDoRelatorioEEmpresaInexistente) {
  std::vector<std::string> ctb, ger;
  // The print logs outlive the pointers the item lists hold into them.
  const TPrintResult contabil = PrintModule(kModulo, Db, Meses("01/01/2024", "31/01/2024"));
  const TPrintResult gerencial = PrintModule(kModulo, Db, Meses("01/01/2024", "31/01/2024", {{"pTipoRelatorio", "0"}}));
  for (const auto& v : Itens(contabil.Log)) ctb.push_back(ClassifDaLinha(v));
  for (const auto& v : Itens(gerencial.Log)) ger.push_back(ClassifDaLinha(v));
  EXPECT_FALSE(ctb.empty());
  EXPECT_FALSE(ger.empty());
  EXPECT_NE(ctb, ger);
  const TPrintResult r = PrintModule(kModulo, Db, Meses("01/01/2024", "31/01/2024", {{"pCodigoEmpresa", "99"}}));
  EXPECT_TRUE(r.Log.Pages.empty());
  EXPECT_TRUE(r.Log.Messages.empty());
}

// A form that prints twice, four months then two: the second print shows
// only its own columns (the first table's objects stay in the report, unseen).
TEST_F(OrcamentoPeriodos, FormularioImprimeDuasVezes) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Db;
  opt.DataEmissao = "13/12/2026";
  TFormSession form(opt);
  for (const auto& [nome, valor] : Meses("01/01/2024", "30/04/2024")) form.Digitar(nome, valor);
  const TPrintResult primeira = form.Imprimir();
  form.Digitar("pDataFinalOrcado", "29/02/2024");
  form.Digitar("pDataFinalRealizado", "29/02/2024");
  const TPrintResult segunda = form.Imprimir();
  auto colunas = [](const TPrintResult& r) {
    std::set<std::string> out;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 12 || s.Number == 13 || s.Number == 11)
          for (const auto& [nome, o] : Visiveis(s))
            if (o->Kind == "label" && !o->Text.empty() && nome.find("ColC") != std::string::npos &&
                nome.find("_") != std::string::npos)
              out.insert(nome.substr(nome.find("ColC") + 4, 1));
    return out;
  };
  EXPECT_EQ(colunas(primeira), (std::set<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(colunas(segunda), (std::set<std::string>{"1", "2"}));
  // The months' captions of the second print: January and February only.
  std::set<std::string> meses;
  for (const TPrintSection& s : segunda.Log.Pages.at(0).Sections)
    if (s.Number == 12)
      for (const auto& [nome, o] : Visiveis(s))
        if (o->Kind == "label" && !o->Text.empty()) meses.insert(o->Text);
  EXPECT_EQ(meses, (std::set<std::string>{"01/2024", "02/2024"}));
  SemFalhas(segunda.Log);
}

}  // namespace

namespace {

// An actual period cut inside its month (budget April 2024, actual 10/04 to
// 15/04): every line's actual is the movement of those days only, by plain
// SQL, accounting and management accounts; the budget stays the month's.
TEST_F(OrcamentoPeriodos, RealizadoRespeitaOsDias) {
  auto conn = OpenConnection(Db);
  const TDateTime mes = EncodeDate(2024, 4, 1), fimMes = EncodeDate(2024, 4, 30);
  const TDateTime de = EncodeDate(2024, 4, 10), ate = EncodeDate(2024, 4, 15);
  for (const char* tipo : {"1", "0"}) {
    const bool gerencial = tipo == std::string("0");
    SCOPED_TRACE(gerencial ? "management" : "accounting");
    const TPrintResult r = PrintModule(kModulo, Db,
                                       MesclarParams(Meses("01/04/2024", "30/04/2024"),
                                                     {{"pTipoRelatorio", tipo},
                                                      {"pDataInicialRealizado", "10/04/2024"},
                                                      {"pDataFinalRealizado", "15/04/2024"}}));
    int conferidas = 0, cortadas = 0;
    for (const auto& v : LinhasUnidas(r.Log)) {
      const std::string classif = ClassifDaLinha(v);
      const TOrcadoRealizado dias = OrcadoRealizadoSql(*conn, 1, gerencial, 1, classif, mes, fimMes, de, ate);
      const TOrcadoRealizado todo = OrcadoRealizadoSql(*conn, 1, gerencial, 1, classif, mes, fimMes, mes, fimMes);
      EXPECT_NEAR(Valor(TextoDe(v, "DataColC1_1")), dias.Orcado, 0.005) << classif;
      EXPECT_NEAR(Valor(TextoDe(v, "DataColC1_2")), dias.Realizado, 0.005) << classif;
      if (std::fabs(todo.Realizado - dias.Realizado) > 0.005) ++cortadas;
      ++conferidas;
    }
    EXPECT_GT(conferidas, 10);
    EXPECT_GT(cortadas, 5);
  }
}

// Amounts converted by "pCodigoMoeda" say their currency under the periods,
// named as the currency table has it; without conversion, in reais.
TEST_F(OrcamentoPeriodos, MoedaNoCabecalho) {
  auto conn = OpenConnection(Db);
  auto moeda = conn->Query("select M.CODIGOMOEDA, M.NOMEMOEDA, M.SIGLAMOEDA from MOEDA M where M.CODIGOMOEDA > 1 and "
                           "exists (select 1 from COTACAO C where C.CODIGOMOEDA = M.CODIGOMOEDA) order by M.CODIGOMOEDA",
                           Variant());
  ASSERT_FALSE(moeda->IsEmpty());
  const TPrintResult r =
      PrintModule(kModulo, Db, Meses("01/01/2024", "31/03/2024", {{"pCodigoMoeda", moeda->Fields(0)->AsString()}}));
  ASSERT_FALSE(r.Log.Pages.empty());
  for (const TPrintPage& p : r.Log.Pages)
    EXPECT_EQ(TextoDe(Visiveis(p.Sections.front()), "EtqValores"),
              "Valores expressos em " + Trim(moeda->Fields(1)->AsString()) + " (" + Trim(moeda->Fields(2)->AsString()) +
                  ")")
        << p.Index;
  SemFalhas(r.Log);
}

}  // namespace
