// IFRS balance sheet (nRptBalanceSheetIfrs): the three amount columns of
// every line and group total on a hand-checked ledger, totals that add up,
// the adoption check, the dates the parameter form proposes, per-branch
// printing, the closing blocks, and a run on the demo database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "reports/common/balance_sheets/ifrs.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kModulo = "nRptBalanceSheetIfrs";

// Company 1 adopted IFRS on 01/07/2023 (IFRS balances up to 01/01/2023) and
// has two branches; company 2 (two branches too) has no IFRS configuration.
//
// Entries (branch, date, debit, credit, amount, origin):
//   1  1  10/06/2022  Caixa         Capital       10000  LM
//   2  1  01/08/2022  Imobilizado   Caixa          6000  LM
//   3  1  31/12/2022  Imobilizado   Ajustes        1500  AI   (transition adjustment)
//   4  2  10/03/2023  Bancos        Fornecedores   3000  FI
//   5  1  15/05/2023  Ajustes       Depreciação     400  AI
//   6  1  01/09/2023  Caixa         Receitas        800  LM   (result group: inside equity, not closed)
//
// Columns for 31/12/2023 against 31/12/2022:
//                 all origins   AI to 31/12/2022   AI to 01/01/2023 + others to 31/12/2023
//   Caixa             4800              0               4800
//   Bancos            3000              0               3000
//   Imobilizado       7500           1500               7500
//   Depreciação       -400              0                  0
//   ATIVO            14900           1500              15300
//   Fornecedores      3000              0               3000
//   Capital          10000              0              10000
//   Ajustes           1100           1500               1500
//   Result not closed  800              0                800
//   PASSIVO          14900           1500              15300
const char* const kLedger = R"SQL(
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  values (1, 2, '11222333000262', 2, 'RJ', 'Filial'), (2, 2, '12345678909', 1, 'PE', 'Filial');
insert into CFGIFRSCTB (CODIGOEMPRESA, ADOTAIFRS, DATAADOCAOIFRS) values (1, 1, '2023-07-01');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3)
  values (1, 1, 2, 3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1, 1),
  (1, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1, 1, 1),
  (1, 1101, '1.1.01', 'Caixa', 2, 1, 1, 1),
  (1, 1102, '1.1.02', 'Bancos', 2, 1, 1, 1),
  (1, 1200, '1.2', 'ATIVO NÃO CIRCULANTE', 1, 1, 1, 1),
  (1, 1201, '1.2.01', 'Imobilizado', 2, 1, 1, 1),
  (1, 1202, '1.2.02', '(-) Depreciação Acumulada', 2, -1, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1, 1),
  (1, 2100, '2.1', 'PASSIVO CIRCULANTE', 1, -1, 1, 1),
  (1, 2101, '2.1.01', 'Fornecedores', 2, -1, 1, 1),
  (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (1, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1),
  (1, 2302, '2.3.02', 'Ajustes de Avaliação Patrimonial', 2, -1, 1, 1),
  (1, 3000, '3', 'RESULTADO', 1, -1, 0, 1),
  (1, 3101, '3.1', 'Receitas', 2, -1, 0, 1);
insert into ORIGEMLCTOCTB (CODIGOORIGLCTOCTB, DESCRORIGLCTOCTB) values
  ('LM', 'Lançamento manual'), ('FI', 'Financeiro'), ('AI', 'Ajuste para IFRS');
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB, CODIGOUSUARIO, CODIGOLOTECTB) values
  (1, 1, 1, '2022-06-10', 1101, 2301, 10000, 'LM', 1, 1),
  (1, 2, 1, '2022-08-01', 1201, 1101, 6000, 'LM', 1, 1),
  (1, 3, 1, '2022-12-31', 1201, 2302, 1500, 'AI', 1, 1),
  (1, 4, 2, '2023-03-10', 1102, 2101, 3000, 'FI', 1, 2),
  (1, 5, 1, '2023-05-15', 2302, 1202, 400, 'AI', 1, 2),
  (1, 6, 1, '2023-09-01', 1101, 3101, 800, 'LM', 1, 2);
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO) values
  (7, 'Maria Contadora', '12345678909', '123456', 'SP');
)SQL";

// One printed amount line (section 8) or group title (section 11).
struct TLinha {
  int Pagina = 0;
  int Secao = 0;
  std::string Descricao, Saldo, Anterior, IFRS;
  bool Negrito = false;
};

std::vector<TLinha> Linhas(const TPrintLog& log) {
  std::vector<TLinha> r;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      TLinha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      if (s.Number == 8) {
        l.Descricao = Text(s, "etqDescricao");
        l.Saldo = Text(s, "etqSaldo") + Text(s, "etqParEsq");
        l.Anterior = Text(s, "etqSaldoAnt") + Text(s, "etqParDir");
        l.IFRS = Text(s, "etqSaldoIFRS") + Text(s, "etqParIFRS");
        for (const TPrintObject& o : s.Objects)
          if (o.Name == "etqDescricao") l.Negrito = o.Font.Bold;
        r.push_back(l);
      } else if (s.Number == 11) {
        l.Descricao = Text(s, "EtqGrupo");
        r.push_back(l);
      }
    }
  return r;
}

// "(1.234,56)" -> -123456 cents.
long long Centavos(std::string t) {
  bool negativo = false;
  std::string d;
  for (char c : t) {
    if (c == '(') negativo = true;
    else if (c >= '0' && c <= '9') d += c;
  }
  long long v = d.empty() ? 0 : std::atoll(d.c_str());
  return negativo ? -v : v;
}

std::string Recuo(const std::string& s) { return s.substr(0, s.find_first_not_of(' ')); }

bool EhTotal(const TLinha& l) {
  return l.Secao == 8 &&
         (l.Descricao.find("TOTAL DO") != std::string::npos || l.Descricao.find("T O T A L") != std::string::npos);
}

// A heading as one line (the layout wraps it under its column).
std::string Titulo(const TPrintSection& s, const std::string& nome) {
  return StringReplaceAll(Text(s, nome), "\n", " ");
}

// Each group total against the sum of the group's top lines (the least
// indented lines under its title), column by column. Returns the number of
// groups checked.
int ConferirTotais(const std::vector<TLinha>& linhas) {
  int grupos = 0;
  std::vector<TLinha> grupo;
  for (const TLinha& l : linhas) {
    if (l.Secao == 11) {
      grupo.clear();
      continue;
    }
    if (!EhTotal(l)) {
      grupo.push_back(l);
      continue;
    }
    std::size_t menor = std::string::npos;
    for (const TLinha& g : grupo) menor = std::min(menor, Recuo(g.Descricao).size());
    long long s[3] = {0, 0, 0};
    for (const TLinha& g : grupo)
      if (Recuo(g.Descricao).size() == menor) {
        s[0] += Centavos(g.Saldo);
        s[1] += Centavos(g.Anterior);
        s[2] += Centavos(g.IFRS);
      }
    EXPECT_EQ(s[0], Centavos(l.Saldo)) << l.Descricao;
    EXPECT_EQ(s[1], Centavos(l.Anterior)) << l.Descricao;
    EXPECT_EQ(s[2], Centavos(l.IFRS)) << l.Descricao;
    ++grupos;
    grupo.clear();
  }
  return grupos;
}

const TPrintSection* PrimeiraSecao(const TPrintLog& log, int numero) {
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == numero) return &s;
  return nullptr;
}

int ContarSecoes(const TPrintLog& log, int numero) {
  int n = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) n += s.Number == numero;
  return n;
}

const std::string kSemAdocao2 =
    "Empresa: 0002 Beta Comércio S.A. -  Não possui a configuração da Adoção!  Para configurar acesse o menu "
    "\"Contabilidade > Configurações > Opção pelo IFRS\"";

class BalanceSheetIfrs : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kDuasEmpresas, kLedger}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static TPrintResult Print(TParams extra = {}) {
    TParams p = {{"pDataFinal", "31/12/2023"}, {"pDataBalancoAnt", "31/12/2022"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return Db->Print(kModulo, p);
  }
  static FixtureDb* Db;
};
FixtureDb* BalanceSheetIfrs::Db = nullptr;

}  // namespace

// ---- dates that follow from the adoption ----------------------------------

TEST(BalanceSheetIfrsDates, AdoptionDatesGiveTheIfrsBalanceDateAndTheProposedPeriod) {
  struct TCaso {
    const char* Adocao;
    const char* Ifrs;
    const char* Final;
    const char* Anterior;
  };
  const TCaso casos[] = {
      {"15/06/2010", "01/01/2010", "31/12/2010", "31/12/2009"},
      {"01/01/2010", "01/01/2009", "31/12/2010", "31/12/2009"},
      {"31/12/2010", "01/01/2010", "31/12/2010", "31/12/2009"},
      {"01/03/2024", "01/01/2024", "31/12/2024", "31/12/2023"},
  };
  for (const TCaso& c : casos) {
    const TDateTime adocao = StrToDate(c.Adocao);
    EXPECT_EQ(DateToStr(balanco::DataSaldoIFRS(adocao)), c.Ifrs) << c.Adocao;
    TDateTime f = 0, a = 0;
    ASSERT_TRUE(balanco::DatasPropostasIFRS(adocao, f, a)) << c.Adocao;
    EXPECT_EQ(DateToStr(f), c.Final) << c.Adocao;
    EXPECT_EQ(DateToStr(a), c.Anterior) << c.Adocao;
  }
  // Without an adoption date nothing is proposed.
  TDateTime f = 7, a = 8;
  EXPECT_FALSE(balanco::DatasPropostasIFRS(0, f, a));
  EXPECT_EQ(f, 7);
  EXPECT_EQ(a, 8);
}

// ---- the three columns ------------------------------------------------------

TEST_F(BalanceSheetIfrs, PrintsTheThreeColumnsOfEveryLineAndGroup) {
  TPrintResult r = Print();
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.111.0]");
  const std::vector<TLinha> linhas = Linhas(r.Log);
  struct TEsperado {
    int Pagina, Secao;
    const char* Descricao;
    const char* Saldo;
    const char* Anterior;
    const char* IFRS;
  };
  const TEsperado esperado[] = {
      {1, 11, "A T I V O", "", "", ""},
      // The previous column is the balance sheet of 31/12/2022 without the
      // IFRS adjustments: capital 10.000 in cash, 6.000 of it spent on assets.
      {1, 8, "   ATIVO CIRCULANTE", "7.800,00", "4.000,00", "7.800,00"},
      {1, 8, "      Caixa", "4.800,00", "4.000,00", "4.800,00"},
      {1, 8, "      Bancos", "3.000,00", "0,00", "3.000,00"},
      {1, 8, "   ATIVO NÃO CIRCULANTE", "7.100,00", "6.000,00", "7.500,00"},
      {1, 8, "      Imobilizado", "7.500,00", "6.000,00", "7.500,00"},
      {1, 8, "      (-) Depreciação Acumulada", "(400,00)", "0,00", "0,00"},
      {1, 8, "   TOTAL DO ATIVO", "14.900,00", "10.000,00", "15.300,00"},
      {2, 11, "P A S S I V O", "", "", ""},
      {2, 8, "   PASSIVO CIRCULANTE", "3.000,00", "0,00", "3.000,00"},
      {2, 8, "      Fornecedores", "3.000,00", "0,00", "3.000,00"},
      // The revenue of 800,00 of 2023, not yet closed, inside equity.
      {2, 8, "   PATRIMÔNIO LÍQUIDO", "11.900,00", "10.000,00", "12.300,00"},
      {2, 8, "      Capital Social", "10.000,00", "10.000,00", "10.000,00"},
      {2, 8, "      Ajustes de Avaliação Patrimonial", "1.100,00", "0,00", "1.500,00"},
      {2, 8, "      Resultado do período não encerrado", "800,00", "0,00", "800,00"},
      {2, 8, "   TOTAL DO PASSIVO", "14.900,00", "10.000,00", "15.300,00"},
  };
  ASSERT_EQ(linhas.size(), std::size(esperado));
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const TEsperado& e = esperado[i];
    EXPECT_EQ(linhas[i].Pagina, e.Pagina) << i;
    EXPECT_EQ(linhas[i].Secao, e.Secao) << i;
    EXPECT_EQ(linhas[i].Descricao, e.Descricao) << i;
    EXPECT_EQ(linhas[i].Saldo, e.Saldo) << e.Descricao;
    EXPECT_EQ(linhas[i].Anterior, e.Anterior) << e.Descricao;
    EXPECT_EQ(linhas[i].IFRS, e.IFRS) << e.Descricao;
  }
  EXPECT_EQ(ConferirTotais(linhas), 2);

  // Column headings under each group title.
  const TPrintSection* titulos = PrimeiraSecao(r.Log, 13);
  ASSERT_NE(titulos, nullptr);
  EXPECT_EQ(Titulo(*titulos, "TitSaldo"), "Saldo em 31/12/2023");
  EXPECT_EQ(Titulo(*titulos, "TitSaldoAnt"), "Saldo em 31/12/2022");
  EXPECT_EQ(Titulo(*titulos, "TitSaldoIFRS"), "Saldo IFRS em 01/01/2023");
  EXPECT_EQ(ContarSecoes(r.Log, 13), 2);
  // The company that never adopted IFRS gets the error and nothing printed.
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 0);
  EXPECT_EQ(r.Log.Messages[0].Text, kSemAdocao2);
  EXPECT_EQ(r.Log.Pages.size(), 2u);
}

TEST_F(BalanceSheetIfrs, CompanyWithoutAdoptionGetsOnlyTheMessage) {
  TPrintResult r = Print({{"pCodigoEmpresa", "2"}});
  EXPECT_TRUE(Linhas(r.Log).empty());
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Text, kSemAdocao2);
}

TEST_F(BalanceSheetIfrs, IfrsColumnWithoutTheAdjustmentsProviderCarriesTheOtherOrigins) {
  // "pTipoSaldoIFRS" other than 0: the IFRS column is the other origins alone,
  // on the lines as in the totals.
  const std::vector<TLinha> linhas = Linhas(Print({{"pTipoSaldoIFRS", "1"}}).Log);
  std::map<std::string, std::string> ifrs;
  for (const TLinha& l : linhas) ifrs[Trim(l.Descricao)] = l.IFRS;
  EXPECT_EQ(ifrs["Imobilizado"], "6.000,00");
  EXPECT_EQ(ifrs["Ajustes de Avaliação Patrimonial"], "0,00");
  EXPECT_EQ(ifrs["TOTAL DO ATIVO"], "13.800,00");
  EXPECT_EQ(ifrs["TOTAL DO PASSIVO"], "13.800,00");
  EXPECT_EQ(ConferirTotais(linhas), 2);
}

TEST_F(BalanceSheetIfrs, PreviousDateMustComeBeforeTheFinalDate) {
  for (const char* anterior : {"31/12/2023", "01/01/2024"}) {
    try {
      Print({{"pDataBalancoAnt", anterior}});
      ADD_FAILURE() << anterior;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Valor inválido para \"Data base do balanço anterior\" (pDataBalancoAnt): '" +
                               std::string(anterior) +
                               "'. Não anterior a \"Data base do balanço\" (pDataFinal) '31/12/2023'. A Data Base "
                               "para Balanço Anterior deve ser inferior a Data Base para o Balanço!");
    }
  }
}

// A previous date that is blank or not a date is refused naming the
// parameter, never "Saldo em 30/12/1899" over every adjustment.
TEST_F(BalanceSheetIfrs, PreviousDateThatIsNotADateEndsTheRun) {
  for (const char* anterior : {"", "ontem", "31/02/2022"}) {
    SCOPED_TRACE(anterior);
    try {
      TPrintResult r = Print({{"pDataBalancoAnt", anterior}});
      ADD_FAILURE() << "printed " << r.Log.Pages.size() << " pages";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Valor inválido para \"Data base do balanço anterior\" (pDataBalancoAnt): '" + std::string(anterior) +
                               "'. Informe uma data válida no formato dd/mm/aaaa.");
    }
  }
}

// Entries of an origin the origin table does not list are neither IFRS
// adjustments nor left out: they count in every column but the adjustments.
// 700 in cash against capital, origin 'ZX' (not in ORIGEMLCTOCTB), in 2022.
TEST(BalanceSheetIfrsOrigins, EntriesOfAnUnlistedOriginCountInTheOtherOrigins) {
  FixtureDb db({kDuasEmpresas, kLedger, R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB, CODIGOUSUARIO, CODIGOLOTECTB) values (1, 7, 1, '2022-07-01', 1101, 2301, 700, 'ZX', 1, 1);
)SQL"});
  std::map<std::string, TLinha> porDescr;
  for (const TLinha& l :
       Linhas(db.Print(kModulo, {{"pDataFinal", "31/12/2023"}, {"pDataBalancoAnt", "31/12/2022"}}).Log))
    porDescr[Trim(l.Descricao)] = l;
  // Without it: Caixa 4.800 now, 4.000 at the previous date, 4.800 in IFRS.
  EXPECT_EQ(porDescr["Caixa"].Saldo, "5.500,00");
  EXPECT_EQ(porDescr["Caixa"].Anterior, "4.700,00");
  EXPECT_EQ(porDescr["Caixa"].IFRS, "5.500,00");
  EXPECT_EQ(porDescr["Capital Social"].IFRS, "10.700,00");
}

// A band taller than the page is refused before anything prints, naming the
// parameter and the largest band that fits.
TEST_F(BalanceSheetIfrs, BandTallerThanThePageIsRefusedWithTheLargestThatFits) {
  std::string msg;
  try {
    Print({{"ReportFor", "1"}, {"pTamanhoBanda", "5000"}});
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    msg = e.Message;
  }
  const std::string inicio = "Espaçamento entrelinhas (\"pTamanhoBanda\") 5000 não cabe na página: o maior valor possível é ";
  ASSERT_EQ(msg.rfind(inicio, 0), 0u) << msg;
  const int maior = std::atoi(msg.c_str() + inicio.size());
  EXPECT_GT(maior, 16);
  EXPECT_FALSE(Print({{"ReportFor", "1"}, {"pTamanhoBanda", std::to_string(maior)}}).Log.Pages.empty());
  EXPECT_THROW(Print({{"ReportFor", "1"}, {"pTamanhoBanda", std::to_string(maior + 1)}}), Exception);
}

// The logo stands apart from the company's name and registration.
TEST_F(BalanceSheetIfrs, LogoLeavesTheCompanyNameAndRegistrationClear) {
  TPrintResult r = Print({{"pIncluirLogo", "1"}});
  ASSERT_FALSE(r.Log.Pages.empty());
  const TPrintSection& h = r.Log.Pages[0].Sections.at(0);
  int logoDireita = -1;
  for (const TPrintObject& o : h.Objects)
    if (o.Name == "ImgLogoEmpresa") logoDireita = o.Left + o.Width;
  ASSERT_GT(logoDireita, 0);
  for (const TPrintObject& o : h.Objects)
    if (o.Name == "EtqEmpresa" || o.Name == "EtqInscricao") {
      EXPECT_GT(o.Left, logoDireita) << o.Name;
    }
}

TEST_F(BalanceSheetIfrs, RowFiltersNarrowTheLinesButNotTheTotals) {
  // Level 2 only: the top lines alone, whose sums are the totals.
  std::vector<TLinha> linhas = Linhas(Print({{"pImpNivel", "2"}}).Log);
  std::vector<std::string> descr;
  for (const TLinha& l : linhas)
    if (l.Secao == 8) descr.push_back(Trim(l.Descricao));
  EXPECT_EQ(descr, (std::vector<std::string>{"ATIVO CIRCULANTE", "ATIVO NÃO CIRCULANTE", "TOTAL DO ATIVO",
                                              "PASSIVO CIRCULANTE", "PATRIMÔNIO LÍQUIDO", "TOTAL DO PASSIVO"}));
  EXPECT_EQ(ConferirTotais(linhas), 2);
  // Included and excluded prefixes (quotes and blanks are dropped).
  linhas = Linhas(Print({{"pClassifConta", " '1.1';2.3 "}, {"pClassifContaExc", "1.1.02"}}).Log);
  descr.clear();
  for (const TLinha& l : linhas)
    if (l.Secao == 8) descr.push_back(Trim(l.Descricao));
  EXPECT_EQ(descr, (std::vector<std::string>{"ATIVO CIRCULANTE", "Caixa", "TOTAL DO ATIVO", "PATRIMÔNIO LÍQUIDO",
                                              "Capital Social", "Ajustes de Avaliação Patrimonial",
                                              "Resultado do período não encerrado", "TOTAL DO PASSIVO"}));
  // Synthetic accounts only.
  linhas = Linhas(Print({{"pImpSintetica", "1"}}).Log);
  descr.clear();
  for (const TLinha& l : linhas)
    if (l.Secao == 8) descr.push_back(Trim(l.Descricao));
  EXPECT_EQ(descr, (std::vector<std::string>{"ATIVO CIRCULANTE", "ATIVO NÃO CIRCULANTE", "TOTAL DO ATIVO",
                                              "PASSIVO CIRCULANTE", "PATRIMÔNIO LÍQUIDO", "TOTAL DO PASSIVO"}));
  EXPECT_EQ(ConferirTotais(linhas), 2);
}

TEST(BalanceSheetIfrsOpening, OpeningBalancesEnterTheIfrsColumnWithTheOtherOrigins) {
  // Opening balances of 2000 in cash against capital: no registered origin,
  // but part of every origin other than the IFRS adjustments.
  FixtureDb db({kDuasEmpresas, kLedger, R"SQL(
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO) values
  (1, 1, 1, 1101, '2021-12-31', 2000, 1), (1, 1, 1, 2301, '2021-12-31', 2000, -1);
insert into SALDOCTB (CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO, VALORDEB, VALORCRED) values
  (1, 1101, 1, '2021-12-31', 'SI', 2000, 0), (1, 2301, 1, '2021-12-31', 'SI', 0, 2000);
)SQL"});
  const std::vector<TLinha> linhas =
      Linhas(db.Print(kModulo, {{"pDataFinal", "31/12/2023"}, {"pDataBalancoAnt", "31/12/2022"}}).Log);
  std::map<std::string, TLinha> porDescr;
  for (const TLinha& l : linhas) porDescr[Trim(l.Descricao)] = l;
  EXPECT_EQ(porDescr["Caixa"].Saldo, "6.800,00");
  // The previous column holds them too: 4.000 of entries plus 2.000 opening.
  EXPECT_EQ(porDescr["Caixa"].Anterior, "6.000,00");
  EXPECT_EQ(porDescr["Caixa"].IFRS, "6.800,00");
  EXPECT_EQ(porDescr["Capital Social"].IFRS, "12.000,00");
  EXPECT_EQ(porDescr["TOTAL DO ATIVO"].IFRS, "17.300,00");
  EXPECT_EQ(ConferirTotais(linhas), 2);
}

// ---- per branch -------------------------------------------------------------

TEST_F(BalanceSheetIfrs, PerBranchPrintingKeepsEveryColumnToItsBranch) {
  TPrintResult r = Print({{"pImpRelCadaFilial", "1"}});
  const std::vector<TLinha> linhas = Linhas(r.Log);
  // Branch 1: pages 1-2; branch 2: pages 3-4, each on its own pages.
  std::map<int, std::map<std::string, TLinha>> porPagina;
  for (const TLinha& l : linhas) porPagina[l.Pagina][Trim(l.Descricao)] = l;
  ASSERT_EQ(porPagina.size(), 4u);
  EXPECT_EQ(porPagina[1]["TOTAL DO ATIVO"].Saldo, "11.900,00");
  EXPECT_EQ(porPagina[1]["TOTAL DO ATIVO"].IFRS, "12.300,00");
  EXPECT_EQ(porPagina[1]["Caixa"].IFRS, "4.800,00");
  EXPECT_EQ(porPagina[1].count("Bancos"), 0u);
  EXPECT_EQ(porPagina[2]["TOTAL DO PASSIVO"].IFRS, "12.300,00");
  // The other origins of branch 2 only: no head-office cash in its IFRS column.
  EXPECT_EQ(porPagina[3].count("Caixa"), 0u);
  EXPECT_EQ(porPagina[3]["Bancos"].IFRS, "3.000,00");
  EXPECT_EQ(porPagina[3]["TOTAL DO ATIVO"].Saldo, "3.000,00");
  EXPECT_EQ(porPagina[3]["TOTAL DO ATIVO"].Anterior, "0,00");
  EXPECT_EQ(porPagina[3]["TOTAL DO ATIVO"].IFRS, "3.000,00");
  EXPECT_EQ(porPagina[4]["TOTAL DO PASSIVO"].IFRS, "3.000,00");
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Text, kSemAdocao2);
  EXPECT_EQ(ConferirTotais(linhas), 4);
  // The header names the branch on its pages.
  const TPrintSection& cab3 = r.Log.Pages.at(2).Sections.at(0);
  EXPECT_EQ(cab3.Number, 1);
  EXPECT_EQ(r.Log.Pages.at(2).PageNo, 1);
  // One branch selected: its figures only.
  const std::vector<TLinha> so2 = Linhas(Print({{"pCodigoEstab", "2"}}).Log);
  std::map<std::string, std::string> ifrs;
  for (const TLinha& l : so2) ifrs[Trim(l.Descricao)] = l.IFRS;
  EXPECT_EQ(ifrs["TOTAL DO ATIVO"], "3.000,00");
  EXPECT_EQ(ifrs.count("Caixa"), 0u);
}

// ---- closing blocks ---------------------------------------------------------

TEST_F(BalanceSheetIfrs, RecognitionAndSignaturesCloseEachGroupOrOnlyTheLiabilities) {
  const TParams comum = {{"pImpReconhecimento", "Reconhecemos a exatidão do presente balanço."},
                         {"pAssinCont", "1"}, {"pCodigoCont", "7"}, {"pAssinSocio", "3"}};
  struct TCaso {
    const char* Modo;
    int Blocos;
  };
  for (const TCaso& c : {TCaso{"2", 2}, TCaso{"1", 1}}) {
    TParams p = comum;
    p.push_back({"pImpAssAtivPass", c.Modo});
    TPrintResult r = Print(p);
    EXPECT_EQ(ContarSecoes(r.Log, 18), c.Blocos) << c.Modo;
    EXPECT_EQ(ContarSecoes(r.Log, 19), c.Blocos) << c.Modo;
    EXPECT_EQ(ContarSecoes(r.Log, 20), c.Blocos) << c.Modo;
    const TPrintSection* memo = PrimeiraSecao(r.Log, 18);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(Text(*memo, "MemoRec"), "Reconhecemos a exatidão do presente balanço.");
    const TPrintSection* assin = PrimeiraSecao(r.Log, 20);
    ASSERT_NE(assin, nullptr);
    EXPECT_EQ(Text(*assin, "AssinNome2"), "Maria Contadora");
    // The liabilities block is on the liabilities page.
    const TPrintPage& ultima = r.Log.Pages.back();
    bool temData = false;
    for (const TPrintSection& s : ultima.Sections) temData = temData || s.Number == 19;
    EXPECT_TRUE(temData) << c.Modo;
  }
  // An unknown accountant: the signatures found are printed and a notice names the company.
  TParams p = comum;
  p[2].second = "99";
  TPrintResult r = Print(p);
  bool aviso = false;
  for (const TPrintMessage& m : r.Log.Messages)
    aviso = aviso || (m.Kind == 1 && m.Text == "Empresa: 0001 Alfa Indústria Ltda - Contador 0099 não cadastrado.");
  EXPECT_TRUE(aviso);
}

TEST_F(BalanceSheetIfrs, CancelEndsTheCompanyWithoutItsTotal) {
  const TParams p = {{"pDataFinal", "31/12/2023"}, {"pDataBalancoAnt", "31/12/2022"}};
  const int chamadas = Db->Print(kModulo, p).ProgressCalls;
  ASSERT_GT(chamadas, 2);
  // Cancelled at the last row: the assets are complete, the liabilities
  // lose their total and closing block.
  TPrintResult r = Db->Print(kModulo, p, chamadas);
  EXPECT_TRUE(r.Log.Cancelled);
  std::vector<std::string> totais;
  for (const TLinha& l : Linhas(r.Log))
    if (EhTotal(l)) totais.push_back(Trim(l.Descricao));
  EXPECT_EQ(totais, std::vector<std::string>{"TOTAL DO ATIVO"});
}

TEST_F(BalanceSheetIfrs, GraphicLayoutSpacesTotalsAndBoldsThem) {
  const std::vector<TLinha> linhas = Linhas(Print({{"pGrafico", "1"}}).Log);
  bool achou = false;
  for (const TLinha& l : linhas)
    if (l.Descricao == "   T O T A L  D O  A T I V O") {
      achou = true;
      EXPECT_TRUE(l.Negrito);
      EXPECT_EQ(l.IFRS, "15.300,00");
    }
  EXPECT_TRUE(achou);
  EXPECT_EQ(ConferirTotais(linhas), 2);
}

TEST(BalanceSheetIfrsPages, RecognitionOnEveryPageClosesEachPageOfALongGroup) {
  // Eighty more asset accounts: the assets run over two pages.
  FixtureDb db({kDuasEmpresas, kLedger, R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA)
  values (1, 1300, '1.3', 'OUTROS ATIVOS', 1, 1, 1, 1);
with recursive n(i) as (select 1 union all select i + 1 from n where i < 80)
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA)
  select 1, 1300 + i, '1.3.' || printf('%03d', i), 'Ativo ' || i, 2, 1, 1, 1 from n;
with recursive n(i) as (select 1 union all select i + 1 from n where i < 80)
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB, CODIGOUSUARIO, CODIGOLOTECTB)
  select 1, 100 + i, 1, '2023-10-01', 1300 + i, 2301, 10, 'LM', 1, 3 from n;
)SQL"});
  TPrintResult r = db.Print(kModulo, {{"pDataFinal", "31/12/2023"},
                                      {"pDataBalancoAnt", "31/12/2022"},
                                      {"pImpReconhecimento", "Reconhecemos a exatidão do presente balanço."},
                                      {"pImpReconhecimentoTodasFolhas", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 3u);
  for (const TPrintPage& p : r.Log.Pages) {
    int datas = 0;
    for (const TPrintSection& s : p.Sections) datas += s.Number == 19;
    EXPECT_GE(datas, 1) << "página " << p.Index;
  }
  const std::vector<TLinha> linhas = Linhas(r.Log);
  EXPECT_EQ(ConferirTotais(linhas), 2);
  std::map<std::string, std::string> saldo;
  for (const TLinha& l : linhas) saldo[Trim(l.Descricao)] = l.Saldo;
  EXPECT_EQ(saldo["OUTROS ATIVOS"], "800,00");
  EXPECT_EQ(saldo["TOTAL DO ATIVO"], "15.700,00");
}

// ---- parameter form ---------------------------------------------------------

TEST_F(BalanceSheetIfrs, FormProposesTheAdoptionYearDatesForTheActiveCompany) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Db->Path;
  opt.EmpresaAtiva = "1";
  TFormSession f(opt);
  f.Digitar("pCodigoEstab", "2");
  // The first change sees company 1 (adoption 01/07/2023).
  EXPECT_EQ(f.Editor("pDataFinal")->GetAsString(), "31/12/2023");
  EXPECT_EQ(f.Editor("pDataBalancoAnt")->GetAsString(), "31/12/2022");
  EXPECT_EQ(f.Editor("pCodigoEstab")->GetAsString(), "");
  // The user's own dates stay while the company does not change.
  f.Digitar("pDataFinal", "30/06/2024");
  f.Digitar("pTituloRelBalanco", "Balanço");
  EXPECT_EQ(f.Editor("pDataFinal")->GetAsString(), "30/06/2024");
  // A company without the adoption proposes nothing; branch, book and folio are cleared.
  f.Digitar("pNumeroLivro", "4");
  f.SetEmpresaAtiva("2");
  f.Digitar("pTituloRelBalanco", "Balanço IFRS");
  EXPECT_EQ(f.Editor("pDataFinal")->GetAsString(), "30/06/2024");
  EXPECT_EQ(f.Editor("pDataBalancoAnt")->GetAsString(), "31/12/2022");
  EXPECT_EQ(f.Editor("pNumeroLivro")->GetAsString(), "");
}

TEST_F(BalanceSheetIfrs, PerBranchPrintingFollowsTheBookAndFolioConfiguration) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Db->Path;
  opt.EmpresaAtiva = "1";
  opt.DataEmissao = "13/12/2026";
  TFormSession f(opt);
  f.Digitar("pInclLivroFol", "1");
  f.Digitar("pImpRelCadaFilial", "1");
  f.Digitar("pCodigoEmpresa", "1");
  // Book 3 from folio 10 for the head office; the branch left out.
  f.DefinirUsuarioDialogo("CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n1;1;3;10;1\n1;2;0;0;0\n", false);
  bool executou = false;
  ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
  ASSERT_TRUE(executou);
  TPrintResult r = f.Imprimir();
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  const TPrintSection* livro = PrimeiraSecao(r.Log, 16);
  ASSERT_NE(livro, nullptr);
  EXPECT_EQ(Text(*livro, "EtqLivroFolha"), "Livro: 0003 - Folha: 0010");
  std::map<std::string, std::string> saldo;
  for (const TLinha& l : Linhas(r.Log)) saldo[Trim(l.Descricao)] = l.Saldo;
  EXPECT_EQ(saldo["TOTAL DO ATIVO"], "11.900,00");
  EXPECT_EQ(saldo.count("Bancos"), 0u);
}

// ---- demo database ----------------------------------------------------------

namespace {
class BalanceSheetIfrsDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Path = *Dir / "demo.sqlite";
    TDemoOptions o;
    o.Companies = 3;
    o.Entries = 3000;
    CopyDemoDatabase(Path, o);
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static TempDir* Dir;
  static std::string Path;
};
TempDir* BalanceSheetIfrsDemo::Dir = nullptr;
std::string BalanceSheetIfrsDemo::Path;
}  // namespace

TEST_F(BalanceSheetIfrsDemo, AdoptingCompanyPrintsAndTheOthersGetTheMessage) {
  TPrintResult r = PrintModule(kModulo, Path, {{"pDataFinal", "31/12/2023"}, {"pDataBalancoAnt", "31/12/2022"}});
  const std::vector<TLinha> linhas = Linhas(r.Log);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(ConferirTotais(linhas), 2);
  const TPrintSection* titulos = PrimeiraSecao(r.Log, 13);
  ASSERT_NE(titulos, nullptr);
  // Company 2 adopted IFRS on 01/01/2023.
  EXPECT_EQ(Titulo(*titulos, "TitSaldoIFRS"), "Saldo IFRS em 01/01/2022");
  // Companies 1 and 3 have not adopted IFRS; company 2's entries without
  // counterpart leave its sheet unbalanced, in the base and IFRS columns.
  std::vector<std::string> erros;
  for (const TPrintMessage& m : r.Log.Messages)
    if (m.Kind == 0) erros.push_back(m.Text.substr(0, 14));
  EXPECT_EQ(erros, (std::vector<std::string>{"Empresa: 0001 ", "Empresa: 0002 ", "Empresa: 0002 ", "Empresa: 0003 "}));
  // The adjustments of 2023 reach the base column but not the previous one.
  bool ajuste = false;
  for (const TLinha& l : linhas) ajuste = ajuste || (l.Secao == 8 && Centavos(l.Anterior) != 0);
  EXPECT_FALSE(ajuste);

  // Per branch, both branches of company 2 add up.
  TPrintResult f = PrintModule(kModulo, Path,
                               {{"pDataFinal", "31/12/2024"}, {"pDataBalancoAnt", "31/12/2023"},
                                {"pImpRelCadaFilial", "1"}, {"pCodigoEmpresa", "2"}});
  const std::vector<TLinha> filiais = Linhas(f.Log);
  EXPECT_EQ(ConferirTotais(filiais), 4);
  // With the previous date in 2023 the previous column carries the 2023 adjustments.
  bool anterior = false;
  for (const TLinha& l : filiais) anterior = anterior || (l.Secao == 8 && Centavos(l.Anterior) != 0);
  EXPECT_TRUE(anterior);
}

TEST_F(BalanceSheetIfrsDemo, CommandLinePrintsTheAdoptingCompany) {
  CmdResult r = RunCmd(Nrw() + " print " + kModulo + " --db " + Quote(Path) + " --modules " + Quote(ModulesDir()) +
                       " -p pCodigoEmpresa=2 -p pDataFinal=31/12/2024 -p pDataBalancoAnt=31/12/2023 --format text");
  // Printed whole, its entries without counterpart named as a sheet that does not close.
  EXPECT_EQ(r.Status, 4) << r.Err;
  EXPECT_NE(r.Err.find("O balanço em 31/12/2024 não fecha"), std::string::npos) << r.Err;
  EXPECT_NE(r.Out.find("TOTAL DO ATIVO"), std::string::npos);
  EXPECT_NE(r.Out.find("Saldo IFRS em"), std::string::npos);
  EXPECT_NE(r.Out.find("01/01/2022"), std::string::npos);
  CmdResult m = RunCmd(Nrw() + " print " + kModulo + " --db " + Quote(Path) + " --modules " + Quote(ModulesDir()) +
                       " -p pCodigoEmpresa=1 --format text");
  // Nothing printed: the report's error says why, and the status that the run failed.
  EXPECT_EQ(m.Status, 1) << m.Err;
  EXPECT_NE((m.Out + m.Err).find("Erro: Empresa: 0001"), std::string::npos) << m.Err;
  EXPECT_NE((m.Out + m.Err).find("Não possui a configuração da Adoção!"), std::string::npos);
  EXPECT_NE(m.Err.find("Relatório não impresso"), std::string::npos) << m.Err;
}
