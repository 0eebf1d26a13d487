// The terms of opening and closing of the books printed through the host:
// book title, term title and book line, the term text and the registry data
// composed by the definition's scripts, legends with dot leaders, place and
// date, the last folio and its sources, the branch parameter, front-and-back
// back pages and the reserved page, page ends, signatures, cancel, and the
// layout guard in both layouts; and the script statements of the engine that
// the terms' definition is written with.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/output/fontmetrics.h"
#include "host/report/basedll.h"
#include "host/report/report.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kModulo = "nRptBookOpeningClosingTerms";

// Company 1 (two branches) registered at the Junta Comercial, folio word
// FOLHAS, one administrator; 2 at a Cartório in Maceió, PÁGINAS; 3 at the
// OAB, folio word "ss"; 4 (CPF) without registry nor folio word, its head
// office a farm.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'),
  (3, 'Gama Advogados Associados'), (4, 'João da Silva');
insert into MUNICIPIO (SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC) values ('SP', 3550308, 'São Paulo'),
  ('AL', 2704302, 'Maceió'), ('GO', 5218805, 'Rio Verde');
insert into TIPOLOGRADOURO (CODIGOTIPOLOGRAD, DESCRTIPOLOGRAD) values (1, 'Rua'), (2, 'Avenida');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, ORGAOREGIST,
  DATAREGIST, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB, BAIRROENDERESTAB) values
  (1, 1, 'Alfa Matriz', 2, '11222333000181', '110042490114', '35200012345', 'Junta Comercial', '2010-03-01', 'SP',
   3550308, 2, 'Paulista', '1578', 'Bela Vista'),
  (1, 2, 'Alfa Filial', 2, '11222333000262', '110042490115', '35200012346', 'Junta Comercial', '2015-08-03', 'SP',
   3550308, 1, 'Augusta', '10', 'Consolação'),
  (2, 1, 'Beta Matriz', 2, '12345678000195', '240000001', '778', 'Cartório', '2005-06-01', 'AL', 2704302, 2,
   'Fernandes Lima', '2500', 'Farol'),
  (3, 1, 'Gama Matriz', 2, '98765432000198', '', '4567', 'OAB', '2012-01-10', 'SP', 3550308, 1, 'Direita', '5',
   'Sé'),
  (4, 1, 'Fazenda Boa Esperança', 1, '12345678909', '', null, null, null, 'GO', 5218805, 1, 'GO-174', 'km 32',
   'Zona Rural');
insert into ESTABHISTORICO (CODIGOEMPRESA, CODIGOESTAB, DATAHISTORICO, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD)
  values (1, 1, '2010-03-01', 'Alfa Matriz', 2, '11222333000181', '110042490114'),
  (1, 2, '2015-08-03', 'Alfa Filial', 2, '11222333000262', '110042490115'),
  (2, 1, '2005-06-01', 'Beta Matriz', 2, '12345678000195', '240000001'),
  (3, 1, '2012-01-10', 'Gama Matriz', 2, '98765432000198', ''),
  (4, 1, '2010-01-04', 'Fazenda Boa Esperança', 1, '12345678909', '');
insert into CFGEMPRESAGEM (CODIGOEMPRESA, DESCRFOLHALIVRO, USALINHAASSINATURA) values (1, 'FOLHAS', 1),
  (2, 'PÁGINAS', 1), (3, 'ss', 1);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) values
  (1, 1, 'Ana Souza', 1, '52998224725', '2', '1');
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG) values (1, 'Carlos Lima', '11144477735', 'SP-1/O-1');
)SQL";

using TLinha = PrintedSection;

// Flattens a print log into one record per printed section, in print order. Each record has its
// section number, its page and its texts, which are looked up by object name. The helpers below
// work on this list and not on the log.
std::vector<TLinha> Linhas(const TPrintLog& log) { return PrintedSections(log); }

// Filters by section number and, when pagina is not 0, by page too. Pages count from 1, which
// leaves 0 free to mean the whole print. The result may be empty, so callers that index it
// directly rely on the section having been printed; where the number of lines matters, the tests
// assert the size first.
std::vector<TLinha> DaSecao(const std::vector<TLinha>& linhas, int secao, int pagina = 0) {
  std::vector<TLinha> out;
  for (const TLinha& l : linhas)
    if (l.Number == secao && (pagina == 0 || l.Page == pagina)) out.push_back(l);
  return out;
}

// The term text of a page: its section-8 lines joined by blanks.
std::string TextoTermo(const std::vector<TLinha>& linhas, int pagina) {
  std::string t;
  // The blank goes in front of each line except the first, so the result has no blank at either
  // end. Expected texts can then be written as one sentence, wherever the report broke the lines.
  for (const TLinha& l : DaSecao(linhas, 8, pagina)) t += (t.empty() ? "" : " ") + l["Memorando1"];
  return t;
}

// The book lines of the pages, in order.
std::vector<std::string> LinhasLivro(const std::vector<TLinha>& linhas) {
  std::vector<std::string> out;
  for (const TLinha& l : DaSecao(linhas, 20)) out.push_back(l["EtqLivro"]);
  return out;
}

// Reads the same section 20 as LinhasLivro, so position i in both lists belongs to the same
// printed page. The tests of back pages and reserved pages depend on this pairing.
std::vector<std::string> TitulosTermo(const std::vector<TLinha>& linhas) {
  std::vector<std::string> out;
  for (const TLinha& l : DaSecao(linhas, 20)) out.push_back(l["EtqTipoTermo"]);
  return out;
}

// A modules folder with the terms module and its definition changed by `muda`.
struct TModulosAlterados {
  TempDir Dir;
  // Builds a complete modules folder of its own, because the print takes the library and the
  // definition from a single folder. The callback edits the parsed definition before it is written
  // out, so the installed definition stays as it was. The ordered JSON type keeps the keys in the
  // order of the source file.
  explicit TModulosAlterados(const std::function<void(nlohmann::ordered_json&)>& muda) {
    namespace fs = std::filesystem;
    fs::copy_file(ModulesDir() + "/" + kModulo + ".so", Dir / (std::string(kModulo) + ".so"));
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(ReadFile(ModulesDir() + "/" + kModulo + ".json"));
    muda(j);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A print
    // started after the constructor therefore reads a complete definition.
    std::ofstream(Dir / (std::string(kModulo) + ".json")) << j.dump(1);
  }
  std::string Path() const { return Dir.Path.string(); }
};

// The tests of this fixture share one SQLite file built once for the suite, so they must only read
// from it. A test that needs other rows builds a FixtureDb of its own, as the long address test
// does.
class Terms : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    // The connection returned by CreateSchemaDb is used only in this statement to load the rows.
    // Later prints get the path in Db and not an open connection.
    CreateSchemaDb(Db)->ExecuteScript(kFixture);
  }
  static void TearDownTestSuite() { delete Dir; }

  // Puts a valid period, book number and last folio in front, then appends the caller's
  // parameters. A name given twice counts with its later value: a test passing pNumeroUltFolha 10
  // gets folio 0010 although 500 is already in the list. This also lets a test replace a valid
  // default with an empty or invalid value.
  static TPrintRequest Pedido(TParams params, int cancelAt = 0, const std::string& modulos = ModulesDir()) {
    TParams all = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pNumeroLivro", "7"},
                   {"pNumeroUltFolha", "500"}};
    for (auto& p : params) all.push_back(p);
    return PrintRequest(kModulo, Db, all, cancelAt, modulos);
  }
  static TPrintResult Print(TParams params, int cancelAt = 0, const std::string& modulos = ModulesDir()) {
    return PrintReport(Pedido(std::move(params), cancelAt, modulos));
  }
  // Turns a refused print into its message, so that tests can compare text. A print that goes
  // through gives "<sem erro>", which no expected message contains; tests that accept any wording
  // only check that the result differs from it. An exception of a type outside Exception passes
  // through and fails the test.
  static std::string Erro(TParams params) {
    try {
      Print(std::move(params));
    } catch (const Exception& e) {
      return e.what();
    }
    return "<sem erro>";
  }

  static TempDir* Dir;
  static std::string Db;
};
TempDir* Terms::Dir = nullptr;
std::string Terms::Db;

// Prints both terms of company 1 and compares the pages whole. The opening stands on folio 1 and
// the closing on the last folio, 500. The two texts differ in a single verb, servirá against
// serviu, and so share the tail kept in comum.
TEST_F(Terms, OpeningAndClosingPagesWithTitleBookLineAndText) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "500"}});
  const auto linhas = Linhas(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.111.0]");
  EXPECT_EQ(DaSecao(linhas, 1)[0]["EtqTituloLivro"], "D I Á R I O");
  EXPECT_EQ(TitulosTermo(linhas), (std::vector<std::string>{"T E R M O    D E    A B E R T U R A",
                                                           "T E R M O    D E    E N C E R R A M E N T O"}));
  EXPECT_EQ(LinhasLivro(linhas), (std::vector<std::string>{" Livro: 0007 Folha: 0001", " Livro: 0007 Folha: 0500"}));
  const std::string comum =
      " de Livro Diário número 7 de Alfa Indústria Ltda, inscrita no CNPJ sob o número 11.222.333/0001-81, "
      "registrada na Junta Comercial sob o número 35200012345 em 01/03/2010, relativo ao período de 01/01/2024 a "
      "31/12/2024.";
  EXPECT_EQ(TextoTermo(linhas, 1),
            "Contém este livro 500 folhas, numeradas tipograficamente de 0001 a 0500, que servirá" + comum);
  EXPECT_EQ(TextoTermo(linhas, 2),
            "Contém este livro 500 folhas, numeradas tipograficamente de 0001 a 0500, que serviu" + comum);
  // Place and date: the opening on the initial date, the closing on the final one.
  EXPECT_EQ(DaSecao(linhas, 10, 1)[0]["EtqLocalData"], "São Paulo (SP),  1 de janeiro de 2024");
  // The two blanks before the day are fixed text and not padding: they stand before the one-digit
  // 1 of the opening as well as before the two-digit 31 here.
  EXPECT_EQ(DaSecao(linhas, 10, 2)[0]["EtqLocalData"], "São Paulo (SP),  31 de dezembro de 2024");
  EXPECT_TRUE(r.Log.Messages.empty());
}

// The registry data: label and value lines in the definition's order; the
// last pair ("Data do termo") never prints, in either term.
TEST_F(Terms, RegistryDataLinesWithLegendsAndDotLeaders) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "10"},
                          {"pDataEncExercSocial", "31/12/2024"}});
  const auto linhas = Linhas(r.Log);
  // The argument counts pairs of dot and blank, not characters. The total length is not constant:
  // "Empresa " has 8 characters plus 19 pairs, 46 in all, while "Inscrição Estadual " has 19 plus
  // 8 pairs, 35 in all. The counts are therefore written out per legend and cannot be derived from
  // the length of the text.
  auto pontos = [](int n) { return Npqutil::RepeatChar(". ", n); };
  const std::vector<std::pair<std::string, std::string>> esperado = {
      {"Empresa " + pontos(19), "Alfa Indústria Ltda"},
      {"Endereço " + pontos(18), "Avenida Paulista, 1578"},
      {"Bairro " + pontos(20), "Bela Vista"},
      {"Município " + pontos(17), "São Paulo"},
      {"CNPJ " + pontos(22), "11.222.333/0001-81"},
      {"Inscrição Estadual " + pontos(8), "110042490114"},
      {"Estado " + pontos(20), "SP"},
      {"Registrado na Junta Comercial ", "nº 35200012345 em 01/03/2010"},
      {"Encerramento do exercício social ", "31/12/2024"}};
  // Both terms must carry the same nine lines in the same order, so one expected list serves both
  // pages. The size is asserted before the loop because the loop indexes dados by the positions of
  // esperado.
  for (int pagina : {1, 2}) {
    const auto dados = DaSecao(linhas, 9, pagina);
    ASSERT_EQ(dados.size(), esperado.size()) << pagina;
    for (std::size_t i = 0; i < esperado.size(); ++i) {
      EXPECT_EQ(dados[i]["EtqLegenda"], esperado[i].first) << pagina << " " << i;
      EXPECT_EQ(dados[i]["Memorando2"], esperado[i].second) << pagina << " " << i;
    }
  }
}

// One company per kind of registry: a Junta, a Cartório, the OAB and none at all. The article
// follows the body (na Junta, no Cartório), and a company without registry keeps the line with the
// value "Não registrado".
TEST_F(Terms, LegendsOfTheRegistryBodies) {
  struct Caso {
    const char* Empresa;
    std::string Legenda, Valor;
  } casos[] = {
      {"1", "Registrado na Junta Comercial ", "nº 35200012345 em 01/03/2010"},
      {"2", "Registrado no Cartório " + Npqutil::RepeatChar(". ", 4), "nº 778 em 01/06/2005"},
      {"3", "Registrado na OAB " + Npqutil::RepeatChar(". ", 9), "nº 4567 em 10/01/2012"},
      {"4", "Registro " + Npqutil::RepeatChar(". ", 18), "Não registrado"},
  };
  for (const Caso& c : casos) {
    const auto dados = DaSecao(Linhas(Print({{"pCodigoEmpresa", c.Empresa}, {"pTermo", "1"}}).Log), 9);
    // Nine lines come out even though pDataEncExercSocial is not passed and companies 3 and 4 have
    // an empty state registration. An empty value still takes its line, which is why position 7
    // can be read as the registry line for each of the four companies.
    ASSERT_EQ(dados.size(), 9u) << c.Empresa;
    EXPECT_EQ(dados[7]["EtqLegenda"], c.Legenda) << c.Empresa;
    EXPECT_EQ(dados[7]["Memorando2"], c.Valor) << c.Empresa;
  }
  // The rural producer's cash book names the farm instead of the registry.
  const auto rural = DaSecao(Linhas(Print({{"pCodigoEmpresa", "4"}, {"pTermo", "1"}, {"pTipoLivroImp", "4"}}).Log), 9);
  ASSERT_EQ(rural.size(), 9u);
  // The farm takes the place of the registry at position 7 and adds no line, so the count stays at
  // nine.
  EXPECT_EQ(rural[7]["EtqLegenda"], "Imóvel rural " + Npqutil::RepeatChar(". ", 14));
  EXPECT_EQ(rural[7]["Memorando2"], "Fazenda Boa Esperança");
  // Company 4 is registered with type 1, a CPF, so both the legend and the mask at position 4
  // change: 12345678909 prints as 123.456.789-09. The company rows with type 2 print CNPJ there.
  EXPECT_EQ(rural[4]["EtqLegenda"], "CPF " + Npqutil::RepeatChar(". ", 23));
  EXPECT_EQ(rural[4]["Memorando2"], "123.456.789-09");
}

// Each book type sets two texts, the spaced title at the top and the name inside the sentence.
// Type 9 matches no known book: it is accepted, the title stays empty and the sentence falls back
// to the plain "livro". Company 4 serves all the cases so that the rural type has a farm to name.
TEST_F(Terms, BookTitlesAndBookNamesInTheText) {
  struct Caso {
    const char* Tipo;
    const char* Titulo;
    const char* Livro;
  } casos[] = {{"1", "D I Á R I O", "de Livro Diário número 7"},
               {"2", "R A Z Ã O", "de Livro Razão número 7"},
               {"3", "C A I X A", "de Livro Caixa número 7"},
               {"4", "C A I X A   R U R A L", "de Livro Caixa do Produtor Rural número 7"},
               {"9", "", "de livro número 7"}};
  for (const Caso& c : casos) {
    const auto linhas = Linhas(Print({{"pCodigoEmpresa", "4"}, {"pTermo", "1"}, {"pTipoLivroImp", c.Tipo}}).Log);
    EXPECT_EQ(DaSecao(linhas, 1)[0]["EtqTituloLivro"], c.Titulo) << c.Tipo;
    EXPECT_NE(TextoTermo(linhas, 1).find(c.Livro), std::string::npos) << TextoTermo(linhas, 1);
  }
  // The rural text agrees in gender with a person, "inscrito", where company 1's text reads
  // "inscrita". The farm clause runs straight into "relativo", so a registry clause slipping in
  // between for this unregistered company would fail the search.
  const auto rural = Linhas(Print({{"pCodigoEmpresa", "4"}, {"pTermo", "1"}, {"pTipoLivroImp", "4"}}).Log);
  EXPECT_NE(TextoTermo(rural, 1).find("de João da Silva, inscrito no CPF sob o número 123.456.789-09, explorador do "
                                      "imóvel rural Fazenda Boa Esperança, relativo"),
            std::string::npos)
      << TextoTermo(rural, 1);
}

// The configured plural is printed in the singular with a capital initial: FOLHAS gives Folha and
// PÁGINAS gives Página. The word "ss" leaves nothing before the colon. Company 4 has no
// configuration row and gets Folha.
TEST_F(Terms, FolioWordOfEachCompany) {
  struct Caso {
    const char* Empresa;
    const char* Linha;
  } casos[] = {{"1", " Livro: 0007 Folha: 0001"},
               {"2", " Livro: 0007 Página: 0001"},
               {"3", " Livro: 0007 : 0001"},
               {"4", " Livro: 0007 Folha: 0001"}};
  for (const Caso& c : casos)
    EXPECT_EQ(LinhasLivro(Linhas(Print({{"pCodigoEmpresa", c.Empresa}, {"pTermo", "1"}}).Log)),
              std::vector<std::string>{c.Linha})
        << c.Empresa;
  // Every company its own word, within one run.
  EXPECT_EQ(LinhasLivro(Linhas(Print({{"pCodigoEmpresa", "1-4"}, {"pTermo", "1"}}).Log)),
            (std::vector<std::string>{" Livro: 0007 Folha: 0001", " Livro: 0007 Página: 0001",
                                      " Livro: 0007 : 0001", " Livro: 0007 Folha: 0001"}));
}

// Two sources can give the last folio: the report parameter and the global pTermoNumeroFolha. The
// table pairs valid, invalid and absent values to fix which one counts. With 500 and 320 the
// closing prints 0320, with 200 and xyz it prints 0200, and an empty parameter with 45 prints
// 0045.
TEST_F(Terms, LastFolioFromTheParameterOrTheGlobalValue) {
  struct Caso {
    const char* Parametro;
    const char* Global;
    const char* Folha;
  } casos[] = {
      {"abc", "", "0500"},    // a parameter that is not a number
      {"500", "320", "0320"}, // the global value wins
      {"200", "xyz", "0200"}, // unless it is not a number
      {"", "45", "0045"},
  };
  for (const Caso& c : casos) {
    TPrintRequest req = Pedido({{"pCodigoEmpresa", "2"}, {"pTermo", "3"}, {"pNumeroUltFolha", c.Parametro}});
    // An empty Global in the table means that no global is sent at all, which is a different case
    // from sending an empty one.
    if (*c.Global) req.Globals.emplace_back("pTermoNumeroFolha", c.Global);
    const auto livro = LinhasLivro(Linhas(PrintReport(req).Log));
    ASSERT_EQ(livro.size(), 2u) << c.Parametro << "/" << c.Global;
    // The opening stays on folio 1 whatever the last folio is, so only the second line shows which
    // source was used.
    EXPECT_EQ(livro[0], " Livro: 0007 Página: 0001");
    EXPECT_EQ(livro[1], std::string(" Livro: 0007 Página: ") + c.Folha) << c.Parametro << "/" << c.Global;
  }
  // Neither, or a last folio below 1: no term prints (the opening term
  // would read "0 folhas ... de 0001 a 0000" and the closing term share the
  // opening's folio); the message names the parameter.
  for (const char* folha : {"", "0", "-3"}) {
    // The empty value comes after the 500 that Pedido puts in the list, so it stands for a
    // parameter left blank. Zero and negative numbers are refused in the same way, even though
    // they are valid numbers.
    const std::string erro = Erro({{"pCodigoEmpresa", "2"}, {"pTermo", "3"}, {"pNumeroUltFolha", folha}});
    EXPECT_NE(erro.find("\"pNumeroUltFolha\""), std::string::npos) << folha << ": " << erro;
    EXPECT_NE(erro.find("folhas do livro"), std::string::npos) << erro;
  }
  // This route bypasses Pedido, so the last folio is missing altogether and not merely blank. The
  // program must end with status 1 and name the parameter on its error output, even though only
  // the opening term is asked for.
  CmdResult semFolha = RunCmd(Nrw() + " print " + kModulo + " --db " + Quote(Db) + " -p pCodigoEmpresa=2 -p pTermo=1");
  EXPECT_EQ(semFolha.Status, 1);
  EXPECT_NE(semFolha.Err.find("pNumeroUltFolha"), std::string::npos) << semFolha.Err;
  // From the command line.
  TempDir t;
  // Passes 500 as parameter and 320 as global, so folio 0320 in the file shows that the global
  // also wins on the command line. The book number is not given, and the book line then reads
  // 0001.
  CmdResult r = RunCmd(Nrw() + " print " + kModulo + " --db " + Quote(Db) +
                       " -p pCodigoEmpresa=2 -p pTermo=2 -p pNumeroUltFolha=500 --global pTermoNumeroFolha=320 " +
                       "--format text -o " + Quote(t / "t.txt"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(ReadFile(t / "t.txt").find("Livro: 0001 Página: 0320"), std::string::npos);
  // A --global argument must have the form name=value; one without the equals sign is reported
  // with its own message.
  EXPECT_NE(RunCmd(Nrw() + " print " + kModulo + " --db " + Quote(Db) + " --global semIgual").Err.find("sem '='"),
            std::string::npos);
}

TEST_F(Terms, BranchParameter) {
  // One branch: the companies that have it, with its data.
  auto dados = DaSecao(Linhas(Print({{"pCodigoEstab", "2"}, {"pTermo", "1"}}).Log), 9);
  // No company is selected here, so the print could cover all four. Nine lines mean that exactly
  // one company was printed: company 1, the only one in the fixture with a branch 2.
  ASSERT_EQ(dados.size(), 9u);
  EXPECT_EQ(dados[1]["Memorando2"], "Rua Augusta, 10");
  EXPECT_EQ(dados[4]["Memorando2"], "11.222.333/0002-62");
  // A list or a range: the head office of every company.
  for (const char* estab : {"1;2", "1-3", ""}) {
    auto linhas = Linhas(Print({{"pCodigoEstab", estab}, {"pTermo", "1"}}).Log);
    auto d = DaSecao(linhas, 9);
    // Four companies with nine lines each make 36. Company 1 comes first, and its address must be
    // the head office on Avenida Paulista and not branch 2's Rua Augusta, although "1;2" and "1-3"
    // both include branch 2.
    ASSERT_EQ(d.size(), 36u) << estab;
    EXPECT_EQ(d[1]["Memorando2"], "Avenida Paulista, 1578") << estab;
  }
  // Each item of a list has to be a whole number: "1;a" is refused for its second item and "2.5"
  // for its fraction. The message must name the parameter, so that the user can find the field.
  for (const char* estab : {"x", "1;a", "2.5"})
    EXPECT_NE(Erro({{"pCodigoEstab", estab}}).find("\"pCodigoEstab\""), std::string::npos) << estab;
  EXPECT_NE(Erro({{"pCodigoEmpresa", "1-x"}}).find("\"pCodigoEmpresa\""), std::string::npos);
}

TEST_F(Terms, ParametersRefusedBeforePrinting) {
  // A book number has to be a whole number from 1 up. The message quotes the value as typed, so an
  // empty one appears as a pair of quotes with nothing in between.
  for (const char* livro : {"", "0", "x", "1.5", "-2"})
    EXPECT_EQ(Erro({{"pNumeroLivro", livro}}), std::string("Parâmetro \"pNumeroLivro\" inválido: \"") + livro + "\".")
        << livro;
  EXPECT_EQ(Erro({{"pTermo", "4"}}), "Parâmetro \"pTermo\" inválido: \"4\".");
  // The text has the form of a date, but February has no day 31, so checking the pattern alone
  // would not be enough.
  EXPECT_EQ(Erro({{"pDataFinal", "31/02/2024"}}), "Parâmetro \"pDataFinal\" inválido: \"31/02/2024\".");
  EXPECT_EQ(Erro({{"pDataEncExercSocial", "x"}}), "Parâmetro \"pDataEncExercSocial\" inválido: \"x\".");
  // For the two signature parameters only the refusal is required; the wording of the message is
  // left free.
  EXPECT_NE(Erro({{"pAssinSocio", "a"}}), "<sem erro>");
  EXPECT_NE(Erro({{"pAssinCont", ""}}), "<sem erro>");
}

// A data answer of four items: the opening term walks to item 2 (one line,
// the legend left at the third item), the closing to item 1 (the same line);
// place and date take the missing items as empty.
TEST_F(Terms, ShortDataAnswerWalk) {
  TModulosAlterados m([](nlohmann::ordered_json& j) {
    // Replaces the script with a constant answer whose items are split by the separator "/-#%*&-/"
    // and alternate legend and value. Two pairs minus the unprinted last one leave a single line,
    // Nome with Empresa X.
    j["scripts"]["gemVDadosTermo"] = "return:Nome/-#%*&-/Empresa X/-#%*&-/Endereço/-#%*&-/Rua Y";
  });
  const auto linhas = Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "9"}}, 0, m.Path()).Log);
  for (int pagina : {1, 2}) {
    const auto d = DaSecao(linhas, 9, pagina);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["EtqLegenda"], "Nome " + Npqutil::RepeatChar(". ", 22));
    EXPECT_EQ(d[0]["Memorando2"], "Empresa X");
    EXPECT_EQ(DaSecao(linhas, 10, pagina)[0]["EtqLocalData"],
              pagina == 1 ? " (),  1 de janeiro de 2024" : " (),  31 de dezembro de 2024");
  }
}

// A long value is broken into lines; only the first carries its legend.
TEST_F(Terms, LongValueWrapsWithItsLegendOnce) {
  // The scripts run in the order of the list, so the update finds the fixture's rows. The database
  // belongs to this test alone, because the longer address would change what the other tests read
  // from the shared one.
  FixtureDb db({kFixture, R"SQL(
update ESTAB set ENDERECOESTAB = 'Avenida das Nações Unidas Conjunto Empresarial Torre Norte Bloco B',
  NUMENDERESTAB = '12901', COMPLENDERESTAB = 'Andar 17 Conjunto 1701 Sala de Reuniões do Departamento Jurídico e Contábil'
  where CODIGOEMPRESA = 2;
)SQL"});
  // "Avenida" appears twice on purpose: the first comes from street type 2 and the second from the
  // address column itself. The number follows a comma and the complement follows a dash.
  const std::string endereco =
      "Avenida Avenida das Nações Unidas Conjunto Empresarial Torre Norte Bloco B, 12901 - Andar 17 Conjunto 1701 "
      "Sala de Reuniões do Departamento Jurídico e Contábil";
  for (const char* grafico : {"0", "1"}) {
    const auto d = DaSecao(Linhas(db.Print(kModulo, {{"pCodigoEmpresa", "2"}, {"pTermo", "1"}, {"pNumeroLivro", "1"},
                                                     {"pImprimirGrafico", grafico}, {"pNumeroUltFolha", "500"}})
                                      .Log),
                           9);
    // The usual nine lines plus two continuation lines of the address make eleven, in both
    // layouts. The next legend, Bairro, therefore moves from position 2 to position 4.
    ASSERT_EQ(d.size(), 11u) << grafico;
    EXPECT_EQ(d[1]["EtqLegenda"], "Endereço " + Npqutil::RepeatChar(". ", 18));
    EXPECT_EQ(d[2]["EtqLegenda"], "");
    EXPECT_EQ(d[3]["EtqLegenda"], "");
    EXPECT_EQ(d[1]["Memorando2"] + " " + d[2]["Memorando2"] + " " + d[3]["Memorando2"], endereco);
    EXPECT_EQ(d[4]["EtqLegenda"], "Bairro " + Npqutil::RepeatChar(". ", 20));
  }
}

// Three conditions must hold together: journal type 1, closing term 2 and a text that is not
// empty. The first case meets them all and each other case breaks exactly one, so a failure points
// to the condition that was lost.
TEST_F(Terms, AuxiliaryBookLineOfAClosingJournalOnly) {
  struct Caso {
    const char* Tipo;
    const char* Termo;
    const char* Aux;
    int Linhas;
  } casos[] = {{"1", "2", "Livro auxiliar: Registro de Duplicatas nº 3", 1},
               {"1", "2", "", 0},
               {"2", "2", "Livro auxiliar: Registro de Duplicatas nº 3", 0},
               {"1", "1", "Livro auxiliar: Registro de Duplicatas nº 3", 0}};
  for (const Caso& c : casos)
    for (const char* grafico : {"0", "1"}) {
      const auto l = DaSecao(Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTermo", c.Termo}, {"pTipoLivroImp", c.Tipo},
                                           {"pLivroAux", c.Aux}, {"pImprimirGrafico", grafico},
                                           {"pNumeroUltFolha", "3"}})
                                        .Log),
                             12);
      ASSERT_EQ(int(l.size()), c.Linhas) << c.Tipo << c.Termo << grafico;
      if (c.Linhas) {
        // The printed object has the same name as the parameter and must show its text unchanged.
        EXPECT_EQ(l[0]["pLivroAux"], c.Aux);
      }
    }
}

// The scripts' queries run on PostgreSQL as on SQLite (markers bound as
// values the server types by where they stand).
TEST_F(Terms, PostgreSqlPrintsTheSameAsSqlite) {
  // The comparison needs a PostgreSQL server named by the environment. Without one the test is
  // skipped rather than failed, so a machine without a server can still run the suite.
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwtermos");
  {
    // The connection that fills the schema lives only in this inner block and is gone before the
    // prints start; they reach the same schema through its address.
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture);
  }
  // Turns each text into "section object text", so comparing the two vectors also compares the
  // order and the object names, and a mismatch shows where it stands.
  auto textos = [](const TPrintLog& log) {
    std::vector<std::string> out;
    for (const TLinha& l : Linhas(log))
      for (const auto& [nome, texto] : l.Texts) out.push_back(std::to_string(l.Number) + " " + nome + " " + texto);
    return out;
  };
  // Type 1 takes the registry wording and type 4 the farm wording, so both variants are compared
  // between the two databases.
  for (const char* tipo : {"1", "4"}) {
    TParams p = {{"pTermo", "3"}, {"pNumeroUltFolha", "499"}, {"pTipoLivroImp", tipo}, {"pImprimirGrafico", "1"},
                 {"pDataEncExercSocial", "31/12/2024"}, {"pNumeroLivro", "2"}, {"pAssinSocio", "1"}};
    TPrintResult a = PrintModule(kModulo, Db, p);
    TPrintResult b = PrintModule(kModulo, schema.Uri(), p);
    // No company is selected, so four companies with two terms each give at least 8 pages. Without
    // this check, two empty prints would compare as equal.
    EXPECT_GT(a.Log.Pages.size(), 7u);
    EXPECT_EQ(textos(b.Log), textos(a.Log)) << tipo;
  }
}

// ---------------------------------------------------------------- front and back

int ContarLinhasBrancas(const std::vector<TLinha>& linhas, int pagina) { return int(DaSecao(linhas, 14, pagina).size()); }

// With front and back on, the opening gets a second page that repeats its title and is filled with
// crossed-out lines instead of the term text. pIncluiNumeracaoVerso decides only whether that page
// shows folio 0002; without it the book line is still printed, but empty.
TEST_F(Terms, BackOfTheOpeningFolio) {
  for (const char* numerar : {"0", "1"}) {
    TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pTermo", "1"}, {"pImprimeFrenteVerso", "1"},
                            {"pIncluiNumeracaoVerso", numerar}});
    const auto linhas = Linhas(r.Log);
    ASSERT_EQ(r.Log.Pages.size(), 2u);
    // 25 lines of asterisks, one line with the notice and 25 more of asterisks make 51. The notice
    // is therefore at index 25.
    EXPECT_EQ(ContarLinhasBrancas(linhas, 2), 51);
    const auto b = DaSecao(linhas, 14, 2);
    EXPECT_EQ(b[25]["EtiSemMovimento"], "        E M    B R A N C O       ");
    // Counted in characters, blanks included: 8 in front, 3 and 11 for the two spaced words, 4
    // between them and 7 behind make 33. Trimming either side would move the notice off its place.
    EXPECT_EQ(Utf8Length(b[25]["EtiSemMovimento"]), 33);
    // Samples the first and last line of both asterisk blocks, which catches a notice that has
    // slipped by one line.
    for (int i : {0, 24, 26, 50}) EXPECT_EQ(b[std::size_t(i)]["EtiSemMovimento"], "**");
    EXPECT_EQ(TitulosTermo(linhas)[1], "T E R M O    D E    A B E R T U R A");
    EXPECT_EQ(LinhasLivro(linhas)[1], std::string(numerar) == "1" ? " Livro: 0007 Folha: 0002" : "");
    EXPECT_TRUE(DaSecao(linhas, 8, 2).empty());
  }
  // Landscape paper: 15 lines above and below.
  TModulosAlterados paisagem([](nlohmann::ordered_json& j) {
    // The flag and both dimensions are changed together, so the definition describes one
    // consistent page. With 15 lines on each side of the notice the back page then has 31 lines.
    j["page"]["landscape"] = true;
    j["page"]["width"] = 1123;
    j["page"]["height"] = 794;
  });
  const auto linhas =
      Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTermo", "1"}, {"pImprimeFrenteVerso", "1"}}, 0, paisagem.Path()).Log);
  EXPECT_EQ(ContarLinhasBrancas(linhas, 2), 31);
}

// With front and back, a closing term due on odd folio 499 is preceded by a reserved page. When
// backs are numbered, that page takes 0499 and the closing moves to 0500; when they are not, the
// reserved page shows no folio and the closing keeps 0499. Folio 500 is even, so the closing
// prints alone.
TEST_F(Terms, ReservedPageBeforeAClosingTermOnAnOddFolio) {
  struct Caso {
    const char* Folha;
    const char* Numerar;
    int Paginas;
    const char* Encerramento;
  } casos[] = {{"499", "1", 2, " Livro: 0007 Folha: 0500"},
               {"499", "0", 2, " Livro: 0007 Folha: 0499"},
               {"500", "1", 1, " Livro: 0007 Folha: 0500"}};
  for (const Caso& c : casos) {
    TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pTermo", "2"}, {"pImprimeFrenteVerso", "1"},
                            {"pIncluiNumeracaoVerso", c.Numerar}, {"pNumeroUltFolha", c.Folha}});
    const auto linhas = Linhas(r.Log);
    ASSERT_EQ(int(r.Log.Pages.size()), c.Paginas) << c.Folha << c.Numerar;
    // The closing is read from the end of the list because the reserved page, when there is one,
    // comes before it.
    EXPECT_EQ(LinhasLivro(linhas).back(), c.Encerramento) << c.Folha << c.Numerar;
    EXPECT_EQ(TitulosTermo(linhas).back(), "T E R M O    D E    E N C E R R A M E N T O");
    if (c.Paginas == 2) {
      EXPECT_EQ(TitulosTermo(linhas)[0], "");
      EXPECT_EQ(LinhasLivro(linhas)[0], std::string(c.Numerar) == "1" ? " Livro: 0007 Folha: 0499" : "");
      EXPECT_EQ(ContarLinhasBrancas(linhas, 1), 51);
      // The folio range inside the sentence has to follow the same shift as the book line;
      // otherwise the term would name a last folio other than its own.
      EXPECT_NE(TextoTermo(linhas, 2).find(std::string("a ") + (std::string(c.Numerar) == "1" ? "0500" : "0499")),
                std::string::npos);
    }
  }
  // Without front and back, none.
  EXPECT_EQ(Print({{"pCodigoEmpresa", "1"}, {"pTermo", "2"}, {"pNumeroUltFolha", "499"}}).Log.Pages.size(), 1u);
}

// Counts are for two companies. Both terms on the front only give 2 x 2 = 4 pages. With front and
// back each company has the opening, its back and the closing, so 2 x 3 = 6. Last folio 10 is
// even, which keeps reserved pages out of the count.
TEST_F(Terms, PageEndsForEachKindOfTerm) {
  struct Caso {
    const char* Termo;
    const char* FrenteVerso;
    int Paginas;
  } casos[] = {{"1", "0", 2}, {"2", "0", 2}, {"3", "0", 4}, {"1", "1", 4}, {"3", "1", 6}};
  for (const Caso& c : casos)
    for (const char* grafico : {"0", "1"}) {
      TPrintResult r = Print({{"pCodigoEmpresa", "1-2"}, {"pTermo", c.Termo}, {"pImprimeFrenteVerso", c.FrenteVerso},
                              {"pNumeroUltFolha", "10"}, {"pImprimirGrafico", grafico}});
      const auto linhas = Linhas(r.Log);
      SCOPED_TRACE(std::string("termo ") + c.Termo + " fv " + c.FrenteVerso + " grafico " + grafico);
      ASSERT_EQ(int(r.Log.Pages.size()), c.Paginas);
      // One term or one back page per page, and in the graphic layout each
      // page closed by its line.
      for (const TPrintPage& p : r.Log.Pages) {
        // Section 20 is also printed on back pages, so exactly one per page rules out both an
        // empty extra page and two terms sharing a page.
        EXPECT_EQ(DaSecao(linhas, 20, p.Index).size(), 1u) << p.Index;
        EXPECT_EQ(DaSecao(linhas, 16, p.Index).size(), std::string(grafico) == "1" ? 1u : 0u) << p.Index;
      }
    }
}

// ---------------------------------------------------------------- signatures, cancel, empty

TEST_F(Terms, SignaturesAndOneNoticePerCompany) {
  // Company 1 has a legal representative in the fixture and company 2 has nobody. The notice is
  // expected once although company 2 prints two terms, and it cites the final date of the period,
  // not the opening's date.
  TPrintResult r = Print({{"pCodigoEmpresa", "1-2"}, {"pTermo", "3"}, {"pAssinSocio", "1"}, {"pNumeroUltFolha", "4"}});
  const auto linhas = Linhas(r.Log);
  const auto assin = DaSecao(linhas, 13);
  ASSERT_EQ(assin.size(), 2u);  // company 1's two terms; company 2 has no partner
  // A single signer is placed in position 2. When the accountant signs as well, the partner moves
  // to position 1 and the accountant takes position 3, as the next print checks.
  EXPECT_EQ(assin[0]["AssinNome2"], "Ana Souza");
  EXPECT_EQ(assin[0]["AssinInscr2"], "CPF: 529.982.247-25");
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Text,
            "Empresa: 0002 Beta Comércio S.A. - Nenhum sócio em exercício em 31/12/2024 para assinar.");
  // The accountant too.
  const auto comContador = DaSecao(Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTermo", "1"}, {"pAssinSocio", "1"},
                                                 {"pAssinCont", "1"}, {"pCodigoCont", "1"}})
                                              .Log),
                                   13);
  ASSERT_EQ(comContador.size(), 1u);
  EXPECT_EQ(comContador[0]["AssinNome1"], "Ana Souza");
  EXPECT_EQ(comContador[0]["AssinNome3"], "Carlos Lima");
  // Nobody signs: no block, no notice.
  TPrintResult sem = Print({{"pCodigoEmpresa", "1-2"}, {"pTermo", "3"}, {"pNumeroUltFolha", "4"}});
  EXPECT_TRUE(DaSecao(Linhas(sem.Log), 13).empty());
  EXPECT_TRUE(DaSecao(Linhas(sem.Log), 11).empty());
  EXPECT_TRUE(sem.Log.Messages.empty());
}

// The second argument of Print requests the cancellation; its default of 0 lets the other tests
// run to the end. Both pages of company 1 are there, so the cancel takes effect between companies
// and does not leave an opening without its closing.
TEST_F(Terms, CancelAfterTheFirstCompany) {
  TPrintResult r = Print({{"pTermo", "3"}, {"pNumeroUltFolha", "4"}}, 1);
  EXPECT_TRUE(r.Log.Cancelled);
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  for (const TLinha& l : DaSecao(Linhas(r.Log), 9))
    if (StartsText("Empresa", l["EtqLegenda"])) {
      EXPECT_EQ(l["Memorando2"], "Alfa Indústria Ltda");
    }
}

// Company 99 is not in the fixture, and such a print ends with no pages and no message rather than
// an error. The second half checks that the section handlers are cleared after a run with nothing
// to print as well as after a normal one.
TEST_F(Terms, NoCompanyPrintsNothingAndLeavesNoHandler) {
  TPrintResult r = Print({{"pCodigoEmpresa", "99"}});
  EXPECT_TRUE(r.Log.Pages.empty());
  EXPECT_TRUE(r.Log.Messages.empty());
  for (const char* empresa : {"99", "1"}) {
    TFormOptions opt;
    opt.Module = kModulo;
    opt.ModulesDir = ModulesDir();
    opt.Database = Db;
    // Drives the module through a form session instead of PrintReport, because the report object
    // has to be inspected after the print. The parameters are set one by one, and the session must
    // stay alive while objeto is in use.
    TFormSession f(opt);
    f.AplicarGlobais();
    f.Alterar("pCodigoEmpresa", empresa);
    f.Alterar("pImprimirGrafico", "1");
    f.Alterar("pNumeroUltFolha", "500");
    TnrwBaseDll* objeto = f.ReportObject();
    objeto->ImprimirInterno();
    // Both handlers must be empty after the run. One left behind would still be called by a later
    // print on the same report object.
    EXPECT_FALSE(objeto->Report->OnAfterSection) << empresa;
    EXPECT_FALSE(objeto->Report->OnBeforeSection) << empresa;
  }
}

// ---------------------------------------------------------------- demo data

class TermsDemo : public ::testing::Test {
protected:
  // Uses a generated demo database instead of the small fixture. It is made once for the suite
  // with 4000 entries, enough for company 3's journal to run over more than one page, which the
  // first test asserts.
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    TDemoOptions o;
    o.Entries = 4000;
    CopyDemoDatabase(Db, o);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* TermsDemo::Dir = nullptr;
std::string TermsDemo::Db;

// Company 3's 2024 journal with book 7 from folio 2; its last folio closes the book.
TEST_F(TermsDemo, ClosingTermOfTheJournalNamesItsLastFolio) {
  // Follows the real order of work: the journal is printed first, from folio 2 because folio 1
  // belongs to the opening term, and its last folio is then handed to the terms.
  TPrintResult diario = PrintModule("nRptJournal", Db,
                                    {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                     {"pInclLivroFol", "1"}, {"pImpFolhaInicial", "1"}, {"pNumeroLivro", "7"},
                                     {"pNumeroFolha", "2"}});
  ASSERT_GT(diario.Log.Pages.size(), 1u);
  // The first page is already folio 2, hence the minus one: a journal of 10 pages ends on folio
  // 11.
  const int ultima = 2 + int(diario.Log.Pages.size()) - 1;
  const std::string f4 = FormatFloat("0000", ultima);
  // Searches the texts of the last page for the computed folio. This confirms the arithmetic
  // against what the journal printed before the number is used for the closing term.
  bool mostra = false;
  for (const TPrintSection& s : diario.Log.Pages.back().Sections)
    for (const TPrintObject& o : s.Objects) mostra = mostra || o.Text.find("Folha: " + f4) != std::string::npos;
  EXPECT_TRUE(mostra) << "the journal's last page is folio " << f4;

  TPrintResult r = PrintModule(kModulo, Db,
                               {{"pCodigoEmpresa", "3"}, {"pTermo", "3"}, {"pNumeroLivro", "7"},
                                {"pNumeroUltFolha", std::to_string(ultima)}, {"pDataInicial", "01/01/2024"},
                                {"pDataFinal", "31/12/2024"}});
  const auto linhas = Linhas(r.Log);
  EXPECT_EQ(LinhasLivro(linhas), (std::vector<std::string>{" Livro: 0007 Folha: 0001", " Livro: 0007 Folha: " + f4}));
  const std::string inicio = "Contém este livro " + std::to_string(ultima) +
                             " folhas, numeradas tipograficamente de 0001 a " + f4 +
                             ", que serviu de Livro Diário número 7 de José Batista Ferreira, inscrito no CPF";
  // rfind with position 0 tests whether the text begins with inicio. The registration number after
  // it is left out of the comparison, and the period at the end is checked separately.
  EXPECT_EQ(TextoTermo(linhas, 2).rfind(inicio, 0), 0u) << TextoTermo(linhas, 2);
  EXPECT_NE(TextoTermo(linhas, 2).find("relativo ao período de 01/01/2024 a 31/12/2024."), std::string::npos);
}

TEST_F(TermsDemo, EachCompanyAndBookReadsRight) {
  // Company 2's head office in Maceió, at the Junta Comercial.
  const auto linhas = Linhas(PrintModule(kModulo, Db,
                                         {{"pCodigoEmpresa", "2"}, {"pTermo", "1"}, {"pDataInicial", "05/03/2024"}, {"pNumeroUltFolha", "500"}})
                                 .Log);
  // The opening is dated with the initial date given, and the day loses its leading zero:
  // 05/03/2024 becomes 5 de março.
  EXPECT_EQ(DaSecao(linhas, 10)[0]["EtqLocalData"], "Maceió (AL),  5 de março de 2024");
  EXPECT_EQ(DaSecao(linhas, 9)[7]["EtqLegenda"], "Registrado na Junta Comercial ");
  // Company 4 at a Cartório with its folio word.
  const auto c4 = Linhas(PrintModule(kModulo, Db, {{"pCodigoEmpresa", "4"}, {"pTermo", "1"}, {"pNumeroUltFolha", "500"}}).Log);
  EXPECT_EQ(DaSecao(c4, 9)[7]["EtqLegenda"], "Registrado no Cartório " + Npqutil::RepeatChar(". ", 4));
  // No book number is passed, so the line shows book 0001.
  EXPECT_EQ(LinhasLivro(c4)[0], " Livro: 0001 Página: 0001");
  // The rural producer's farm.
  const auto c3 = Linhas(PrintModule(kModulo, Db, {{"pCodigoEmpresa", "3"}, {"pTermo", "1"}, {"pTipoLivroImp", "4"}, {"pNumeroUltFolha", "500"}}).Log);
  EXPECT_EQ(DaSecao(c3, 9)[7]["Memorando2"], "Fazenda Boa Esperança");
}

// ---------------------------------------------------------------- layout guard

const char* kNomesLongos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values
  (9, 'Companhia Brasileira de Distribuição de Produtos Alimentícios e Bebidas do Nordeste e Centro-Oeste');
insert into MUNICIPIO (SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC) values ('MG', 3100000, 'São João das Missões do Vale do Jequitinhonha');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, ORGAOREGIST,
  DATAREGIST, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB, COMPLENDERESTAB, BAIRROENDERESTAB)
  values (9, 1, 'Matriz', 2, '11222333000181', '0012345678901234', '31200098765432109876', 'Junta Comercial', '2001-02-03',
  'MG', 3100000, 2, 'Presidente Juscelino Kubitschek de Oliveira Avenida Marginal Norte', '99999',
  'Bloco Administrativo Central Torre Sul Andar Vinte e Dois', 'Distrito Industrial Doutor Waldemar de Almeida Prado');
insert into ESTABHISTORICO (CODIGOEMPRESA, CODIGOESTAB, DATAHISTORICO, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD)
  values (9, 1, '2001-02-03', 'Matriz', 2, '11222333000181', '0012345678901234');
)SQL";

// Checks each section for overlapping texts and each visible text for its fit. It returns void
// because ASSERT_FALSE leaves by a plain return; that return ends only this function, and the
// calling test goes on with its next layout. The caso text is the only clue to which print failed.
void VerificarLayout(const TPrintLog& log, const std::string& caso) {
  ASSERT_FALSE(log.Pages.empty()) << caso;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << caso << " section " << s.Number << ": " << o;
      for (const TPrintObject& o : s.Objects) {
        if (!o.Visible || o.Text.empty()) continue;
        // The first limit counts characters at 6 units each and the second measures the text in
        // its own font; a text has to meet both. Utf8Length counts accented letters once, so
        // Maceió needs 36 units and not 42.
        EXPECT_LE(Utf8Length(o.Text) * 6, o.Width) << caso << " " << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        // The small allowance absorbs rounding in the floating-point measure, so a text that fills
        // its box exactly still passes.
        EXPECT_LE(MeasureTextWidth(o.Text, o.Font), o.Width + 0.01)
            << caso << " " << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        // A line break inside an object would get past the width checks, so wrapped text has to
        // arrive as separate sections.
        EXPECT_EQ(o.Text.find('\n'), std::string::npos) << caso << " " << o.Name;
      }
    }
}

TEST_F(TermsDemo, LayoutGuardBothLayouts) {
  // Holds one company whose name, city, address and registry number are long, to press the limits
  // that the demo companies may not reach.
  FixtureDb longos({kNomesLongos});
  for (const char* grafico : {"0", "1"}) {
    // The options are chosen to bring out as many sections as possible. Odd folio 499 with
    // numbered backs adds a reserved page to the opening's back page, and company 3 takes the
    // rural book so that the farm line is measured too.
    for (int empresa = 1; empresa <= 4; ++empresa)
      VerificarLayout(PrintModule(kModulo, Db,
                                  {{"pCodigoEmpresa", std::to_string(empresa)}, {"pTermo", "3"},
                                   {"pTipoLivroImp", empresa == 3 ? "4" : "1"}, {"pImprimirGrafico", grafico},
                                   {"pImprimeFrenteVerso", "1"}, {"pIncluiNumeracaoVerso", "1"}, {"pAssinSocio", "1"},
                                   {"pAssinCont", "1"}, {"pCodigoCont", "1"}, {"pNumeroUltFolha", "499"},
                                   {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."},
                                   {"pLivroAux", "Livro auxiliar: Registro de Duplicatas número 3"}})
                          .Log,
                      std::string("demo ") + std::to_string(empresa) + " grafico " + grafico);
    VerificarLayout(longos.Print(kModulo, {{"pTermo", "3"}, {"pImprimirGrafico", grafico}, {"pNumeroUltFolha", "12"},
                                           {"pDataEncExercSocial", "31/12/2024"}})
                        .Log,
                    std::string("nomes longos grafico ") + grafico);
  }
}

// ---------------------------------------------------------------- script statements

class ScriptStatements : public ::testing::Test {
protected:
  // Unlike the fixtures above, each test gets a fresh database. The data module receives only a
  // plain pointer to the connection, so Conn has to outlive its use there.
  void SetUp() override {
    Conn = CreateSchemaDb(*Dir / "s.sqlite");
    Conn->ExecuteScript(kFixture);
    nDMConexao::SetConnection(Conn.get());
  }
  // Takes the pointer back before the members are destroyed, so the data module is not left with a
  // connection that no longer exists.
  void TearDown() override { nDMConexao::SetConnection(nullptr); }
  // Runs one script body in a minimal report that has a single parameter, pTipo with default 2,
  // and no sections. The report is kept in R so that a test can look at the parameters a script
  // has set; the next Run replaces it.
  std::string Run(const std::string& corpo, const std::vector<std::string>& args) {
    TReportDefinition d = TReportDefinition::LoadFromText(
        R"({"params": [{"name": "pTipo", "default": "2", "kind": "int"}], "sections": []})", "teste");
    d.Scripts = {{"f", corpo}};
    R = std::make_unique<TnrwReport>(std::move(d));
    return R->Schema()->Run(R->Schema()->RepVar("f"), args);
  }
  std::string Erro(const std::string& corpo, const std::vector<std::string>& args) {
    try {
      Run(corpo, args);
    } catch (const Exception& e) {
      return e.what();
    }
    return "<sem erro>";
  }
  // Members are destroyed in reverse order: the report first, then the connection, then the folder
  // with the database file. Changing the declaration order would change that.
  std::unique_ptr<TempDir> Dir = std::make_unique<TempDir>();
  std::unique_ptr<TnConnection> Conn;
  std::unique_ptr<TnrwReport> R;
};

// Argument 1 selects company 1, argument 2 limits the registry date and pTipo brings its default
// 2, so only branch 2 of 03/08/2015 is found. With the limit 01/01/2000 the same query finds no
// row.
TEST_F(ScriptStatements, QueryBindsArgumentsAndParametersAndFormatsTokens) {
  const std::string q =
      "query:select E.NOMEEMPRESA, F.TIPOINSCR, F.INSCRFEDERAL, F.DATAREGIST, F.CODIGOESTAB from EMPRESA E join ESTAB "
      "F on F.CODIGOEMPRESA = E.CODIGOEMPRESA where E.CODIGOEMPRESA = :1 and F.DATAREGIST <= :2 and F.CODIGOESTAB = "
      ":pTipo;";
  // A token may format a field or an argument: {$3|0000} turns 7 into 0007. The inscr format takes
  // the document type from a second field, TIPOINSCR, to choose the mask. A doubled brace or
  // dollar sign gives one literal character.
  EXPECT_EQ(Run(q + "return:{NOMEEMPRESA} {TIPOINSCR|tipoinscr} {INSCRFEDERAL|inscr:TIPOINSCR} {DATAREGIST|extenso} "
                    "{DATAREGIST|'em 'dd/mm/yyyy} {CODIGOESTAB|0000} {$3|0000} {$2|extenso} {{x} $$",
                {"1", "31/12/2020", "7"}),
            "Alfa Indústria Ltda CNPJ 11.222.333/0002-62 3 de agosto de 2015 em 03/08/2015 0002 0007 31 de dezembro "
            "de 2020 {x} $");
  // No row: the fields are empty, whatever their format.
  EXPECT_EQ(Run(q + "return:[{NOMEEMPRESA}][{DATAREGIST|extenso}][{INSCRFEDERAL|inscr:TIPOINSCR}]", {"1", "01/01/2000"}),
            "[][][]");
  // Values are bound, never pasted: a quote in an argument is just text.
  EXPECT_EQ(Run("query:select count(*) as N from EMPRESA where NOMEEMPRESA = :1;return:{N}", {"x' or '1'='1"}), "0");
  // Field values and arguments are not scanned for tokens.
  EXPECT_EQ(Run("query:select :1 as T from EMPRESA where CODIGOEMPRESA = 1;set:R1={T};return:$1", {"{NOMEEMPRESA}"}),
            "{NOMEEMPRESA}");
  // The value stored by set: has to be the literal text with its braces. If inserted values were
  // scanned again, the token inside it would be looked up as a field.
  EXPECT_EQ(R->GetParams()->GetValues("R1"), "{NOMEEMPRESA}");
  // A later query's field replaces the earlier one.
  EXPECT_EQ(Run("query:select 'a' as X, 'b' as Y from EMPRESA where CODIGOEMPRESA = 1;query:select 'c' as X from "
                "EMPRESA where CODIGOEMPRESA = 1;return:{X}{Y}",
                {}),
            "cb");
}

// Each message has to contain the piece of script at fault, so that the author of a definition can
// find it.
TEST_F(ScriptStatements, Faults) {
  EXPECT_NE(Erro("return:{NADA}", {}).find("{NADA}"), std::string::npos);
  EXPECT_NE(Erro("query:select 1 as A from EMPRESA where CODIGOEMPRESA = :pNaoExiste", {}).find(":pNaoExiste"),
            std::string::npos);
  EXPECT_NE(Erro("return:{A", {}).find("'{' sem '}'"), std::string::npos);
  // The number 1 is not a date, so writing it out in words as one must fail, and the message has
  // to name the format.
  EXPECT_NE(Erro("query:select 1 as D;return:{D|extenso}", {}).find("extenso"), std::string::npos);
  // Here the database rejects the statement. Its wording depends on the database, so only the
  // presence of an error is checked.
  EXPECT_NE(Erro("query:select 1 from TABELA_INEXISTENTE", {}), "<sem erro>");
}

}  // namespace

namespace {
// Company 1's head office changed its state registration on 03/06/2024.
const char* const kNovaInscricao = R"SQL(
insert into ESTABHISTORICO (CODIGOEMPRESA, CODIGOESTAB, DATAHISTORICO, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD)
  values (1, 1, '2024-06-03', 'Alfa Matriz', 2, '11222333000181', '220000009');
)SQL";

// Drops everything but the digits, so registrations printed with different masks or with a label
// in front can be compared as the same number.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}
}  // namespace

// Both layouts: the header and the registry data of a term show the one
// state registration in force on the term's date (the opening's 01/01/2024,
// the closing's 31/12/2024).
TEST(TermsRegistration, HeaderAndBodyShowTheRegistrationInForceOnTheTermsDate) {
  // The second script adds a later history row, so company 1 has one registration from 2010-03-01
  // and another from 2024-06-03. The opening date falls before the change and the closing date
  // after it.
  FixtureDb db({kFixture, kNovaInscricao});
  for (const char* grafico : {"0", "1"}) {
    SCOPED_TRACE(std::string("gráfico ") + grafico);
    TPrintResult r = db.Print(kModulo, {{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "40"},
                                        {"pNumeroLivro", "7"}, {"pDataInicial", "01/01/2024"},
                                        {"pDataFinal", "31/12/2024"}, {"pImprimirGrafico", grafico}});
    // Sets merge equal values, so a term whose pages agree ends up with one element. Two elements
    // mean that header and body differ, and an empty set means that no registration was printed.
    std::vector<std::set<std::string>> porTermo;  // the registrations each term's pages show
    for (const TPrintPage& p : r.Log.Pages) {
      std::set<std::string> vistas;
      bool termo = false;
      for (const TPrintSection& s : p.Sections) {
        const std::string legenda = Text(s, "EtqLegenda");
        // In the registry data the legend and the number are separate objects, so the legend
        // identifies the line and the number is read from Memorando2.
        if (s.Number == 9 && legenda.rfind("Inscrição Estadual", 0) == 0) vistas.insert(Digitos(Text(s, "Memorando2")));
        for (const TPrintObject& o : s.Objects) {
          // In the header the label and the number share one text, with a colon after the label.
          // The body's legend is followed by a blank and dots, so it does not match this prefix.
          if (o.Text.rfind("Inscrição Estadual: ", 0) == 0) vistas.insert(Digitos(o.Text));
          // The spaced-out word marks a page as part of a term. Pages without it are left out, so
          // porTermo has one entry per term page, the opening first.
          if (o.Text.find("T E R M O") != std::string::npos) termo = true;
        }
      }
      if (termo) porTermo.push_back(vistas);
    }
    ASSERT_EQ(porTermo.size(), 2u);
    EXPECT_EQ(porTermo[0], (std::set<std::string>{"110042490114"}));
    EXPECT_EQ(porTermo[1], (std::set<std::string>{"220000009"}));
  }
}
