// The abbreviations book and the standard histories listing, printed through
// the host on a small fixture and on the demo database, asserted on the print
// log; plus the spreadsheet data module that the book hands to its scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/sheet/planilha.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1 has an administrator in office and a PNG logo; company 7 has no
// partner. Histories: groups 7 and 2, one history without a group.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA, LOGOTIPOEMPRESA) values
  (1, 'Alfa Indústria Ltda', X'89504E470D0A1A0A0000000D49484452'),
  (2, 'Gama Logo JPEG', X'FFD8FFE000104A464946'),
  (3, 'Delta Logo BMP', X'424D3A0000000000000036000000'),
  (4, 'Épsilon Logo Estranho', X'0102030405060708'),
  (7, 'Beta Comércio S.A.', NULL);
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  values (1, 1, '11222333000181', 2, 'SP', 'Matriz'), (7, 1, '12345678909', 1, 'AL', 'Matriz');
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL)
  values (1, 1, 'Ana Souza', 1, '12345678909', '2', '1');
insert into ABREVIACAOCTB (ABREVIACAO, DESCRICAO) values
  ('PG', 'Pagamento'), ('CC', 'Conta corrente'), ('NF', 'Nota fiscal');
insert into GRUPOHISTCTB (CODIGOGRUPOHISTCTB, DESCRGRUPOHISTCTB) values (7, 'Vendas'), (2, 'Compras');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB, CODIGOGRUPOHISTCTB) values
  (1, 'Venda a prazo', 7), (2, 'Compra de material', 2), (3, 'Ajuste diverso', NULL),
  (4, 'Aluguel pago', 2), (5, 'Venda à vista', 7);
)SQL";

std::string Text(const TPrintSection& s, const std::string& name) {
  for (const TPrintObject& o : s.Objects)
    if (o.Name == name) return o.Text;
  return "<absent>";
}
const TPrintObject* Obj(const TPrintSection& s, const std::string& name) {
  for (const TPrintObject& o : s.Objects)
    if (o.Name == name) return &o;
  return nullptr;
}

// Section numbers in print order, with the page index.
std::vector<const TPrintSection*> Sections(const TPrintLog& log, int number = 0) {
  std::vector<const TPrintSection*> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (number == 0 || s.Number == number) out.push_back(&s);
  return out;
}

std::vector<std::string> Notices(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const TPrintMessage& m : log.Messages) out.push_back(m.Text);
  return out;
}

class CatalogueBooks : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    conn->ExecuteScript(kFixture);
  }
  static void TearDownTestSuite() { delete Dir; }

  TPrintResult Print(const std::string& module, std::vector<std::pair<std::string, std::string>> params) {
    TPrintRequest req;
    req.Module = module;
    req.ModulesDir = ModulesDir();
    req.Database = Db;
    req.Params = std::move(params);
    req.DataEmissao = "13/12/2026";
    return PrintReport(req);
  }

  static TempDir* Dir;
  static std::string Db;
};
TempDir* CatalogueBooks::Dir = nullptr;
std::string CatalogueBooks::Db;

// ---- abbreviations book --------------------------------------------------------

TEST_F(CatalogueBooks, AbbreviationsBookPerCompanyWithRecognitionAndSignatures) {
  TPrintResult r = Print("nRptAbbreviations", {{"pCodigoEmpresa", "1;7"},
                                               {"pDataFinal", "31/12/2024"},
                                               {"pImpReconhecimento", "Reconhecemos as abreviações acima."},
                                               {"pAssinSocio", "1"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.31.0]");
  std::vector<std::string> lines;
  for (const TPrintSection* s : Sections(r.Log, 19)) lines.push_back(Text(*s, "EtqAbreviacao") + "=" + Text(*s, "EtqDescricao"));
  // The same sorted list for each company.
  const std::vector<std::string> uma = {"CC=Conta corrente", "NF=Nota fiscal", "PG=Pagamento"};
  std::vector<std::string> duas = uma;
  duas.insert(duas.end(), uma.begin(), uma.end());
  EXPECT_EQ(lines, duas);
  EXPECT_EQ(r.ProgressCalls, 2);

  // Per company: lines, recognition (9 9 16 9 17 9), signatures (14 18) when a partner signs.
  std::vector<int> seq;
  for (const TPrintSection* s : Sections(r.Log))
    if (s->Number != 1 && s->Number != 10 && s->Number != 12) seq.push_back(s->Number);
  // The second company follows on the same page under its heading line (20).
  EXPECT_EQ(seq, (std::vector<int>{19, 19, 19, 9, 9, 16, 9, 17, 9, 14, 18, 20, 19, 19, 19, 9, 9, 16, 9, 17, 9}));
  ASSERT_EQ(Sections(r.Log, 20).size(), 1u);
  EXPECT_EQ(Text(*Sections(r.Log, 20)[0], "EtqEmpresaLinha"), "Empresa: 0007 - Beta Comércio S.A.");
  std::vector<const TPrintSection*> rec = Sections(r.Log, 16);
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(Text(*rec[0], "MemoRec"), "Reconhecemos as abreviações acima.");
  std::vector<const TPrintSection*> datas = Sections(r.Log, 17);
  EXPECT_NE(Text(*datas[0], "DataRec").find("31 de dezembro de 2024"), std::string::npos) << Text(*datas[0], "DataRec");
  std::vector<const TPrintSection*> assin = Sections(r.Log, 18);
  ASSERT_EQ(assin.size(), 1u);
  EXPECT_EQ(Text(*assin[0], "AssinNome2"), "Ana Souza");
  // Company 7 has nobody to sign: a notice with its code in four digits.
  std::vector<std::string> n = Notices(r.Log);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].rfind("Empresa: 0007 Beta Comércio S.A. - ", 0), 0u) << n[0];
  // No page end between companies without a book: one page, under the
  // first company's header.
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqEmpresa"), "Alfa Indústria Ltda");
}

TEST_F(CatalogueBooks, AbbreviationsWithoutSignaturesAndSelectionByTextInterval) {
  // Blank "pAssinSocio" counts as 3; the accountant is not asked for.
  TPrintResult r = Print("nRptAbbreviations", {{"pCodigoEmpresa", "7"}, {"pAssinSocio", ""}, {"pAbreviacao", "A-NZ"}});
  std::vector<std::string> abrevs;
  for (const TPrintSection* s : Sections(r.Log, 19)) abrevs.push_back(Text(*s, "EtqAbreviacao"));
  EXPECT_EQ(abrevs, (std::vector<std::string>{"CC", "NF"}));
  EXPECT_TRUE(Sections(r.Log, 18).empty());
  EXPECT_TRUE(Sections(r.Log, 16).empty());  // blank recognition prints nothing
  EXPECT_TRUE(r.Log.Messages.empty());
  // An empty selection: header only, no lines, no recognition, no signatures.
  TPrintResult e = Print("nRptAbbreviations", {{"pCodigoEmpresa", "1"}, {"pAbreviacao", "X-Z"},
                                               {"pImpReconhecimento", "Termo"}, {"pAssinSocio", "1"}});
  EXPECT_TRUE(Sections(e.Log, 19).empty());
  EXPECT_TRUE(Sections(e.Log, 16).empty());
  EXPECT_TRUE(Sections(e.Log, 18).empty());
  EXPECT_EQ(e.ProgressCalls, 1);
}

// A text range takes every abbreviation that begins with its upper bound:
// "A-N" holds "N", "N/", "NF" and "NZZ" (all sort after "N"), not "O".
TEST(CatalogueBooksRange, AbbreviationRangeTakesEveryTextBeginningWithItsUpperBound) {
  FixtureDb db({kDuasEmpresas, R"SQL(
insert into ABREVIACAOCTB (ABREVIACAO, DESCRICAO) values
  ('AB', 'Abatimento'), ('N', 'Número'), ('N/', 'Nosso'), ('NF', 'Nota fiscal'), ('NZZ', 'Outra N'),
  ('O', 'Outros'), ('%', 'Por cento'), ('9', 'Nove');
)SQL"});
  struct Caso {
    const char* Intervalo;
    std::vector<std::string> Abreviacoes;
  } casos[] = {
      {"A-N", {"AB", "N", "N/", "NF", "NZZ"}},
      {"N-N", {"N", "N/", "NF", "NZZ"}},
      {"N/-NF", {"N/", "NF"}},
      {"B-M", {}},
      {"N", {"N"}},
      {"%-%", {"%"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Intervalo);
    TPrintResult r = db.Print("nRptAbbreviations", {{"pCodigoEmpresa", "1"}, {"pAbreviacao", c.Intervalo}});
    std::vector<std::string> abrevs;
    for (const TPrintSection* s : Sections(r.Log, 19)) abrevs.push_back(Text(*s, "EtqAbreviacao"));
    EXPECT_EQ(abrevs, c.Abreviacoes);
  }
}

// Three companies. With book and folio, or with one book per company, every
// company starts a page of its own under its own header, and no folio
// repeats within a book (one book per company numbers each from its first
// folio, with or without book and folio); otherwise the companies share
// pages and a heading line names each company after the first.
TEST(CatalogueBooksCompanies, EachCompanyHasItsOwnPagesInABookAndAHeadingLineOtherwise) {
  FixtureDb db({kDuasEmpresas, R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (3, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  values (3, 1, '11444777000161', 2, 'RJ', 'Matriz');
insert into ABREVIACAOCTB (ABREVIACAO, DESCRICAO) values ('CC', 'Conta corrente'), ('NF', 'Nota fiscal');
)SQL"});
  const std::vector<std::string> nomes = {"Alfa Indústria Ltda", "Beta Comércio S.A.", "Gama Serviços Ltda"};
  struct Caso {
    TParams Params;
    bool PaginaPorEmpresa;
    std::vector<std::string> Folhas;  // the book-and-folio line of each page
  } casos[] = {
      {{{"pInclLivroFol", "1"}, {"pImpressaoIndividual", "1"}},
       true,
       {"Livro: 0001 - Folha: 0001", "Livro: 0001 - Folha: 0001", "Livro: 0001 - Folha: 0001"}},
      {{{"pInclLivroFol", "1"}, {"pNumeroFolha", "7"}},
       true,
       {"Livro: 0001 - Folha: 0007", "Livro: 0001 - Folha: 0008", "Livro: 0001 - Folha: 0009"}},
      {{{"pImpressaoIndividual", "1"}}, true, {"Folha: 0001", "Folha: 0001", "Folha: 0001"}},
      {{}, false, {"Folha: 0001"}},
  };
  for (const Caso& c : casos) {
    TParams p = c.Params;
    p.push_back({"pAssinSocio", ""});
    std::string rotulo;
    for (const auto& [k, v] : p) rotulo += k + "=" + v + " ";
    SCOPED_TRACE(rotulo);
    TPrintResult r = db.Print("nRptAbbreviations", p);
    std::vector<std::string> cabecalhos, folhas, linhas;
    for (const TPrintPage& pg : r.Log.Pages)
      for (const TPrintSection& s : pg.Sections) {
        if (s.Number == 1) cabecalhos.push_back(Text(s, "EtqEmpresa"));
        if (s.Number == 10 || s.Number == 11) folhas.push_back(Text(s, s.Number == 10 ? "Etiqueta5" : "Etiqueta5FV"));
        if (s.Number == 20) linhas.push_back(Text(s, "EtqEmpresaLinha"));
        // The header shows the folio once: no folio label in section 1.
        if (s.Number == 1) {
          EXPECT_EQ(Text(s, "EtqFolha"), "<absent>");
        }
      }
    EXPECT_EQ(folhas, c.Folhas);
    if (c.PaginaPorEmpresa) {
      EXPECT_EQ(cabecalhos, nomes);
      EXPECT_TRUE(linhas.empty());
      // Each page holds one company's two abbreviations.
      for (const TPrintPage& pg : r.Log.Pages) {
        int n = 0;
        for (const TPrintSection& s : pg.Sections) n += s.Number == 19;
        EXPECT_EQ(n, 2) << "page " << pg.Index;
      }
    } else {
      EXPECT_EQ(cabecalhos, (std::vector<std::string>{nomes[0]}));
      EXPECT_EQ(linhas, (std::vector<std::string>{"Empresa: 0002 - Beta Comércio S.A.",
                                                  "Empresa: 0003 - Gama Serviços Ltda"}));
    }
    // The page header is no taller than its definition: the column titles
    // follow right under it (no blank band).
    ASSERT_FALSE(r.Log.Pages.empty());
    const TPrintPage& pg = r.Log.Pages[0];
    ASSERT_GE(pg.Sections.size(), 2u);
    EXPECT_EQ(pg.Sections[0].Number, 1);
    EXPECT_EQ(pg.Sections[1].Top, pg.Sections[0].Height);
    EXPECT_LE(pg.Sections[0].Height, 100);
  }
}

TEST_F(CatalogueBooks, AbbreviationsBandNoticeOnlyForPrinting) {
  struct Case {
    const char* ReportFor;
    const char* Banda;
    bool Notice;
  } cases[] = {{"1", "", true}, {"1", "12", true}, {"1", "16", false}, {"0", "", false}, {"", "8", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ReportFor) + "/" + c.Banda);
    TPrintResult r = Print("nRptAbbreviations", {{"pCodigoEmpresa", "7"}, {"ReportFor", c.ReportFor},
                                                 {"pTamanhoBanda", c.Banda}});
    bool has = false;
    for (const std::string& t : Notices(r.Log))
      has |= t == "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";
    EXPECT_EQ(has, c.Notice);
  }
}

TEST_F(CatalogueBooks, AbbreviationsRejectTypedSqlInIntervals) {
  struct Case {
    const char* Param;
    const char* Value;
  } cases[] = {{"pCodigoEmpresa", "1 or 1=1"}, {"pCodigoEmpresa", "1;x"}, {"pCodigoEmpresa", "1) --"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Param) + "=" + c.Value);
    EXPECT_THROW(Print("nRptAbbreviations", {{c.Param, c.Value}}), Exception);
  }
  // A quote in an abbreviation interval is a literal character, never SQL.
  for (const char* v : {"x' or '1'='1", "'", "A'--"}) {
    SCOPED_TRACE(v);
    try {
      TPrintResult r = Print("nRptAbbreviations", {{"pCodigoEmpresa", "1"}, {"pAbreviacao", v}});
      EXPECT_TRUE(Sections(r.Log, 19).empty());
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message.find("SQL"), std::string::npos) << e.Message;
    }
  }
}

TEST(CatalogueBooksSheet, DataModuleIsReachedOnlyThroughItsHandle) {
  auto planilha = std::make_unique<TnCtbDMPlanilha>(nullptr, std::make_unique<TAction>());
  EXPECT_EQ(planilha->Owner(), nullptr);
  ASSERT_NE(planilha->Action(), nullptr);
  const std::string h = planilha->HandleText();
  EXPECT_EQ(TnCtbDMPlanilha::Resolver(h), planilha.get());
  TObject other;
  for (const std::string& t : {std::string(""), std::string("abc"), std::string("0"), std::string("-5"),
                               h + "x", other.HandleText()})
    EXPECT_EQ(TnCtbDMPlanilha::Resolver(t), nullptr) << t;
  planilha.reset();
  EXPECT_EQ(TnCtbDMPlanilha::Resolver(h), nullptr);
}

// ---- standard histories --------------------------------------------------------

std::vector<std::string> HistoryLines(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const TPrintSection* s : Sections(log))
    if (s->Number == 8) out.push_back(Text(*s, "Step_1.DescrHistCtb"));
    else if (s->Number == 12) out.push_back("#" + Text(*s, "EtqGrupo"));
  return out;
}

TEST_F(CatalogueBooks, HistoriesByDescriptionWithoutGroups) {
  TPrintResult r = Print("nRptStandardHistories", {{"pOrdem", "2"}, {"pQuebra", "1"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.14.0]");
  EXPECT_EQ(HistoryLines(r.Log), (std::vector<std::string>{"Ajuste diverso", "Aluguel pago", "Compra de material",
                                                             "Venda a prazo", "Venda à vista"}));
  const TPrintSection* linha = Sections(r.Log, 8).at(0);
  EXPECT_TRUE(Obj(*linha, "Step_1.Codigogrupohistctb")->Visible);
  // No header object: section 9 under each page header.
  EXPECT_EQ(Sections(r.Log, 9).size(), r.Log.Pages.size());
  EXPECT_EQ(r.ProgressCalls, 5);
}

TEST_F(CatalogueBooks, HistoriesGroupedWithHeads) {
  struct Case {
    const char* Ordem;
    const char* Quebra;
    std::vector<std::string> Lines;
  } cases[] = {
      // Null group first, then 2, then 7; a blank separator before each later head.
      {"1", "2", {"#Grupo Histórico: (inexistente)", "Ajuste diverso", "#", "#Grupo Histórico: 0002 Compras",
                  "Compra de material", "Aluguel pago", "#", "#Grupo Histórico: 0007 Vendas", "Venda a prazo",
                  "Venda à vista"}},
      {"2", "3", {"#Grupo Histórico: (inexistente)", "Ajuste diverso", "#", "#Grupo Histórico: 0002 Compras",
                  "Aluguel pago", "Compra de material", "#", "#Grupo Histórico: 0007 Vendas", "Venda a prazo",
                  "Venda à vista"}},
      // An unknown grouping lists without groups.
      {"1", "9", {"Venda a prazo", "Compra de material", "Ajuste diverso", "Aluguel pago", "Venda à vista"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Ordem) + "/" + c.Quebra);
    TPrintResult r = Print("nRptStandardHistories", {{"pOrdem", c.Ordem}, {"pQuebra", c.Quebra}});
    EXPECT_EQ(HistoryLines(r.Log), c.Lines);
    const bool agrupado = std::string(c.Quebra) != "9";
    EXPECT_EQ(Obj(*Sections(r.Log, 8).at(0), "Step_1.Codigogrupohistctb")->Visible, !agrupado);
  }
}

TEST_F(CatalogueBooks, HistoriesLogoKindsAndNonIntegerCompany) {
  struct Case {
    const char* Empresa;
    const char* Kind;
    bool Notice;
  } cases[] = {{"1", "png", false}, {"2", "jpeg", false}, {"3", "bmp", false}, {"4", "", false},
               {"7", "", false},    {"1 or 1=1", "", true}, {"x", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Empresa);
    TPrintResult r = Print("nRptStandardHistories", {{"pIncluirLogo", "1"}, {"pCodigoEmpresa", c.Empresa}});
    const TPrintObject* img = Obj(r.Log.Pages.at(0).Sections.at(0), "ImgLogotipo");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->ImageKind, c.Kind);
    // The header object is on: no section 9.
    EXPECT_TRUE(Sections(r.Log, 9).empty());
    if (c.Notice) {
      ASSERT_EQ(r.Log.Messages.size(), 1u);
      EXPECT_NE(r.Log.Messages[0].Text.find("não é um número inteiro"), std::string::npos);
    } else {
      EXPECT_TRUE(r.Log.Messages.empty());
    }
  }
}

TEST_F(CatalogueBooks, HistoriesBookAndFolioHeader) {
  TPrintResult r = Print("nRptStandardHistories", {{"pInclLivroFol", "1"}, {"pCodigoEmpresa", "1"},
                                                   {"pNumeroLivro", "3"}, {"pNumeroFolha", "5"}});
  ASSERT_FALSE(r.Log.Pages.empty());
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqEmpresa"), "Alfa Indústria Ltda");
  std::vector<const TPrintSection*> lf = Sections(r.Log, 10);
  ASSERT_EQ(lf.size(), r.Log.Pages.size());
  EXPECT_EQ(Text(*lf[0], "EtqLivroFolha"), "Livro: 0003 - Folha: 0005");
}

// ---- demo database through the command line -----------------------------------

TEST(CatalogueBooksCli, BothPrintOnTheDemoDatabase) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 1 --entries 100").Status, 0);
  CmdResult a = RunCmd(Nrw() + " print nRptAbbreviations --db " + Quote(db) +
                       " -p pCodigoEmpresa=1 -p pDataFinal=31/12/2024 -p pImpReconhecimento=Termo");
  ASSERT_EQ(a.Status, 0) << a.Err;
  EXPECT_NE(a.Out.find("Livro de Abreviações"), std::string::npos);
  CmdResult h = RunCmd(Nrw() + " print nRptStandardHistories --db " + Quote(db) + " -p pQuebra=2");
  ASSERT_EQ(h.Status, 0) << h.Err;
  EXPECT_NE(h.Out.find("Relação de Históricos Padrão"), std::string::npos);
  CmdResult bad = RunCmd(Nrw() + " print nRptAbbreviations --db " + Quote(db) + " -p \"pCodigoEmpresa=1 or 1=1\"");
  EXPECT_EQ(bad.Status, 1);
}

}  // namespace
