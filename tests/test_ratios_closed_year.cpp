// The financial ratios of the demo ledger against plain SQL over its
// entries, in an open year (2024) and in a closed one (2023, whose year-end
// closing entries of origin "EN" bring every result account back to zero
// on 31/12): the movement kinds (movement, debit, credit) leave the closing
// entries out, so that margins and turnover show what the year earned; the
// balance kinds (previous, current, average) keep them, so that the balance
// sheet's accounts are those after closing. Each account's amount is in its
// own nature, so the deductions from revenue reduce it. Pages: each company
// under its own header, book and folio once a page.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

class IndicesDemo : public TSuiteComDemo<IndicesDemo, 4, 4000, ::testing::Test> {};

int64_t Centavos(double v) { return std::llround(v * 100.0); }

// The sums, in cents, of one ratio line's account (the account and its
// subtree) for one period: the balance before it and up to its end (every
// entry), and the period's debits and credits without the closing entries.
struct TSomas {
  int64_t Anterior = 0, Atual = 0, Debito = 0, Credito = 0;
  int Natureza = 1;  // the account's own (its first-level group's when it has none)
};

class Razao {
public:
  explicit Razao(const std::string& db) : Conn(OpenConnection(db)) {}

  TSomas Somas(int empresa, int64_t conta, const std::string& de, const std::string& ate) {
    auto plano = Conn->Query("select CLASSIFCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = :e and CONTACTB = :c",
                             VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(conta))}));
    TSomas s;
    if (plano->IsEmpty()) return s;
    plano->First();
    const std::string classif = Trim(plano->Fields(0)->AsString());
    auto lado = [&](const char* coluna) {
      auto ds = Conn->Query(
          "select coalesce(sum(case when L.DATALCTOCTB < :i then L.VALORLCTOCTB end), 0), "
          "coalesce(sum(L.VALORLCTOCTB), 0), "
          "coalesce(sum(case when L.DATALCTOCTB >= :i and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN' "
          "then L.VALORLCTOCTB end), 0) "
          "from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L." +
              std::string(coluna) +
              " where L.CODIGOEMPRESA = :e and (P.CLASSIFCONTA = :c or P.CLASSIFCONTA like :p) and L.DATALCTOCTB <= :f",
          VarArrayOf({Variant::Date(StrToDate(de)), Variant(static_cast<long long>(empresa)), Variant(classif),
                      Variant(classif + ".%"), Variant::Date(StrToDate(ate))}));
      ds->First();
      return std::vector<int64_t>{Centavos(ds->Fields(0)->AsFloat()), Centavos(ds->Fields(1)->AsFloat()),
                                  Centavos(ds->Fields(2)->AsFloat())};
    };
    const std::vector<int64_t> d = lado("CONTACTBDEB"), c = lado("CONTACTBCRED");
    // Every amount in its account's own nature: a deduction from revenue is
    // positive when debited, and the definition subtracts it.
    const int propria = plano->Fields(1)->IsNull() ? 0 : plano->Fields(1)->AsInteger();
    s.Natureza = propria != 0 ? (propria < 0 ? -1 : 1) : Natureza(empresa, classif);
    s.Anterior = (d[0] - c[0]) * s.Natureza;
    s.Atual = (d[1] - c[1]) * s.Natureza;
    s.Debito = d[2];
    s.Credito = c[2];
    return s;
  }

  // Opening balances outside the entries would escape the sums above.
  int Implantados(int empresa) {
    auto ds = Conn->Query("select count(*) from SALDOIMPLANTADO where CODIGOEMPRESA = :e",
                          Variant(static_cast<long long>(empresa)));
    ds->First();
    return ds->Fields(0)->AsInteger();
  }

  std::unique_ptr<TnConnection> Conn;

private:
  int Natureza(int empresa, const std::string& classif) {
    const std::string campo = "NATURGRUPO" + classif.substr(0, 1);
    auto ds = Conn->Query("select " + campo + " from CFGPLANOESPEC where CODIGOEMPRESA = :e",
                          Variant(static_cast<long long>(empresa)));
    ds->First();
    return ds->Fields(0)->AsInteger() < 0 ? -1 : 1;
  }
};

struct TLinhaIndice {
  int TipoIndice;
  int64_t Conta;
  int TipoSaldo;
  int Operacao;
};
struct TIndice {
  std::string Descr;
  int TipoResultado, Decimais;
  std::vector<TLinhaIndice> Linhas;
};

// The company's ratios in use, their lines numerator first.
std::vector<TIndice> Indices(TnConnection& conn, int empresa) {
  std::vector<TIndice> out;
  std::map<int, std::size_t> porCodigo;
  const Variant e(static_cast<long long>(empresa));
  auto ind = conn.Query("select CODIGOINDICE, DESCRINDICE, TIPORESULTADO, NUMERODECIMAL from PLESPINDICE "
                        "where CODIGOEMPRESA = :e and ORIGEMDADO <> 0 order by CODIGOINDICE",
                        e);
  for (ind->First(); !ind->Eof(); ind->Next()) {
    porCodigo[ind->Fields(0)->AsInteger()] = out.size();
    out.push_back({ind->Fields(1)->AsString(), ind->Fields(2)->AsInteger(), ind->Fields(3)->AsInteger(), {}});
  }
  auto seq = conn.Query("select CODIGOINDICE, TIPOINDICE, CONTACTB, TIPOSALDO, OPERACAO from PLESPINDICESEQ "
                        "where CODIGOEMPRESA = :e order by CODIGOINDICE, TIPOINDICE desc, SEQ",
                        e);
  for (seq->First(); !seq->Eof(); seq->Next()) {
    auto it = porCodigo.find(seq->Fields(0)->AsInteger());
    if (it == porCodigo.end()) continue;
    out[it->second].Linhas.push_back({seq->Fields(1)->AsInteger(), seq->Fields(2)->AsLargeInt(),
                                      seq->Fields(3)->AsInteger(), seq->Fields(4)->AsInteger()});
  }
  return out;
}

// A line's amount in cents: 1 previous balance, 2 movement, 3 debit, 4
// credit, 5 current balance, 6 the average of previous and current, half a
// cent away from zero.
int64_t ValorLinha(const TSomas& s, int tipoSaldo) {
  switch (tipoSaldo) {
    case 1: return s.Anterior;
    case 2: return (s.Debito - s.Credito) * s.Natureza;
    case 3: return s.Debito;
    case 4: return s.Credito;
    case 5: return s.Atual;
    default: {
      const int64_t soma = s.Anterior + s.Atual;
      return soma >= 0 ? (soma + 1) / 2 : -((-soma + 1) / 2);
    }
  }
}

struct TValores {
  double Numerador = 0, Denominador = 0, Resultado = 0;
};

TValores Calcular(Razao& razao, int empresa, const TIndice& ind, const std::string& de, const std::string& ate) {
  TValores v;
  for (const TLinhaIndice& l : ind.Linhas) {
    const double valor = double(ValorLinha(razao.Somas(empresa, l.Conta, de, ate), l.TipoSaldo)) / 100.0;
    double& alvo = l.TipoIndice == 2 ? v.Numerador : v.Denominador;
    alvo += l.Operacao == 1 ? valor : -valor;
  }
  v.Resultado = v.Denominador != 0 ? v.Numerador / v.Denominador : 0;
  return v;
}

std::string Formatar(double v, int decimais) {
  return FormatFloat(decimais > 0 ? "#,##0." + std::string(std::size_t(decimais), '0') : "#,##0", v);
}

// Model 1 of a company and year: for every ratio in use, numerator,
// denominator and result as printed, against the plain sums.
TEST_F(IndicesDemo, ModelOneFollowsTheEntriesInAnOpenAndAClosedYear) {
  Razao razao(Db);
  for (int empresa : {1, 2}) {
    ASSERT_EQ(razao.Implantados(empresa), 0) << "the plain sums read the entries only";
    const std::vector<TIndice> indices = Indices(*razao.Conn, empresa);
    ASSERT_GE(indices.size(), 4u);
    for (const char* ano : {"2023", "2024"}) {
      SCOPED_TRACE(std::to_string(empresa) + " " + ano);
      const std::string de = std::string("01/01/") + ano, ate = std::string("31/12/") + ano;
      TPrintResult r = PrintModule("nRptRatios", Db,
                                   {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", de}, {"pDataFinal", ate}});
      std::map<std::string, std::vector<std::string>> impressos;
      for (const PrintedSection& s : PrintedSections(r.Log))
        if (s.Number == 11) impressos[s["P1a"]] = {s["P2a"], s["P3a"], s["P4a"]};
      ASSERT_EQ(impressos.size(), indices.size());
      for (const TIndice& ind : indices) {
        SCOPED_TRACE(ind.Descr);
        ASSERT_TRUE(impressos.count(ind.Descr));
        const TValores v = Calcular(razao, empresa, ind, de, ate);
        const std::vector<std::string>& p = impressos[ind.Descr];
        EXPECT_EQ(p[0], Formatar(v.Numerador, ind.Decimais));
        EXPECT_EQ(p[1], Formatar(v.Denominador, ind.Decimais));
        if (ind.TipoResultado == 1) {
          EXPECT_EQ(p[2].substr(0, 3), " = ");
          EXPECT_EQ(p[2].substr(p[2].rfind(' ') + 1), Formatar(v.Resultado, ind.Decimais));
        } else {
          EXPECT_EQ(p[2], " x 100 = " + Formatar(v.Resultado * 100, ind.Decimais) + "%");
        }
        // Margins and turnover show what the year earned, closed or not.
        if (ind.Descr == "Margem Bruta" || ind.Descr == "Giro do Ativo") {
          EXPECT_NE(v.Numerador, 0.0);
          EXPECT_NE(v.Resultado, 0.0);
        }
      }
    }
  }
}

// Model 2 of 2024: the year and the two before it side by side, each from
// its own provider, the closed 2023 included.
TEST_F(IndicesDemo, ModelTwoShowsTheThreeYearsFromTheirEntries) {
  Razao razao(Db);
  const char* const anos[] = {"2024", "2023", "2022"};
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    const std::vector<TIndice> indices = Indices(*razao.Conn, empresa);
    TPrintResult r = PrintModule("nRptRatios", Db,
                                 {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"},
                                  {"pDataFinal", "31/12/2024"}, {"pModeloIndice", "2"}, {"pImprimirComoGrafico", "0"}});
    std::map<std::string, std::vector<std::string>> impressos;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 12)
        impressos[s["P1b"]] = {s["P2b"] + s["PP1b"], s["P3b"] + s["PP2b"], s["P4b"] + s["PP3b"]};
    ASSERT_EQ(impressos.size(), indices.size());
    for (const TIndice& ind : indices) {
      SCOPED_TRACE(ind.Descr);
      std::vector<std::string> esperados;
      for (const char* ano : anos) {
        const TValores v = Calcular(razao, empresa, ind, std::string("01/01/") + ano, std::string("31/12/") + ano);
        esperados.push_back(ind.TipoResultado == 1 ? Formatar(v.Resultado, ind.Decimais)
                                                   : Formatar(v.Resultado * 100, ind.Decimais) + "%");
      }
      EXPECT_EQ(impressos[ind.Descr], esperados);
    }
  }
}

// The gross margin agrees with the income statement: gross profit (gross
// revenue less its deductions and the cost of sales) over the gross revenue,
// in plain SQL on the entries' credit side less their debit side, closing
// entries out.
TEST_F(IndicesDemo, GrossMarginIsTheIncomeStatementsGrossProfitOverGrossRevenue) {
  Razao razao(Db);
  for (int empresa : {1, 2, 3}) {
    for (const char* ano : {"2023", "2024"}) {
      SCOPED_TRACE(std::to_string(empresa) + " " + ano);
      auto credor = [&](const std::string& raiz) {
        auto ds = razao.Conn->Query(
            "select coalesce(sum(case when P.CONTACTB = L.CONTACTBCRED then L.VALORLCTOCTB else 0 end), 0) - "
            "coalesce(sum(case when P.CONTACTB = L.CONTACTBDEB then L.VALORLCTOCTB else 0 end), 0) from LCTOCTB L "
            "join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) "
            "where L.CODIGOEMPRESA = :e and L.DATALCTOCTB between :i and :f and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN' "
            "and P.CLASSIFCONTA like :r",
            VarArrayOf({Variant(static_cast<long long>(empresa)), Variant::Date(StrToDate(std::string("01/01/") + ano)),
                        Variant::Date(StrToDate(std::string("31/12/") + ano)), Variant(raiz + ".%")}));
        ds->First();
        return Centavos(ds->Fields(0)->AsFloat());
      };
      const int64_t bruta = credor("3.1"), lucroBruto = bruta + credor("3.2") + credor("4.1");
      ASSERT_GT(bruta, 0);
      EXPECT_LE(credor("3.2"), 0) << "the deductions are debited";
      TPrintResult r = PrintModule("nRptRatios", Db,
                                   {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", std::string("01/01/") + ano},
                                    {"pDataFinal", std::string("31/12/") + ano}, {"pCodigoIndice", "4"}});
      std::vector<std::string> margem;
      for (const PrintedSection& s : PrintedSections(r.Log))
        if (s.Number == 11) margem = {s["P1a"], s["P2a"], s["P3a"], s["P4a"]};
      ASSERT_EQ(margem.size(), 4u);
      EXPECT_EQ(margem[0], "Margem Bruta");
      EXPECT_EQ(margem[1], Formatar(double(lucroBruto) / 100.0, 2));
      EXPECT_EQ(margem[2], Formatar(double(bruta) / 100.0, 2));
      EXPECT_EQ(margem[3], " x 100 = " + Formatar(double(lucroBruto) / double(bruta) * 100, 2) + "%");
    }
  }
}

// Every company's ratios print under its own company's header: a page
// holds one company, and each company's lines are all its ratios in use.
TEST_F(IndicesDemo, EachCompanysRatiosPrintUnderItsOwnHeader) {
  Razao razao(Db);
  std::map<std::string, std::size_t> esperados;
  auto nomes = razao.Conn->Query("select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA order by 1", Variant());
  for (nomes->First(); !nomes->Eof(); nomes->Next())
    esperados[nomes->Fields(1)->AsString()] = Indices(*razao.Conn, nomes->Fields(0)->AsInteger()).size();
  for (const char* modelo : {"1", "2"}) {
    SCOPED_TRACE(modelo);
    TPrintResult r = PrintModule("nRptRatios", Db,
                                 {{"pModeloIndice", modelo}, {"pImprimirComoGrafico", "0"}, {"pDataInicial", "01/01/2024"},
                                  {"pDataFinal", "31/12/2024"}});
    std::map<std::string, std::size_t> linhas;
    std::map<int, std::string> cabecalho;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      if (s.Number == 1) cabecalho[s.Page] = s["EtqEmpresa"];
      if (s.Number == 11 || s.Number == 12) {
        ASSERT_TRUE(cabecalho.count(s.Page));
        ++linhas[cabecalho[s.Page]];
      }
    }
    EXPECT_EQ(linhas, esperados);
  }
}

// With the book's numbering, book and folio print once a page (under the header).
TEST_F(IndicesDemo, BookAndFolioPrintOnceAPage) {
  TPrintResult r = PrintModule("nRptRatios", Db,
                               {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pInclLivroFol", "1"}});
  ASSERT_FALSE(r.Log.Pages.empty());
  for (const TPrintPage& p : r.Log.Pages) EXPECT_EQ(VisibleTextsHolding(p, "Folha: "), 1) << "page " << p.Index;
}

// With the chart, each ratio's line prints on the page of its chart.
TEST_F(IndicesDemo, EachRatioLineKeepsToThePageOfItsChart) {
  for (const char* empresa : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = PrintModule("nRptRatios", Db,
                                 {{"pCodigoEmpresa", empresa}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                  {"pModeloIndice", "2"}, {"pImprimirComoGrafico", "1"}});
    int linhas = 0, graficos = 0, paginaLinha = -1;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      if (s.Number == 12) {
        ++linhas;
        paginaLinha = s.Page;
      }
      if (s.Number == 13) {
        ++graficos;
        EXPECT_EQ(s.Page, paginaLinha) << "chart " << graficos;
      }
    }
    EXPECT_GT(linhas, 4);
    EXPECT_EQ(graficos, linhas);
  }
}

// Asking for the closing entries by name keeps them in the movement: the
// closed year's gross margin then takes only the closing, which leaves the
// revenue accounts' movement at minus their year.
TEST_F(IndicesDemo, AnOriginFilterNamingTheClosingKeepsItInTheMovement) {
  Razao razao(Db);
  TPrintResult r = PrintModule("nRptRatios", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"},
                                {"pFiltroOrigemLcto", "EN"}, {"pCodigoIndice", "6"}});
  std::vector<std::string> giro;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 11) giro = {s["P1a"], s["P2a"]};
  ASSERT_EQ(giro.size(), 2u);
  EXPECT_EQ(giro[0], "Giro do Ativo");
  // Revenue (3.1) movement under the filter: the closing entries alone, which
  // debit the revenue accounts with the year's credits.
  auto ds = razao.Conn->Query(
      "select coalesce(sum(case when P.CONTACTB = L.CONTACTBDEB then L.VALORLCTOCTB else 0 end), 0) - "
      "coalesce(sum(case when P.CONTACTB = L.CONTACTBCRED then L.VALORLCTOCTB else 0 end), 0) "
      "from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) "
      "where L.CODIGOEMPRESA = 1 and L.CODIGOORIGLCTOCTB = 'EN' and L.DATALCTOCTB between :i and :f "
      "and (P.CLASSIFCONTA = '3.1' or P.CLASSIFCONTA like '3.1.%')",
      VarArrayOf({Variant::Date(StrToDate("01/01/2023")), Variant::Date(StrToDate("31/12/2023"))}));
  ds->First();
  const double fechamento = -double(Centavos(ds->Fields(0)->AsFloat())) / 100.0;  // credit nature
  EXPECT_LT(fechamento, 0.0);
  EXPECT_EQ(giro[1], Formatar(fechamento, 2));
}

}  // namespace
