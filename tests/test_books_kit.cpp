// The books kit and the report utilities the legal books and statements share:
// the header object (book and folio numbering, header sections, recognition
// text), the signature block, the striping of the graphic layout, logos,
// currency conversion and the IFRS and functional-currency options. Printed
// in-process on a small report definition and a fixture database; a last
// group checks the demo database.
#include <gtest/gtest.h>

#include <memory>

#include "db/demo_generator.h"
#include "host/books/assinaturas.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "host/report/definition.h"
#include "host/report/nrwutilapp.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Only the first eight bytes carry meaning, the PNG signature; the 24 zero bytes bring the string
// to 32. The explicit length keeps construction by size, and code that handles this value must not
// treat it as a C string, because it would stop at the first zero byte.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');

// The rows are chosen as edge cases. Partner 3 of company 1 leaves on 2022-06-30, company 3 has no
// partners at all, and company 2 has neither complement nor street. Currency 2 has no rate between
// 3 and 10 January, and currency 3 has none at all. Account 115 lies inside the customer range but
// is of type 1, while 305 lies outside both ranges and is linked by a row of its own. Changing a
// row changes the expected values of several tests below.
const char* kFixture = R"SQL(
insert into TIPOLOGRADOURO values (1, 'Rua');
insert into TIPOLOGRADOURO values (2, 'Avenida');
insert into MUNICIPIO values ('AL', 2704302, 'Maceió');
insert into MUNICIPIO values ('PE', 2611606, 'Recife');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (2, 'Beta Comércio S.A.');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (3, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, TIPOINSCR, INSCRFEDERAL, SIGLAESTADO, CODIGOMUNIC,
                   CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB, COMPLENDERESTAB, BAIRROENDERESTAB, CEPENDERESTAB)
  values (1, 1, 'Alfa - Matriz', 'MATRIZ', 2, '11222333000181', 'AL', 2704302, 1, 'das Flores', '120', 'Sala 4', 'Centro', '57020050');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, TIPOINSCR, INSCRFEDERAL, SIGLAESTADO, CODIGOMUNIC,
                   CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB)
  values (1, 2, 'Filial Centro', 'CENTRO', 2, '11222333000262', 'PE', 2611606, 2, 'Boa Viagem', '500');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, TIPOINSCR, INSCRFEDERAL, SIGLAESTADO)
  values (2, 1, 1, '12345678909', 'AL');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, TIPOINSCR, INSCRFEDERAL) values (3, 1, 2, '33444555000100');
insert into CFGEMPRESAGEM (CODIGOEMPRESA, USALINHAASSINATURA) values (1, 1);
insert into CFGEMPRESAGEM (CODIGOEMPRESA, USALINHAASSINATURA) values (2, 0);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL, DATAINICIOSOCIO, DATAFIMSOCIO) values
  (1, 1, 'Roberto Prado', 1, '52998224725', '2', '1', '2012-03-01', null),
  (1, 2, 'Helena Prado', 1, '11144477735', '1', '1', '2012-03-01', null),
  (1, 3, 'Marcos Teixeira', 1, '12345678909', '1', '1', '2012-03-01', '2022-06-30'),
  (1, 4, 'Atlântico Participações S.A.', 2, '11222333000181', '1', '0', '2015-01-01', null),
  (2, 1, 'Lúcia Brandão', 1, '52998224725', '2', '0', null, null);
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG) values (1, 'Patrícia Santos', '11144477735', 'SP-123456/O-8');
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG) values (2, 'Escritório Contábil Ltda', '11222333000181', 'AL-004321/O-2');
insert into MOEDA values (1, 'Real', 'R$', 1);
insert into MOEDA values (2, 'Dólar Americano', 'US$', 1);
insert into MOEDA values (3, 'Euro', '€', 1);
insert into MOEDA values (4, 'Unidade Fiscal do Estado', 'UFE', 2);
insert into COTACAO values (2, '2024-01-02', 5.0);
insert into COTACAO values (2, '2024-01-03', 5.1);
insert into COTACAO values (2, '2024-01-10', 4.9);
insert into COTACAO values (4, '2024-01-01', 4.0);
insert into CFGIFRSCTB values (1, 1, '2024-01-01', 1, 2, '2024-01-01');
insert into CFGIFRSCTB values (2, 0, null, 0, null, null);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 0, 1),
  (1, 2, '1.1', 'CIRCULANTE', 1, 1, 0, 1),
  (1, 3, '1.1.01', 'Caixa', 2, 1, 1, 1),
  (1, 4, '1.1.02', 'Bancos', 2, 1, 0, 1),
  (1, 5, '1.2', 'NÃO CIRCULANTE', 1, 1, 0, 1),
  (1, 6, '1.2.01', 'Conta desativada', 2, 1, 1, 9),
  (1, 7, '1.10', 'OUTROS', 1, 1, 0, 1),
  (1, 110, '1.1.03', 'Cliente A', 2, 1, 0, 1),
  (1, 111, '1.1.04', 'Cliente B', 2, 1, 0, 1),
  (1, 115, '1.1.05', 'Clientes diversos', 1, 1, 0, 1),
  (1, 210, '2.1.01', 'Fornecedor X', 2, -1, 0, 1),
  (1, 305, '2.1.09', 'Fornecedor Y', 2, -1, 0, 1);
insert into GRUPESSOA values (1, 'Clientes e Fornecedores', 110, 119, 210, 219);
insert into GRUPESSOACONTACTB values (1, 1, null, 305);
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGOGRUPESSOA) values (1, 1);
)SQL";

// Printable height 300: header 40, so seven lines of 35 fit under it.
const char* kDefinicao = R"({
 "title": "Livro de Teste",
 "page": {"width": 794, "height": 340, "margins": {"left": 38, "top": 20, "right": 38, "bottom": 20}},
 "params": [{"name": "pDataFinal", "default": "31/12/2024", "kind": "date"}],
 "variables": {"R1": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40, "objects": [
    {"kind": "label", "name": "EtqEmpresa", "caption": "[CabEmpresa]", "left": 0, "top": 0, "width": 400, "height": 12},
    {"kind": "label", "name": "EtqInscricao", "caption": "[CabInscricao]", "left": 0, "top": 12, "width": 300, "height": 12},
    {"kind": "label", "name": "EtqEstab", "caption": "[CabEstab]", "left": 300, "top": 12, "width": 300, "height": 12},
    {"kind": "label", "name": "EtqFolha", "caption": "[CabFolha]", "left": 500, "top": 0, "width": 218, "height": 12},
    {"kind": "label", "name": "EtqLivro", "caption": "[CabLivro]", "left": 500, "top": 24, "width": 218, "height": 12},
    {"kind": "label", "name": "EtqLivroFolha", "caption": "[CabLivroFolha]", "left": 0, "top": 24, "width": 300, "height": 12},
    {"kind": "label", "name": "Etiqueta5", "caption": "", "left": 300, "top": 24, "width": 200, "height": 12},
    {"kind": "image", "name": "ImgLogoEmpresa", "left": 680, "top": 0, "width": 38, "height": 38}]},
  {"number": 8, "name": "Linha", "height": 35, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14},
    {"kind": "shape", "name": "Coluna", "shape": "vline", "left": 310, "top": 2, "width": 1, "height": 20}]},
  {"number": 9, "name": "Espaço", "height": 10},
  {"number": 10, "name": "Cabeçalho comum", "height": 10},
  {"number": 11, "name": "Cabeçalho livro", "height": 10},
  {"number": 12, "name": "Títulos", "height": 10},
  {"number": 16, "name": "Reconhecimento", "height": 12, "objects": [
    {"kind": "memo", "name": "MemoRec", "caption": "", "left": 0, "top": 0, "width": 300, "height": 12}]},
  {"number": 17, "name": "Data", "height": 12, "objects": [
    {"kind": "label", "name": "DataRec", "caption": "", "left": 0, "top": 0, "width": 400, "height": 12}]},
  {"number": 20, "name": "Espaço assinaturas", "height": 10},
  {"number": 21, "name": "Assinaturas", "height": 40, "objects": [
    {"kind": "label", "name": "L1", "caption": "[AssinLinha1]", "left": 0, "top": 0, "width": 230, "height": 10},
    {"kind": "label", "name": "N1", "caption": "[AssinNome1]", "left": 0, "top": 10, "width": 230, "height": 10},
    {"kind": "label", "name": "C1", "caption": "[AssinCargo1]", "left": 0, "top": 20, "width": 230, "height": 10},
    {"kind": "label", "name": "I1", "caption": "[AssinInscr1]", "left": 0, "top": 30, "width": 230, "height": 10},
    {"kind": "label", "name": "L2", "caption": "[AssinLinha2]", "left": 240, "top": 0, "width": 230, "height": 10},
    {"kind": "label", "name": "N2", "caption": "[AssinNome2]", "left": 240, "top": 10, "width": 230, "height": 10},
    {"kind": "label", "name": "C2", "caption": "[AssinCargo2]", "left": 240, "top": 20, "width": 230, "height": 10},
    {"kind": "label", "name": "I2", "caption": "[AssinInscr2]", "left": 240, "top": 30, "width": 230, "height": 10},
    {"kind": "label", "name": "L3", "caption": "[AssinLinha3]", "left": 480, "top": 0, "width": 230, "height": 10},
    {"kind": "label", "name": "N3", "caption": "[AssinNome3]", "left": 480, "top": 10, "width": 230, "height": 10},
    {"kind": "label", "name": "C3", "caption": "[AssinCargo3]", "left": 480, "top": 20, "width": 230, "height": 10},
    {"kind": "label", "name": "I3", "caption": "[AssinInscr3]", "left": 480, "top": 30, "width": 230, "height": 10}]},
  {"number": 22, "name": "Fechamento", "height": 5}
 ]
})";

// Reduces a page to its section numbers in print order, so a test can compare a whole page layout
// with one list. Repeated sections stay repeated: a header followed by two lines gives 1, 8, 8.
std::vector<int> Numbers(const TPrintPage& p) {
  std::vector<int> out;
  for (const TPrintSection& s : p.Sections) out.push_back(s.Number);
  return out;
}

// One database is built for the whole suite and its connection is installed afresh for each test.
// The tests therefore share their rows: a test that wrote to the database would change what later
// ones read, so new cases should add fixture rows with codes not yet used.
class BooksKit : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    // The suite owns this connection through a plain static pointer, so release() hands over the
    // ownership and TearDownTestSuite has to delete it.
    Conn = CreateSchemaDb(*Dir / "books.sqlite").release();
    Conn->ExecuteScript(kFixture);
    // The logo goes in as a bound blob because the script is a C string, which could not hold the
    // zero bytes of the image. Only company 1 receives one; company 2 stays without, which the
    // logo test relies on.
    Conn->Execute("update EMPRESA set LOGOTIPOEMPRESA = :pLogo where CODIGOEMPRESA = 1", Variant::Blob(kPng));
  }
  static void TearDownTestSuite() {
    // The connection is closed before the temporary directory goes, since the database file lives
    // inside that directory.
    delete Conn;
    delete Dir;
  }
  void SetUp() override {
    nDMConexao::SetConnection(Conn);
    // Sets this value to a fixed text so that nothing printed from it can depend on the day the
    // test runs. TearDown clears the values again, so they do not leak into the next test.
    nDMDBXDataModel::SetValue("gDataEmissao", "13/12/2026");
  }
  void TearDown() override {
    nDMDBXDataModel::Clear();
    nDMConexao::SetConnection(nullptr);
  }

  // A report on the small definition with no header object attached. Section 1 still prints at the
  // top of its pages, so the page lists of the signature and stripe tests begin with 1 here too,
  // but no header sections follow it.
  static std::unique_ptr<TnrwReport> NovoRelatorio() {
    return std::make_unique<TnrwReport>(TReportDefinition::LoadFromText(kDefinicao, "/defs/nRptLivroTeste.json"));
  }

  static TempDir* Dir;
  static TnConnection* Conn;
};
TempDir* BooksKit::Dir = nullptr;
TnConnection* BooksKit::Conn = nullptr;

// A print run the way the books drive the header object: the after-section
// handler of section 1 prints the header; lines are section 8.
struct TImpressao {
  // The header object works on a raw pointer to this report, so the report has to outlive it.
  // Declaring R before Cab gives that order on destruction, and the destructor below also resets
  // Cab explicitly.
  std::unique_ptr<TnrwReport> R;
  std::unique_ptr<TnCabecalhoRelatorio> Cab;

  // The fields match the constructor arguments of the header object, and the defaults describe the
  // plainest run: page numbers, individual printing, first folio shown. An empty Secoes and a
  // Secao of -1 mean that no header sections are printed after section 1.
  struct TOpcoes {
    bool Logo = false, LivroFolha = false, Individual = true, FrenteVerso = false, PrimeiraFolha = true;
    Variant Secoes;
    int Secao = -1, Folha = 0, Livro = 0;
    std::string Estab, Etiquetas;
    bool PorEstab = false;
  };

  explicit TImpressao(const TOpcoes& o) {
    R = std::make_unique<TnrwReport>(TReportDefinition::LoadFromText(kDefinicao, "/defs/nRptLivroTeste.json"));
    Cab = std::make_unique<TnCabecalhoRelatorio>(R.get(), o.Logo, o.LivroFolha, o.Individual, o.FrenteVerso,
                                                 o.PrimeiraFolha, o.Secoes, o.Secao, o.Folha, o.Livro, o.Estab,
                                                 o.Etiquetas, o.PorEstab);
    // The handler captures this, so the object must keep its address while the report can print.
    // The unique_ptr members rule out copies, and the declared destructor suppresses the implicit
    // move, so a TImpressao stays where it was built.
    R->OnAfterSection = [this](TObject*, int s) {
      if (s == 1) Cab->ImpressaoCabecalho();
    };
  }
  ~TImpressao() {
    // The handler goes first because it calls Cab; a section printed after Cab was reset would
    // otherwise run through a null pointer.
    R->OnAfterSection = nullptr;
    Cab.reset();
  }
  // Each line is 35 high and 260 remain under the header, so a page takes seven. The tests choose
  // their counts from that: 9 lines give two pages (7 + 2) and 20 lines give three (7 + 7 + 6).
  void Linhas(int n) {
    for (int i = 0; i < n; ++i) R->RepPrintSection(8);
  }
  // The given header label of every page.
  std::vector<std::string> PorPagina(const std::string& label) {
    // Takes the label from the first section of each page, which is the header section 1. A page
    // without sections would make at(0) throw, so a broken page fails the test instead of being
    // skipped.
    std::vector<std::string> out;
    for (const TPrintPage& p : R->Log().Pages) out.push_back(Text(p.Sections.at(0), label));
    return out;
  }
};

using S = std::vector<std::string>;

// ---- header: folio numbering ----------------------------------------------------

TEST_F(BooksKit, FolioNumberingByMode) {
  // Each case prints three pages, enough to see the start, the step and the side of the sheet.
  // With front and back from folio 2, pages one and two share folio 2, the second marked Verso,
  // and page three moves to 3. A first folio that is not printed still counts: the first page
  // shows only the book and the next shows 6, not 5. In the first case folio 5 and book 3 are
  // given but have no effect, as the mode is page numbers.
  struct Case {
    const char* Nome;
    bool LivroFolha, FrenteVerso, PrimeiraFolha;
    int Folha, Livro;
    S Esperado;  // [CabLivroFolha] of the pages of 20 lines (three pages)
  } cases[] = {
      {"page numbers", false, false, true, 5, 3, {"Folha: 0001", "Folha: 0002", "Folha: 0003"}},
      {"book and folio", true, false, true, 5, 3,
       {"Livro: 0003 - Folha: 0005", "Livro: 0003 - Folha: 0006", "Livro: 0003 - Folha: 0007"}},
      {"front and back", true, true, true, 2, 1,
       {"Livro: 0001 - Folha: 0002", "Livro: 0001 - Folha: 0002 - Verso", "Livro: 0001 - Folha: 0003"}},
      {"first folio not printed", true, false, false, 5, 3,
       {"Livro: 0003", "Livro: 0003 - Folha: 0006", "Livro: 0003 - Folha: 0007"}},
      {"folio below 1 starts at 1", true, false, true, 0, 0, {"Folha: 0001", "Folha: 0002", "Folha: 0003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Nome);
    TImpressao::TOpcoes o;
    o.LivroFolha = c.LivroFolha;
    o.FrenteVerso = c.FrenteVerso;
    o.PrimeiraFolha = c.PrimeiraFolha;
    o.Folha = c.Folha;
    o.Livro = c.Livro;
    TImpressao imp(o);
    imp.Cab->Executar(1);
    imp.Linhas(20);
    imp.R->Finish();
    EXPECT_EQ(imp.PorPagina("EtqLivroFolha"), c.Esperado);
    // S(3, text) is the vector constructor with a count, so it also checks that there are exactly
    // three pages.
    EXPECT_EQ(imp.PorPagina("EtqEmpresa"), S(3, "Alfa Indústria Ltda"));
  }
}

// Individual printing starts each company at its first folio, with book and
// folio (the book's first folio) and without (folio 1, the page number with
// it); without individual printing the folios run on.
TEST_F(BooksKit, IndividualPrintingStartsEachCompanyAtItsFirstFolio) {
  // Company 1 fills two pages and company 2 one, starting from folio 5. With individual printing
  // the third page falls back to 5; without it the count runs on to 7. With plain page numbers the
  // given folio is ignored and the page number recorded in the log restarts as well (1, 2, 1),
  // whereas with book and folio the log keeps counting 1, 2, 3.
  struct Case {
    bool LivroFolha, Individual;
    S Folhas;
    std::vector<int> Paginas;  // the log's page numbers
  } cases[] = {
      {true, true, {"Folha: 0005", "Folha: 0006", "Folha: 0005"}, {1, 2, 3}},
      {true, false, {"Folha: 0005", "Folha: 0006", "Folha: 0007"}, {1, 2, 3}},
      {false, true, {"Folha: 0001", "Folha: 0002", "Folha: 0001"}, {1, 2, 1}},
      {false, false, {"Folha: 0001", "Folha: 0002", "Folha: 0003"}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.LivroFolha ? "book and folio" : "page numbers") +
                 (c.Individual ? ", individual" : ", run on"));
    TImpressao::TOpcoes o;
    o.LivroFolha = c.LivroFolha;
    o.Individual = c.Individual;
    o.Folha = 5;
    o.Livro = 1;
    TImpressao imp(o);
    imp.Cab->Executar(1);
    imp.Linhas(9);  // two pages
    imp.Cab->Executar(2);
    // Marks the current page as ended so that the next line opens a new one. Without it the two
    // lines of company 2 would fit on the second page, which holds just two of its seven, and no
    // page would carry the second company's header.
    imp.R->SetCSLIsPageEnd(true);
    imp.Linhas(2);
    imp.R->Finish();
    EXPECT_EQ(imp.PorPagina("EtqFolha"), c.Folhas);
    std::vector<int> paginas;
    for (const TPrintPage& p : imp.R->Log().Pages) paginas.push_back(p.PageNo);
    EXPECT_EQ(paginas, c.Paginas);
    EXPECT_EQ(imp.PorPagina("EtqEmpresa"), S({"Alfa Indústria Ltda", "Alfa Indústria Ltda", "Beta Comércio S.A."}));
    // The registration kind comes from the branch row: company 2 has TIPOINSCR 1 and an 11-digit
    // number, printed as CPF, while the rows with TIPOINSCR 2 print as CNPJ.
    EXPECT_EQ(imp.PorPagina("EtqInscricao")[2], "CPF: 123.456.789-09");
  }
}

// Individual printing is off here, so the jump from folio 11 to 20 comes from the numbers set for
// the second branch and not from a restart per company.
TEST_F(BooksKit, PerBranchPrintingUsesEachBranchBookAndData) {
  TImpressao::TOpcoes o;
  o.LivroFolha = true;
  o.Individual = false;
  o.PorEstab = true;
  TImpressao imp(o);
  // Rows of the book-and-folio settings: branch 1 book 2 from folio 10, branch 2 book 5 from folio 20.
  imp.Cab->NumeroLivro = 2;
  imp.Cab->NumeroFolha = 10;
  // Book, folio and branch are all set before Executar, which loads the header data for the pages
  // that follow. The same sequence is repeated for the second branch, with a forced page end so
  // that its header gets a page of its own.
  imp.Cab->SetCodigoEstab("1");
  imp.Cab->Executar(1);
  imp.Linhas(9);
  imp.Cab->NumeroLivro = 5;
  imp.Cab->NumeroFolha = 20;
  imp.Cab->SetCodigoEstab("2");
  imp.Cab->Executar(1);
  imp.R->SetCSLIsPageEnd(true);
  imp.Linhas(2);
  imp.R->Finish();
  EXPECT_EQ(imp.PorPagina("EtqLivroFolha"),
            S({"Livro: 0002 - Folha: 0010", "Livro: 0002 - Folha: 0011", "Livro: 0005 - Folha: 0020"}));
  EXPECT_EQ(imp.PorPagina("EtqEstab"), S({"Estabelecimento: 0001 - Alfa - Matriz", "Estabelecimento: 0001 - Alfa - Matriz",
                                          "Estabelecimento: 0002 - Filial Centro"}));
  EXPECT_EQ(imp.PorPagina("EtqInscricao"),
            S({"CNPJ: 11.222.333/0001-81", "CNPJ: 11.222.333/0001-81", "CNPJ: 11.222.333/0002-62"}));
  // The public fields hold the data of the last Executar, here branch 2, whose municipality is
  // Recife.
  EXPECT_EQ(imp.Cab->Cidade, "Recife - PE");
}

TEST_F(BooksKit, BranchTextOtherThanOneCodeMeansTheHeadOffice) {
  // The texts are empty, a list, a range, a non-number and zero; none names one single branch.
  // They all fall back to branch 1, seen in the registration ending 0001-81, where branch 2 would
  // give 0002-62.
  for (const char* estab : {"", "1;2", "1-2", "x", "0"}) {
    SCOPED_TRACE(estab);
    TImpressao::TOpcoes o;
    o.Estab = estab;
    TImpressao imp(o);
    imp.Cab->Executar(1);
    EXPECT_EQ(imp.Cab->Inscricao, "CNPJ: 11.222.333/0001-81");
    EXPECT_EQ(imp.Cab->NomeEstab, "");  // the head office of a plain run shows no branch line
    EXPECT_EQ(imp.Cab->Endereco, "Rua das Flores, 120");
  }
}

TEST_F(BooksKit, CurrentFolioIsReadAndContinuedFromAnotherBook) {
  TImpressao::TOpcoes o;
  o.LivroFolha = true;
  o.Folha = 5;
  o.Livro = 1;
  TImpressao imp(o);
  // Before the first header is printed there is no current folio, hence 0 and not the starting
  // folio 5. After nine lines, on two pages, it is 6.
  EXPECT_EQ(imp.Cab->FolhaAtual(), 0);
  imp.Cab->Executar(1);
  imp.Linhas(9);
  EXPECT_EQ(imp.Cab->FolhaAtual(), 6);
  // A book printed inside this one (a monthly trial balance) ended at folio 9 of book 2.
  TImpressao::TOpcoes d = o;
  d.Folha = 9;
  d.Livro = 2;
  TImpressao dentro(d);
  dentro.Cab->Executar(1);
  dentro.Linhas(1);
  EXPECT_EQ(dentro.Cab->FolhaAtual(), 9);
  // The outer book stands at folio 6 and the inner one at 9. Taking over the inner count makes the
  // next page 10 instead of 7, and the book number is set separately. Both calls come before the
  // page end, so that the new page's header already prints with them.
  imp.Cab->ContinuarFolhas(*dentro.Cab);
  imp.Cab->SetLivroAtual(2);
  imp.R->SetCSLIsPageEnd(true);
  imp.Linhas(1);
  imp.R->Finish();
  EXPECT_EQ(imp.PorPagina("EtqLivroFolha").back(), "Livro: 0002 - Folha: 0010");
  EXPECT_EQ(imp.Cab->FolhaAtual(), 10);
  EXPECT_EQ(imp.Cab->LivroAtual(), 2);
}

TEST_F(BooksKit, HeaderSectionsFollowTheNumberingModeOncePerPage) {
  // The first entries of the list serve page numbering and the later ones book and folio: {10, 10,
  // 11, 11} prints section 10 in the first mode and 11 in the second. The extra section, when not
  // -1, follows the chosen one. A list too short for the mode, as {10, 0} with book and folio,
  // prints no header section and raises no error.
  struct Case {
    bool LivroFolha, FrenteVerso;
    Variant Secoes;
    int Extra;
    std::vector<int> Pagina;  // sections of a page with one line
  } cases[] = {
      {false, false, VarArrayOf({10, 10, 11, 11}), 12, {1, 10, 12, 8}},
      {true, false, VarArrayOf({10, 10, 11, 11}), 12, {1, 11, 12, 8}},
      {true, true, VarArrayOf({10, 10, 11}), -1, {1, 11, 8}},
      {false, false, Variant(), 12, {1, 12, 8}},
      {true, false, VarArrayOf({10, 0}), -1, {1, 8}},
  };
  for (const Case& c : cases) {
    TImpressao::TOpcoes o;
    o.LivroFolha = c.LivroFolha;
    o.FrenteVerso = c.FrenteVerso;
    o.Secoes = c.Secoes;
    o.Secao = c.Extra;
    TImpressao imp(o);
    imp.Cab->Executar(1);
    imp.Linhas(1);
    // The handler has already printed this page's header, so this direct call shows that the
    // header object remembers the page. Without that memory the sections would appear twice, the
    // second time below the line.
    imp.Cab->ImpressaoCabecalho();  // a second call on the same page prints nothing more
    imp.R->Finish();
    ASSERT_EQ(imp.R->Log().Pages.size(), 1u);
    EXPECT_EQ(Numbers(imp.R->Log().Pages[0]), c.Pagina);
  }
  // A run replaces the list per company (an address header for one company).
  TImpressao::TOpcoes o;
  o.Secoes = VarArrayOf({10, 10, 11, 11});
  TImpressao imp(o);
  imp.Cab->Executar(1);
  imp.Linhas(1);
  // The new list takes effect from the next header on. The first page keeps section 10, already
  // printed, and the second, opened by the forced page end, prints 9.
  imp.Cab->SetSections(VarArrayOf({9, 9, 11, 11}));
  imp.R->SetCSLIsPageEnd(true);
  imp.Linhas(1);
  imp.R->Finish();
  EXPECT_EQ(Numbers(imp.R->Log().Pages[0]), (std::vector<int>{1, 10, 8}));
  EXPECT_EQ(Numbers(imp.R->Log().Pages[1]), (std::vector<int>{1, 9, 8}));
}

TEST_F(BooksKit, LabelListShowsTheBookAndFolioText) {
  TImpressao::TOpcoes o;
  o.LivroFolha = true;
  o.Folha = 2;
  o.Livro = 7;
  // A semicolon separates the label names, and a name the report does not have is passed over
  // without an error. Etiqueta5 has an empty caption in the definition, so the text found in it
  // can only come from the header object.
  o.Etiquetas = "Etiqueta5; NaoExiste";
  TImpressao imp(o);
  imp.Cab->Executar(1);
  imp.Linhas(8);
  imp.R->Finish();
  EXPECT_EQ(imp.PorPagina("Etiqueta5"), S({"Livro: 0007 - Folha: 0002", "Livro: 0007 - Folha: 0003"}));
  EXPECT_EQ(imp.PorPagina("EtqLivro"), S(2, "Livro: 0007"));
}

TEST_F(BooksKit, LogoFollowsTheCompanyOfThePage) {
  TImpressao::TOpcoes o;
  o.Logo = true;
  TImpressao imp(o);
  imp.Cab->Executar(1);
  imp.Linhas(1);
  imp.Cab->Executar(2);
  imp.R->SetCSLIsPageEnd(true);
  imp.Linhas(1);
  imp.R->Finish();
  // Gives kind and byte count as one text, such as png:32, so that one comparison covers both. The
  // text for an absent object keeps apart an image printed empty and an image not printed at all.
  auto logo = [&](int page) {
    for (const TPrintObject& ob : imp.R->Log().Pages.at(page).Sections.at(0).Objects)
      if (ob.Name == "ImgLogoEmpresa") return ob.ImageKind + ":" + std::to_string(ob.ImageBytes.size());
    return std::string("<absent>");
  };
  EXPECT_EQ(logo(0), "png:" + std::to_string(kPng.size()));
  // Company 2 has no logo. The image object is still printed but holds no kind and no bytes, so
  // the logo of company 1 does not stay on the page of another company.
  EXPECT_EQ(logo(1), ":0");
  // Without the logo flag the image is left alone.
  TImpressao::TOpcoes sem;
  TImpressao semLogo(sem);
  semLogo.Cab->Executar(1);
  EXPECT_TRUE(semLogo.Cab->LogoBytes.empty());
}

TEST_F(BooksKit, UnknownCompanyLeavesTheHeaderBlank) {
  TImpressao::TOpcoes o;
  TImpressao imp(o);
  // A company code without a row does not stop the run: the name prints empty and the folio count
  // goes on as usual.
  imp.Cab->Executar(99);
  imp.Linhas(1);
  imp.R->Finish();
  EXPECT_EQ(imp.PorPagina("EtqEmpresa"), S{""});
  EXPECT_EQ(imp.PorPagina("EtqFolha"), S{"Folha: 0001"});
}

// ---- header: recognition --------------------------------------------------------

const std::string kTermo =
    "Reconhecemos a exatidão do presente balanço patrimonial, cujos valores conferem com os registros contábeis "
    "da empresa na data de seu encerramento.";

TEST_F(BooksKit, RecognitionWithoutSectionsOnlyCountsItsLines) {
  TImpressao::TOpcoes o;
  TImpressao imp(o);
  imp.Cab->Executar(1);
  // With -1 for every section nothing is printed, but the text is still wrapped and counted, so a
  // caller can learn the height it needs beforehand.
  imp.Cab->ImprimeReconhecimento(kTermo, -1, -1, -1, "31/12/2024", true, false, -1, "MemoRec", "DataRec");
  // Uses 300, the width of MemoRec in the definition, because the expected count holds only when
  // both sides wrap at the same width. The check for at least two lines makes sure that the text
  // really wraps.
  std::vector<std::string> linhas = imp.R->WrapText(kTermo, 300);
  EXPECT_GE(linhas.size(), 2u);
  EXPECT_EQ(imp.Cab->QtdLinhasTermo(), int(linhas.size()));
  EXPECT_TRUE(imp.R->Log().Pages.empty());
  // A text made of blanks counts as no text and sets the count back to 0, so the number from the
  // previous call does not remain.
  imp.Cab->ImprimeReconhecimento("   ", -1, -1, -1, "31/12/2024", true, false, -1, "MemoRec", "DataRec");
  EXPECT_EQ(imp.Cab->QtdLinhasTermo(), 0);
}

TEST_F(BooksKit, RecognitionPrintsSpacersTextLinesAndDate) {
  TImpressao::TOpcoes o;
  TImpressao imp(o);
  imp.Cab->Executar(1);
  imp.Linhas(1);
  imp.Cab->ImprimeReconhecimento(kTermo, 9, 16, 17, "31/12/2024", true, false, 0, "MemoRec", "DataRec");
  imp.R->Finish();
  const int q = imp.Cab->QtdLinhasTermo();
  // The block is two spacers, one section 16 per wrapped line, a spacer, the date and a closing
  // spacer. Since the number of text lines depends on the wrapping, q is taken from the header
  // object and the list is built around it.
  std::vector<int> esperado{1, 8, 9, 9};
  esperado.insert(esperado.end(), std::size_t(q), 16);
  esperado.insert(esperado.end(), {9, 17, 9});
  ASSERT_EQ(imp.R->Log().Pages.size(), 1u);
  const TPrintPage& p = imp.R->Log().Pages[0];
  EXPECT_EQ(Numbers(p), esperado);
  std::string texto;
  for (const TPrintSection& s : p.Sections)
    if (s.Number == 16) texto += (texto.empty() ? "" : " ") + Text(s, "MemoRec");
  EXPECT_EQ(texto, kTermo);
  // The date section is the last but one, before the closing spacer. Its text joins the city
  // loaded by Executar with the date written out in words.
  EXPECT_EQ(Text(p.Sections[esperado.size() - 2], "DataRec"), "Maceió - AL, 31 de dezembro de 2024");
  // Without the date flag, or with a blank text.
  TImpressao sem(o);
  sem.Cab->Executar(1);
  sem.Linhas(1);
  sem.Cab->ImprimeReconhecimento(kTermo, 9, 16, 17, "31/12/2024", false, false, 0, "MemoRec", "DataRec");
  // The blank text prints nothing at all, neither spacers nor date, although its date flag is on.
  // The first call, without the flag, drops section 17 but keeps the spacers on both sides of it,
  // which is why the list ends in 9, 9.
  sem.Cab->ImprimeReconhecimento("", 9, 16, 17, "31/12/2024", true, false, 0, "MemoRec", "DataRec");
  sem.R->Finish();
  std::vector<int> semData{1, 8, 9, 9};
  semData.insert(semData.end(), std::size_t(q), 16);
  semData.insert(semData.end(), {9, 9});
  EXPECT_EQ(Numbers(sem.R->Log().Pages[0]), semData);
}

TEST_F(BooksKit, RecognitionThatDoesNotFitClosesThePageFirst) {
  TImpressao::TOpcoes o;
  TImpressao imp(o);
  imp.Cab->Executar(1);
  imp.Linhas(6);  // 210 of 260 used
  // 50 units are left on the page. The spacers and the date take 10 + 10 + 10 + 12 + 10 = 52
  // before any line of text, so the block cannot fit. Section 22 closes the first page and the
  // whole block moves to the next.
  imp.Cab->ImprimeReconhecimento(kTermo, 9, 16, 17, "31/12/2024", true, true, 22, "MemoRec", "DataRec");
  imp.R->Finish();
  ASSERT_EQ(imp.R->Log().Pages.size(), 2u);
  EXPECT_EQ(Numbers(imp.R->Log().Pages[0]).back(), 22);
  const TPrintPage& p2 = imp.R->Log().Pages[1];
  EXPECT_EQ(p2.Sections.at(1).Number, 9);
  // The graphic layout prints the block on white, whatever stripes the sections had.
  for (const TPrintSection& s : p2.Sections) {
    if (s.Number != 1) {
      EXPECT_EQ(s.BackColor, 0xFFFFFFu) << s.Number;
    }
  }
}

// ---- signatures ----------------------------------------------------------------

Nassinaturaconfiguracao_u::TRecParams Params(TnrwReport* r, int opcaoSocio, bool contador, const std::string& codigoCont,
                                              const std::string& data = "31/12/2024") {
  // The base settings of the signature tests: ruled-line signatures for partners and accountant,
  // with registrations. The report may be null where a test only asks for the list of signers and
  // prints nothing. CodigoSocio is left at its default, and tests that need one partner set it
  // afterwards.
  Nassinaturaconfiguracao_u::TRecParams p;
  p.Report = r;
  p.SecaoEspaco = 20;
  p.SecaoAssinaturas = 21;
  p.SecaoFechamento = 22;
  p.OpcaoSocio = opcaoSocio;
  p.ImprimirContador = contador;
  // An empty date becomes 0, which means no date filter: partners who have already left are then
  // listed too.
  p.DataAssinatura = data.empty() ? 0 : StrToDate(data);
  p.ImprimirRegistro = true;
  p.CodigoContador = codigoCont;
  p.TipoAssinaturaContador = 1;
  p.TipoAssinaturaSocio = 1;
  return p;
}

std::vector<std::string> Nomes(const std::vector<TAssinante>& a) {
  std::vector<std::string> out;
  for (const TAssinante& x : a) out.push_back(x.Nome);
  return out;
}

TEST_F(BooksKit, SignersByPartnerOptionAndDate) {
  // Option 1 takes administrators and legal representatives, option 2 all partners, and 0 and 3
  // none. The date then drops those out of office: Marcos, who left in June 2022, signs on
  // 01/01/2020 but not on 31/12/2024. The holding company appears under option 2 only, as it is
  // neither administrator nor representative. A partner code narrows option 2 to that one, and the
  // accountant comes last in every case.
  struct Case {
    int Opcao;
    std::string CodigoSocio, Data;
    S Nomes;
  } cases[] = {
      {1, "", "31/12/2024", {"Roberto Prado", "Helena Prado", "Patrícia Santos"}},
      {1, "", "01/01/2020", {"Roberto Prado", "Helena Prado", "Marcos Teixeira", "Patrícia Santos"}},
      {2, "", "31/12/2024", {"Roberto Prado", "Helena Prado", "Atlântico Participações S.A.", "Patrícia Santos"}},
      {2, "4", "31/12/2024", {"Atlântico Participações S.A.", "Patrícia Santos"}},
      {2, "", "", {"Roberto Prado", "Helena Prado", "Marcos Teixeira", "Atlântico Participações S.A.", "Patrícia Santos"}},
      {3, "", "31/12/2024", {"Patrícia Santos"}},
      {0, "", "31/12/2024", {"Patrícia Santos"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Opcao) + " " + c.CodigoSocio + " " + c.Data);
    auto p = Params(nullptr, c.Opcao, true, "1", c.Data);
    p.CodigoSocio = c.CodigoSocio;
    TnControleAssinaturas controle(p);
    EXPECT_EQ(Nomes(controle.Assinantes(1)), c.Nomes);
    EXPECT_EQ(controle.Msg(), "");
  }
}

TEST_F(BooksKit, SignaturesPrintPartnersAndAccountantWithRegistrations) {
  auto r = NovoRelatorio();
  // Option 2 gives three partners, and the accountant makes four signers. With three columns that
  // takes two rows, hence section 21 twice after the spacer 20. The block fits on the page, so the
  // closing section 22 is not printed.
  TnControleAssinaturas controle(Params(r.get(), 2, true, "1"));
  controle.ImprimirAssinaturas(1);
  r->Finish();
  ASSERT_EQ(r->Log().Pages.size(), 1u);
  const TPrintPage& p = r->Log().Pages[0];
  EXPECT_EQ(Numbers(p), (std::vector<int>{1, 20, 21, 21}));
  const TPrintSection& l1 = p.Sections[2];
  EXPECT_EQ(Text(l1, "N1"), "Roberto Prado");
  // Roberto is both administrator (TIPOSOCIO 2) and legal representative, and the administrator
  // role is the one printed. Helena, who is only a representative, gets the other wording.
  EXPECT_EQ(Text(l1, "C1"), "Sócio Administrador");
  EXPECT_EQ(Text(l1, "I1"), "CPF: 529.982.247-25");
  EXPECT_EQ(Text(l1, "L1"), "________________________________");
  EXPECT_EQ(Text(l1, "N2"), "Helena Prado");
  EXPECT_EQ(Text(l1, "C2"), "Sócio - Representante Legal");
  EXPECT_EQ(Text(l1, "N3"), "Atlântico Participações S.A.");
  EXPECT_EQ(Text(l1, "C3"), "Sócio");
  EXPECT_EQ(Text(l1, "I3"), "CNPJ: 11.222.333/0001-81");
  // The fourth signature, alone on its row, stands in the middle.
  const TPrintSection& l2 = p.Sections[3];
  EXPECT_EQ(Text(l2, "N1"), "");
  EXPECT_EQ(Text(l2, "L1"), "");
  EXPECT_EQ(Text(l2, "N2"), "Patrícia Santos");
  EXPECT_EQ(Text(l2, "C2"), "Contador - CRC: SP-123456/O-8");
  EXPECT_EQ(Text(l2, "I2"), "CPF: 111.444.777-35");
  EXPECT_EQ(Text(l2, "N3"), "");
  // Two signatures go to the sides.
  auto r2 = NovoRelatorio();
  // The option passed here is replaced on the next line. Option 2 with partner 1 leaves one
  // partner and the accountant, so the row has two signers, placed in columns 1 and 3 with the
  // middle one blank.
  auto p2 = Params(r2.get(), 3, true, "2");
  p2.OpcaoSocio = 2;
  p2.CodigoSocio = "1";
  TnControleAssinaturas dois(p2);
  dois.ImprimirAssinaturas(1);
  r2->Finish();
  const TPrintSection& linha = r2->Log().Pages[0].Sections.at(2);
  EXPECT_EQ(Text(linha, "N1"), "Roberto Prado");
  EXPECT_EQ(Text(linha, "N2"), "");
  EXPECT_EQ(Text(linha, "N3"), "Escritório Contábil Ltda");
  // The fixture gives accountants no registration kind, so the label goes with the number: 14
  // digits print as CNPJ here, and the 11 digits of accountant 1 print as CPF above.
  EXPECT_EQ(Text(linha, "I3"), "CNPJ: 11.222.333/0001-81");
  // The layout variables do not linger after the block.
  EXPECT_EQ(r2->GetParams()->GetValues("AssinNome1"), "");
}

TEST_F(BooksKit, SignatureProblemsBecomeTheCompanyNotice) {
  // Company 3 has no partners, so the first two cases fail on them, and the second adds the
  // missing accountant: the problems are joined in one message instead of the last replacing the
  // first. An empty accountant code, one that is not a number and one without a row each have
  // their own text. The last two cases have no problem and must log nothing.
  struct Case {
    int Empresa, Opcao;
    bool Contador;
    std::string Codigo, Msg;
  } cases[] = {
      {3, 1, false, "", "Nenhum sócio em exercício em 31/12/2024 para assinar."},
      {3, 1, true, "", "Nenhum sócio em exercício em 31/12/2024 para assinar. Contador não informado."},
      {1, 3, true, "x", "Código do contador inválido: 'x'."},
      {1, 3, true, "9", "Contador 0009 não cadastrado."},
      {1, 3, true, "1", ""},
      {1, 3, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Msg);
    auto r = NovoRelatorio();
    TnControleAssinaturas controle(Params(r.get(), c.Opcao, c.Contador, c.Codigo));
    ImprimirAssinaturasEmpresa(controle, c.Empresa, c.Empresa == 3 ? "Gama Serviços Ltda" : "Alfa Indústria Ltda");
    EXPECT_EQ(controle.Msg(), c.Msg);
    if (c.Msg.empty()) {
      EXPECT_TRUE(r->Log().Messages.empty());
    } else {
      ASSERT_EQ(r->Log().Messages.size(), 1u);
      EXPECT_EQ(r->Log().Messages[0].Kind, 1);
      // The logged notice puts the company in front, its code padded to four digits, as in
      // "Empresa: 0003 Gama Serviços Ltda - ...". Msg() itself stays without this prefix.
      EXPECT_EQ(r->Log().Messages[0].Text, "Empresa: " + FormatFloat("0000", c.Empresa) + " " +
                                               (c.Empresa == 3 ? "Gama Serviços Ltda" : "Alfa Indústria Ltda") +
                                               " - " + c.Msg);
    }
  }
  // A partner chosen by code that the company does not have; no date given.
  auto p = Params(nullptr, 2, false, "");
  p.CodigoSocio = "7";
  TnControleAssinaturas um(p);
  EXPECT_TRUE(um.Assinantes(1).empty());
  EXPECT_EQ(um.Msg(), "Sócio 0007 não cadastrado.");
  // Without a date the wording changes from a partner in office on a day to a partner on record,
  // since there is no day to name.
  TnControleAssinaturas semData(Params(nullptr, 1, false, "", ""));
  semData.Assinantes(3);
  EXPECT_EQ(semData.Msg(), "Nenhum sócio cadastrado para assinar.");
}

TEST_F(BooksKit, SignatureLineFollowsTheCompanyAndTheSignatureKind) {
  auto p = Params(nullptr, 1, true, "1");
  TnControleAssinaturas controle(p);
  // Company 2 has USALINHAASSINATURA 0, so the line text is empty although the signature kind asks
  // for one. Its only partner has no start or end date and counts as in office, which gives two
  // signers with the accountant.
  std::vector<TAssinante> semLinha = controle.Assinantes(2);  // company 2 prints no lines
  ASSERT_EQ(semLinha.size(), 2u);
  EXPECT_EQ(semLinha[0].Linha, "");
  // A new controller is built after each change to p, so every check runs on exactly the settings
  // shown above it. Kind 2 changes the accountant's line alone; the partners keep the ruled line
  // of kind 1.
  p.TipoAssinaturaContador = 2;
  TnControleAssinaturas digital(p);
  std::vector<TAssinante> a = digital.Assinantes(1);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].Linha, "________________________________");
  EXPECT_EQ(a[2].Linha, "Assinado digitalmente");
  // Without registrations: names and roles only.
  p.ImprimirRegistro = false;
  TnControleAssinaturas semRegistro(p);
  std::vector<TAssinante> b = semRegistro.Assinantes(1);
  EXPECT_EQ(b[0].Inscricao, "");
  EXPECT_EQ(b[2].Cargo, "Contador");
}

TEST_F(BooksKit, SignatureBlockIsKeptOnOnePage) {
  auto r = NovoRelatorio();
  // 15 units are left. The spacer and one row of signatures need 10 + 40, so both move to the next
  // page together, while the closing section, 5 high, still fits at the foot of the first.
  for (int i = 0; i < 7; ++i) r->RepPrintSection(8);  // 245 of 260 used
  TnControleAssinaturas controle(Params(r.get(), 1, true, "1"));
  controle.ImprimirAssinaturas(1);
  r->Finish();
  ASSERT_EQ(r->Log().Pages.size(), 2u);
  EXPECT_EQ(Numbers(r->Log().Pages[0]).back(), 22);
  EXPECT_EQ(Numbers(r->Log().Pages[1]), (std::vector<int>{1, 20, 21}));
}

TEST_F(BooksKit, UtilitySignatureRoutineReturnsTheProblemText) {
  auto r = NovoRelatorio();
  // The code is given with blanks around it and is still read as 9, which has no row. The problem
  // comes back as the return value, and no page is started, so the caller can decide what to do
  // with the text.
  std::string msg = Nrwutilapp::ImprimeAssinaturas(r.get(), 20, 21, 3, 1, true, "31/12/2024", true, " 9 ", true, false);
  EXPECT_EQ(msg, "Contador 0009 não cadastrado.");
  EXPECT_TRUE(r->Log().Pages.empty());
  msg = Nrwutilapp::ImprimeAssinaturas(r.get(), 20, 21, 1, 1, true, "31/12/2024", false, "1", false, true);
  r->Finish();
  EXPECT_EQ(msg, "");
  // One signature per row, no roles, no registrations, no closing section.
  ASSERT_EQ(r->Log().Pages.size(), 1u);
  const TPrintPage& p = r->Log().Pages[0];
  // Two partners and the accountant, one per row, give section 21 three times. Each stands alone
  // on its row and so uses the middle column, which is why the checks read N2.
  EXPECT_EQ(Numbers(p), (std::vector<int>{1, 20, 21, 21, 21}));
  EXPECT_EQ(Text(p.Sections[2], "N2"), "Roberto Prado");
  EXPECT_EQ(Text(p.Sections[2], "C2"), "");
  EXPECT_EQ(Text(p.Sections[4], "N2"), "Patrícia Santos");
  EXPECT_EQ(Text(p.Sections[4], "I2"), "");
  // A date that is not one is an error, not "every partner ever".
  EXPECT_THROW(Nrwutilapp::ImprimeAssinaturas(r.get(), 20, 21, 1, 1, false, "31/02/2024", true, "", true, false),
               EConvertError);
}

// ---- graphic layout stripes ----------------------------------------------------

std::vector<uint32_t> Cores(const TPrintPage& p, int section) {
  // Collects the background colours of one section number in print order, leaving out the header
  // and the other sections, which are not part of the striping.
  std::vector<uint32_t> out;
  for (const TPrintSection& s : p.Sections)
    if (s.Number == section) out.push_back(s.BackColor);
  return out;
}

TEST_F(BooksKit, StripesStartFromGreyOnEveryPage) {
  constexpr uint32_t D = 0xDDDDDD, B = 0xFFFFFF;
  auto r = NovoRelatorio();
  // The colour lives outside the handler and is captured by reference because it carries the
  // stripe from one line to the next. A copy inside the handler would start again at each call and
  // give every line the same colour.
  TColor cor = clZebra;
  r->OnBeforeSection = [&](TObject*, int s) {
    if (s == 8) Nrwutilapp::ZebrarSection(r.get(), 8, cor, true);
  };
  for (int i = 0; i < 10; ++i) r->RepPrintSection(8);  // seven on the first page: the eighth would be white
  r->SetCSLIsPageEnd(true);                            // a page ended by the module after a grey line
  for (int i = 0; i < 2; ++i) r->RepPrintSection(8);
  r->Finish();
  // The colour variable was declared after the report and so is destroyed before it. Clearing the
  // handler here leaves the report no reference to a variable that is gone.
  r->OnBeforeSection = nullptr;
  ASSERT_EQ(r->Log().Pages.size(), 3u);
  EXPECT_EQ(Cores(r->Log().Pages[0], 8), (std::vector<uint32_t>{D, B, D, B, D, B, D}));
  EXPECT_EQ(Cores(r->Log().Pages[1], 8), (std::vector<uint32_t>{D, B, D}));
  EXPECT_EQ(Cores(r->Log().Pages[2], 8), (std::vector<uint32_t>{D, B}));
  // Without alternation the colour stays; white passed in on a new page starts grey.
  auto s = NovoRelatorio();
  // The variable starts white and alternation is off, yet all three lines come out grey: the new
  // page sets the colour first, and without alternation it then stays.
  TColor fixa = clBranco;
  s->OnBeforeSection = [&](TObject*, int n) {
    if (n == 8) Nrwutilapp::ZebrarSection(s.get(), 8, fixa, false);
  };
  for (int i = 0; i < 3; ++i) s->RepPrintSection(8);
  s->Finish();
  s->OnBeforeSection = nullptr;
  EXPECT_EQ(Cores(s->Log().Pages[0], 8), (std::vector<uint32_t>{D, D, D}));
}

// ---- other utilities ----------------------------------------------------------------

TEST(BooksKitText, LettersSpacedAndBack) {
  // One blank goes between letters, so a real blank between words ends up as three: "DO ATIVO"
  // becomes "D O   A T I V O". The way back drops single blanks and turns longer runs into one.
  // The Ç has to count as one letter even where its encoding takes more than one byte.
  struct Case {
    std::string Texto, Espacado;
  } cases[] = {{"BALANÇO", "B A L A N Ç O"}, {"DO ATIVO", "D O   A T I V O"}, {"A", "A"}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Nrwutilapp::PorEspacosEntreLetras(c.Texto), c.Espacado);
    EXPECT_EQ(Nrwutilapp::TiraEspacosEntreLetras(c.Espacado), c.Texto);
  }
  // Two blanks are already enough to mark the end of a word, and blanks at the ends are trimmed.
  // Text that was not spaced out loses its word breaks, because each of its single blanks is read
  // as a gap between letters; pass only spaced text to this function.
  EXPECT_EQ(Nrwutilapp::TiraEspacosEntreLetras("T O T A L  D O  A T I V O"), "TOTAL DO ATIVO");
  EXPECT_EQ(Nrwutilapp::TiraEspacosEntreLetras("  T O T A L  "), "TOTAL");
  EXPECT_EQ(Nrwutilapp::TiraEspacosEntreLetras("TOTAL DO ATIVO"), "TOTALDOATIVO");
}

TEST(BooksKitText, ClassificationLevelsAndGroup) {
  // A level is one part between dots, whatever its length, so "10" at level 1 stays "10". A level
  // deeper than the code gives the whole code, and level 0 or an empty code gives an empty text.
  struct Case {
    const char* Classif;
    int Nivel;
    const char* Esperado;
  } cases[] = {{"1.01.002.0003", 2, "1.01"}, {"1.01.002.0003", 1, "1"}, {"1.01.002.0003", 4, "1.01.002.0003"},
               {"1.01.002.0003", 9, "1.01.002.0003"}, {"1.01", 0, ""}, {"10", 1, "10"}, {"", 2, ""}};
  for (const Case& c : cases) EXPECT_EQ(Nrwutilapp::ClassifAteNivel(c.Classif, c.Nivel), c.Esperado) << c.Classif;
  // The group is the whole first part. Taking just the first character would put group 10 together
  // with group 1.
  EXPECT_EQ(Nrwutilapp::PegarGrupoClassif("10.1"), "10");
}

TEST(BooksKitLogo, GraphicKindFromTheBytes) {
  std::string bmp = "BM" + std::string(30, '\0');
  // The explicit lengths are needed because the literals contain zero bytes, at which a plain
  // conversion would stop. The signature text falls at offset 4 + 36 = 40, where an EMF header has
  // it; moving it would make the sample unrecognisable.
  std::string emf = std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMF" + std::string(8, '\0');
  struct Case {
    // The two expected kinds differ on purpose. Eight formats are recognised from their bytes, but
    // the image object takes on only png, jpeg and bmp and leaves its kind empty for the others.
    std::string Bytes, Tipo, Imagem;  // TipoGrafico, then TnpqImage's kind (what the renderers draw)
  } cases[] = {
      {kPng, "png", "png"},
      {std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF", "jpeg", "jpeg"},
      {bmp, "bmp", "bmp"},
      {"GIF89a" + std::string(10, '\0'), "gif", ""},
      {std::string("II*\0", 4) + "xxxx", "tiff", ""},
      {std::string("\0\0\1\0", 4) + std::string(20, '\x01'), "ico", ""},
      {std::string("\xD7\xCD\xC6\x9A", 4) + "xx", "wmf", ""},
      {emf, "emf", ""},
      {"texto qualquer", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tipo);
    EXPECT_EQ(Nrwutilapp::TipoGrafico(c.Bytes), c.Tipo);
    std::string bytes = Nrwutilapp::CarregarLogoEmpresa(nullptr, Variant::Blob(c.Bytes));
    // Loading returns the bytes unchanged, also for a format that cannot be drawn and for plain
    // text. Sorting out what can be shown is left to the image object.
    EXPECT_EQ(bytes, c.Bytes);
    TnpqImage img;
    img.SetImage(bytes);
    EXPECT_EQ(img.ImageKind, c.Imagem);
  }
  EXPECT_EQ(Nrwutilapp::TipoGrafico("BM"), "");  // too short for a bitmap header
  EXPECT_EQ(Nrwutilapp::CarregarLogoEmpresa(nullptr, Variant()), "");
  // The cast picks the overload that takes a field; a null field gives an empty logo, just as a
  // null value does on the line before.
  EXPECT_EQ(Nrwutilapp::CarregarLogoEmpresa(nullptr, static_cast<TField*>(nullptr)), "");
}

TEST_F(BooksKit, SectionHeightsAndGraphicColumnRules) {
  auto r = NovoRelatorio();
  // Section 99 is not in the definition and is passed over, so a caller may give a list that
  // covers several layouts.
  Nrwutilapp::AjustarSectionsHeigth(r.get(), {8, 9, 99}, 12, false);
  EXPECT_EQ(r->GetSections(8)->Height, 12);
  EXPECT_EQ(r->GetSections(9)->Height, 12);
  EXPECT_EQ(r->ShapeByName("Coluna")->Height, 20);  // not graphic: objects untouched
  // In the graphic layout the column rule, at top 2 and height 20 in the definition, is stretched
  // over the full section. Rules of consecutive lines then meet and look like one continuous
  // column.
  Nrwutilapp::AjustarSectionsHeigth(r.get(), {8}, 32, true);
  EXPECT_EQ(r->GetSections(8)->Height, 32);
  EXPECT_EQ(r->ShapeByName("Coluna")->Top, 0);
  EXPECT_EQ(r->ShapeByName("Coluna")->Height, 32);
  // The label is 14 high in the definition and is cut to the new section height of 10, so it does
  // not run over the line below.
  Nrwutilapp::AjustarSectionsHeigth(r.get(), {8}, 10, true);
  EXPECT_EQ(r->LabelByName("EtqR1")->Height, 10);
  // A height of 0 is raised to 1, so a section keeps some height.
  Nrwutilapp::AjustarSectionsHeigth(r.get(), {8}, 0, false);
  EXPECT_EQ(r->GetSections(8)->Height, 1);
}

TEST_F(BooksKit, CompanyAddressInOneLine) {
  EXPECT_EQ(Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 1, 1),
            "Rua das Flores, 120 - Sala 4 - Centro - Maceió - AL - CEP: 57020-050");
  // Branch 0 stands for the head office. Below, parts with no value are left out together with
  // their separators: branch 2 has no complement, district or postal code, company 2 has just the
  // state, and an unknown branch gives an empty text.
  EXPECT_EQ(Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 1, 0), Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 1, 1));
  EXPECT_EQ(Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 1, 2), "Avenida Boa Viagem, 500 - Recife - PE");
  EXPECT_EQ(Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 2, 1), "AL");
  EXPECT_EQ(Nrwutilapp::BuscarEnderecoEmpresa(nullptr, 1, 9), "");
}

TEST_F(BooksKit, CustomerAndSupplierAccountsToLeaveOut) {
  // The group of persons gives ranges of account codes, while the result holds the
  // classifications. Account 115 is inside the first range but is a type 1 account and stays out;
  // 305 is outside both and comes in through its own link.
  std::vector<std::string> contas = Nrwutilapp::OmitirContasClienteFornec(1);
  // Ranges 110-119 and 210-219 (analytic accounts only) and the account a person is linked to.
  EXPECT_EQ(contas, S({"1.1.03", "1.1.04", "2.1.01", "2.1.09"}));
  // Blanks around the classification are ignored in the search, so values read from padded columns
  // can be passed as they are.
  EXPECT_TRUE(Nrwutilapp::ContaNaLista(contas, " 2.1.09 "));
  EXPECT_FALSE(Nrwutilapp::ContaNaLista(contas, "1.1.05"));
  // Company 2 has no settings row naming a group, so nothing is left out for it.
  EXPECT_TRUE(Nrwutilapp::OmitirContasClienteFornec(2).empty());
}

TEST(BooksKitData, SyntheticRowsOnlyKeepFilterAndIndex) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("CLASSIFCONTA", ftString, 20);
  ds.FieldDefs().Add("TIPOCONTA", ftInteger);
  ds.FieldDefs().Add("SALDOATUAL", ftFloat);
  ds.CreateDataSet();
  ds.SetIndexFieldNames("CLASSIFCONTA");
  for (auto [c, t, v] : std::vector<std::tuple<const char*, int, double>>{
           {"1", 1, 300}, {"1.1", 1, 300}, {"1.1.01", 2, 100}, {"1.1.02", 2, 200}, {"2", 1, -50}, {"2.1", 2, -50}})
    ds.AppendRecord({c, t, v});
  // The filter hides "2" and "2.1", both at -50, before the call. The routine still has to remove
  // "2.1", so it cannot walk the visible rows alone. The total of 3 at the end counts "1", "1.1"
  // and the hidden "2"; a total of 4 would mean that the hidden detail row had been missed.
  ds.SetFilter("SALDOATUAL > 0");
  ds.SetFiltered(true);
  Nrwutilapp::ImprimirSinteticas(&ds);
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.Filter(), "SALDOATUAL > 0");
  EXPECT_EQ(ds.GetIndexFieldNames(), "CLASSIFCONTA");
  std::vector<std::string> visiveis;
  for (ds.First(); !ds.Eof(); ds.Next()) visiveis.push_back(ds.FieldByName("CLASSIFCONTA")->AsString());
  EXPECT_EQ(visiveis, S({"1", "1.1"}));
  EXPECT_EQ(ds.TotalRecordCount(), 3);
  // A table without TIPOCONTA is an error, not a silent no-op.
  TnClientDataSet sem;
  sem.FieldDefs().Add("X", ftInteger);
  sem.CreateDataSet();
  EXPECT_THROW(Nrwutilapp::ImprimirSinteticas(&sem), Exception);
}

// ---- currency and options ------------------------------------------------------

TEST_F(BooksKit, CurrencyTextAndSymbol) {
  using Nutilmoeda_u::ControleMoeda;
  // Codes 0 and 1 both mean reais and give the fixed plural wording, not the name "Real" of the
  // currency's row. Other currencies print the name as registered.
  EXPECT_EQ(ControleMoeda().DadosMoeda(0).GetTextoValoresExpressosEmMoeda(), "Valores expressos em Reais (R$)");
  EXPECT_EQ(ControleMoeda().DadosMoeda(1).GetTextoValoresExpressosEmMoeda(), "Valores expressos em Reais (R$)");
  Nutilmoeda_u::TnUtilMoeda& usd = ControleMoeda().DadosMoeda(2);
  EXPECT_EQ(usd.GetTextoValoresExpressosEmMoeda(), "Valores expressos em Dólar Americano (US$)");
  EXPECT_EQ(usd.GetCifraOuSimbolo(), "US$");
  EXPECT_EQ(usd.GetNomeMoeda(), "Dólar Americano");
  try {
    ControleMoeda().DadosMoeda(99);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Moeda 99 não cadastrada.");
  }
}

TEST_F(BooksKit, CurrencyConversionAtTheRateOfTheDay) {
  Nutilmoeda_u::TnUtilMoeda& usd = Nutilmoeda_u::ControleMoeda().DadosMoeda(2);
  // Each amount is the rate times the foreign value, such as 510 / 5.1 = 100, so one row checks
  // both directions. A day without a rate takes the latest earlier one: 6 and 9 January both use
  // the 5.1 of 3 January, the first still current and the second outdated. The exact limit lies
  // somewhere between three and six days and is not fixed by these cases.
  struct Case {
    const char* Dia;
    double Reais, Moeda, Taxa;
    bool Desatualizada;
  } cases[] = {
      {"02/01/2024", 500, 100, 5.0, false},
      {"03/01/2024", 510, 100, 5.1, false},
      {"06/01/2024", 510, 100, 5.1, false},   // three days on: still current
      {"09/01/2024", 510, 100, 5.1, true},    // six days on: outdated
      {"10/01/2024", 49, 10, 4.9, false},
      {"01/01/2024", 500, 100, 5.0, true},    // before the first rate: the first one, flagged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dia);
    Nutilmoeda_u::TnUtilCotacao cot = usd.GetCotacao(StrToDate(c.Dia));
    EXPECT_DOUBLE_EQ(cot.Valor(), c.Taxa);
    EXPECT_EQ(cot.Desatualizada(), c.Desatualizada);
    EXPECT_NEAR(cot.ConverterValorEmMoeda(c.Reais), c.Moeda, 1e-9);
    EXPECT_NEAR(cot.ConverterValorEmReais(c.Moeda), c.Reais, 1e-9);
    bool flag = false;
    // This shortcut finds the rate and converts in one call, and reports an outdated rate through
    // the flag. It has to agree with the rate object used just above.
    EXPECT_NEAR(usd.ConverterValorEmMoeda(c.Reais, StrToDate(c.Dia), &flag), c.Moeda, 1e-9);
    EXPECT_EQ(flag, c.Desatualizada);
    // The rate controller positioned by currency and day gives the same.
    Nutilmoeda_u::TnUtilCotacao& ctl = Nutilcotacao_u::ControleCotacao().DadosCotacao(2, StrToDate(c.Dia));
    EXPECT_NEAR(ctl.ConverterValorEmMoeda(c.Reais), c.Moeda, 1e-9);
  }
  // A monthly index: current within its month only.
  Nutilmoeda_u::TnUtilCotacao& ufe = Nutilcotacao_u::ControleCotacao().DadosCotacao(4, StrToDate("31/01/2024"));
  // The rate of 1 January is 30 days old here, far past the limit seen for the dollar, and still
  // current, because currency 4 is registered with the other kind of period. One day later, in
  // February, it is outdated.
  EXPECT_FALSE(ufe.Desatualizada());
  EXPECT_DOUBLE_EQ(ufe.ConverterValorEmMoeda(40), 10);
  EXPECT_TRUE(Nutilcotacao_u::ControleCotacao().DadosCotacao(4, StrToDate("01/02/2024")).Desatualizada());
  // Reais are never converted.
  EXPECT_DOUBLE_EQ(Nutilcotacao_u::ControleCotacao().DadosCotacao(1, StrToDate("01/02/2024")).ConverterValorEmMoeda(123.45),
                   123.45);
  EXPECT_DOUBLE_EQ(Nutilmoeda_u::ControleMoeda().DadosMoeda(0).ConverterValorEmMoeda(7, StrToDate("01/02/2024")), 7);
  // A currency without rates cannot convert: a clear error, not the amount in reais.
  try {
    Nutilmoeda_u::ControleMoeda().DadosMoeda(3).GetCotacao(StrToDate("05/01/2024")).ConverterValorEmMoeda(100);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "A moeda 3 (Euro) não possui cotação em 05/01/2024.");
  }
}

TEST_F(BooksKit, IfrsOptionAndBalanceKind) {
  Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
  // The company has to be set before the option is read, and the same object is reused for the
  // next companies, so each change must replace what the previous one loaded.
  ifrs.SetCodigoEmpresa(1);
  EXPECT_TRUE(ifrs.GetEhOptanteIFRS());
  EXPECT_EQ(DateToStr(ifrs.GetDATAOPCAO()), "01/01/2024");
  EXPECT_EQ(ifrs.TipoSaldoEmpresa(tsFiscal), tsFiscal);
  // Company 2 has a settings row with the option off and company 3 has no row. Both must behave
  // alike: no option, date 0, and a request for the fiscal balance answered with the corporate
  // one.
  for (int empresa : {2, 3}) {
    ifrs.SetCodigoEmpresa(empresa);
    EXPECT_FALSE(ifrs.GetEhOptanteIFRS());
    EXPECT_EQ(ifrs.GetDATAOPCAO(), 0);
    EXPECT_EQ(ifrs.TipoSaldoEmpresa(tsFiscal), tsSocietario);
  }
  EXPECT_EQ(NomeTipoSaldoCtb(0), "Societário");
  EXPECT_EQ(NomeTipoSaldoCtb(1), "Fiscal");
}

TEST_F(BooksKit, FunctionalCurrencyDecision) {
  // The fixture gives company 1 currency 2 from 01/01/2024 on. The answer is false when the option
  // plainly does not apply, as with another currency or a period wholly before it, and an error
  // when the request cannot be met as asked.
  auto& mf = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional();
  auto d = [](const char* s) { return StrToDate(s); };
  EXPECT_TRUE(mf.TemFilialComOpcaoValida(1, 2, "", d("01/01/2024"), d("31/12/2024")));
  EXPECT_TRUE(mf.TemFilialComOpcaoValida(1, 2, "1;2", d("01/03/2024"), d("31/03/2024")));
  EXPECT_FALSE(mf.TemFilialComOpcaoValida(1, 3, "", d("01/01/2024"), d("31/12/2024")));   // not its currency
  EXPECT_FALSE(mf.TemFilialComOpcaoValida(1, 0, "", d("01/01/2024"), d("31/12/2024")));   // no currency asked
  EXPECT_FALSE(mf.TemFilialComOpcaoValida(2, 2, "", d("01/01/2024"), d("31/12/2024")));   // company without it
  EXPECT_FALSE(mf.TemFilialComOpcaoValida(1, 2, "", d("01/01/2023"), d("31/12/2023")));   // wholly before it
  try {
    // The period starts in December 2023 and ends after the option began, so one part would be in
    // each currency. Neither true nor false fits, and the error names both the period and the
    // starting date.
    mf.TemFilialComOpcaoValida(1, 2, "", d("01/12/2023"), d("31/01/2024"));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "O período de 01/12/2023 a 31/01/2024 começa antes do início da moeda funcional "
                         "(Dólar Americano) em 01/01/2024.");
  }
  try {
    mf.TemFilialComOpcaoValida(1, 2, "7", d("01/01/2024"), d("31/12/2024"));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Filial(is) 7 inexistente(s) na empresa 0001.");
  }
  // The branch text has to parse as a list or range of numbers. An open range and a text with
  // words in it both raise the conversion error instead of being cut down to the part that can be
  // read.
  EXPECT_THROW(mf.TemFilialComOpcaoValida(1, 2, "1-", d("01/01/2024"), d("31/12/2024")), EConvertError);
  EXPECT_THROW(mf.TemFilialComOpcaoValida(1, 2, "1 or 1=1", d("01/01/2024"), d("31/12/2024")), EConvertError);
}

// ---- the demo database ----------------------------------------------------------------

TEST(BooksKitDemo, SignaturesHeaderAndOptionsOfTheDemoCompanies) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  TDemoOptions o;
  // Two companies and 200 entries keep the generation short; the checks below read registrations,
  // settings and rates, not the amounts of the entries.
  o.Companies = 2;
  o.Entries = 200;
  GenerateDemoDatabase(db, o);
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  // Takes the connection back on leaving the test, also when an ASSERT returns early. It is
  // declared after conn and so runs before the connection closes, which leaves no global pointer
  // to a closed one.
  struct TFim {
    ~TFim() { nDMConexao::SetConnection(nullptr); }
  } fim;

  const std::string fimAno = "31/12/" + std::to_string(kDemoFirstYear + 1);
  // No report is set, because this controller is asked just for its lists of signers and nothing
  // is printed through it.
  Nassinaturaconfiguracao_u::TRecParams p;
  p.OpcaoSocio = 1;
  p.ImprimirContador = true;
  p.CodigoContador = "1";
  p.DataAssinatura = StrToDate(fimAno);
  p.ImprimirRegistro = true;
  TnControleAssinaturas controle(p);
  // Company 1: the administrator signs (the other partners are neither
  // administrators nor legal representatives, or left in 2022), then the accountant.
  std::vector<TAssinante> a = controle.Assinantes(1);
  EXPECT_EQ(Nomes(a), S({"Roberto Almeida Prado", "Patrícia Nogueira Santos"}));
  EXPECT_EQ(controle.Msg(), "");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].Cargo, "Contador - CRC: SP-123456/O-8");
  // With position 0, rfind looks only at the start of the text, so this checks the prefix without
  // fixing the number that follows.
  EXPECT_EQ(a[0].Inscricao.rfind("CPF: ", 0), 0u);
  // Company 2: its administrator and its legal representative; the holding company does not sign.
  EXPECT_EQ(Nomes(controle.Assinantes(2)), S({"Fernando Lins Cavalcanti", "Luciana Tenório Brandão", "Patrícia Nogueira Santos"}));

  auto r = std::make_unique<TnrwReport>(TReportDefinition::LoadFromText(kDefinicao, "/defs/nRptLivroTeste.json"));
  // The header object is used here without a handler or any printed line: Executar alone loads the
  // company's data and logo into its fields. It is declared after the report it points to, so it
  // is destroyed first.
  TnCabecalhoRelatorio cab(r.get(), true, false, true, false, true, Variant(), -1, 0, 0, "", "", false);
  cab.Executar(2);
  EXPECT_EQ(cab.NomeEmpresa, "Metalúrgica Atlântico S.A.");
  EXPECT_EQ(cab.Cidade, "Maceió - AL");
  EXPECT_EQ(Nrwutilapp::TipoGrafico(cab.LogoBytes), "png");
  EXPECT_NE(Nrwutilapp::BuscarEnderecoEmpresa(r.get(), 2, 1).find("Maceió - AL - CEP: 57055-000"), std::string::npos);

  Nutilopcaoifrs_u::ControleOpcaoIFRS().SetCodigoEmpresa(2);
  EXPECT_TRUE(Nutilopcaoifrs_u::ControleOpcaoIFRS().GetEhOptanteIFRS());
  // The two demo companies differ on purpose: company 2 keeps its books in currency 2 from the
  // start of the first demo year, and company 1, asked for the same period, does not.
  EXPECT_TRUE(Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
      2, 2, "", EncodeDate(kDemoFirstYear, 1, 1), EncodeDate(kDemoFirstYear, 12, 31)));
  EXPECT_FALSE(Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
      1, 2, "", EncodeDate(kDemoFirstYear, 1, 1), EncodeDate(kDemoFirstYear, 12, 31)));
  // Dollar rates exist on every business day of the demo years.
  Nutilmoeda_u::TnUtilCotacao cot = Nutilmoeda_u::ControleMoeda().DadosMoeda(2).GetCotacao(EncodeDate(kDemoFirstYear, 6, 14));
  // The first check makes sure that a rate was found at all; the second, that it is recent enough
  // for the day asked.
  EXPECT_TRUE(cot.Cotacao().Encontrada);
  EXPECT_FALSE(cot.Desatualizada());
}

}  // namespace
