// The explanatory notes, the declaration under NBC TG 1002, the notes by
// period and the representation letter as a user meets them: printed
// through the host on small fixtures and on the demo ledger, asserted on the
// print log; the rich-text splitter beside them as a table of cases.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/intervalo.h"
#include "host/output/renderer.h"
#include "reports/common/statements/note_text.h"
#include "tests/dre_fixture.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
using namespace nrw::demonstracoes;

namespace {

const char* kNotas = "nRptExplanatoryNotes";
const char* kDeclaracao = "nRptDeclarationNbcTg1002";
const char* kPeriodo = "nRptExplanatoryNotesPeriod";
const char* kCarta = "nRptLetterItg1000";

// ---- the splitter

std::string Doc(const std::string& corpo) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{" + corpo + "}}"; }
const std::string kCab = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
std::string Pars(int n, const std::string& palavra = "\\par ") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "p" + std::to_string(i) + palavra;
  return s;
}

TEST(DividirRTF, CasesOfTheEditorsTexts) {
  struct Caso {
    const char* Nome;
    std::string Texto;
    std::vector<std::string> Esperado;  // empty: the input itself, unchanged
  };
  const std::string doze = Pars(12), treze = Pars(13);
  const std::string longo(3996, 'x');
  const std::vector<Caso> casos = {
      {"no group at depth 2", "{\\rtf1 texto\\par mais\\par }", {}},
      {"a last body group that never closes", "{\\rtf1{\\fonttbl}{\\b " + Pars(13), {}},
      {"12 paragraphs make one chunk: the input comes back", Doc(doze), {}},
      {"13 paragraphs: 12 and the rest",
       Doc(treze),
       {kCab + "{" + doze + "}}", kCab + "{p13\\par }}"}},
      {"pard and parx are no paragraph marks, par12 is one",
       Doc(Pars(11) + "a\\pard b\\parx c\\par12 d\\par e"),
       {kCab + "{" + Pars(11) + "a\\pard b\\parx c\\par12 }}", kCab + "{d\\par e}}"}},
      {"escaped braces and backslashes change neither depth nor scan",
       Doc(Pars(11) + "\\{\\}\\\\par x\\par y"),
       {kCab + "{" + Pars(11) + "\\{\\}\\\\par x\\par }}", kCab + "{y}}"}},
      {"marks inside a table are not counted; the first par after it closes",
       Doc("a\\par \\tblstart\\trowd " + Pars(20, "\\cell\\row\\par ") + "\\tblend b\\par c\\par "),
       {kCab + "{a\\par \\tblstart\\trowd " + Pars(20, "\\cell\\row\\par ") + "\\tblend b\\par }}",
        kCab + "{c\\par }}"}},
      {"a piece that begins with the table word opens a plain paragraph",
       Doc(Pars(12) + " \\tblstart x\\par \\tblend y\\par "),
       {kCab + "{" + Pars(12) + " }}", kCab + "{\\pard\\plain \\tblstart x\\par \\tblend y\\par }}"}},
      {"the body's own font goes on in every piece and comes back where a table ends",
       Doc("\\f0\\fs20 " + Pars(12) + "\\tblstart\\fs16 x\\cell\\row \\tblend\\pard y\\par z\\par "),
       {kCab + "{\\f0\\fs20 " + Pars(12) + "}}",
        kCab + "{\\pard\\plain \\tblstart\\fs16 x\\cell\\row \\tblend\\plain\\f0\\fs20\\pard y\\par }}",
        kCab + "{\\f0\\fs20 z\\par }}"}},
      {"a font set inside a group of its own is not carried",
       Doc(Pars(12) + "{\\fs30 g}\\b h\\par "),
       {kCab + "{" + Pars(12) + "}}", kCab + "{{\\fs30 g}\\b h\\par }}"}},
      {"4000 characters close a chunk before 12 marks",
       Doc(longo + "\\par " + "z\\par "),
       {kCab + "{" + longo + "\\par }}", kCab + "{z\\par }}"}},
      {"a blank rest is dropped",
       Doc(Pars(24) + " \r\n"),
       {kCab + "{" + Pars(12) + "}}", kCab + "{" + Pars(24).substr(Pars(12).size()) + " \r\n}}"}},
      {"what follows the body group is not carried",
       "{\\rtf1{\\fonttbl}{" + treze + "} resto}",
       {"{\\rtf1{\\fonttbl}{" + doze + "}}", "{\\rtf1{\\fonttbl}{p13\\par }}"}},
  };
  for (const Caso& c : casos) {
    const std::vector<std::string> r = DividirRTF(c.Texto);
    if (c.Esperado.empty()) {
      ASSERT_EQ(r.size(), 1u) << c.Nome;
      EXPECT_EQ(r[0], c.Texto) << c.Nome;
    } else {
      EXPECT_EQ(r, c.Esperado) << c.Nome;
    }
  }
}

TEST(DividirRTF, UnicodeLengthCountsUtf16Units) {
  EXPECT_EQ(TamanhoUtf16("ação"), 4u);
  EXPECT_EQ(TamanhoUtf16("\xF0\x9F\x98\x80"), 2u);  // one character beyond the basic plane
  EXPECT_EQ(TamanhoUtf16("a\xFF"), 2u);              // a stray byte counts one
}

// ---- the note tables on a small ledger (company 10 of dre_fixture.h)

// A general note 1 of company 10 asking what `pedido` says.
std::string NotaComPedido(const std::string& planilha, int socios, int ativos, const std::string& origem) {
  auto texto = [](const std::string& s) { return s.empty() ? std::string("NULL") : "'" + s + "'"; };
  return "insert into NOTAEXPLICA (CODIGOEMPRESA, CODIGONOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA, "
         "SITUACNOTAEXPLICA) values (10, 1, 'Nota', '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{Texto da nota\\par }}', 1);"
         "insert into NOTAEXPLICATABELA (CODIGOEMPRESA, TIPONOTA, CHAVENOTA, REFPLANILHA, SOCIOS, SOCIOSATIVOS, "
         "ORIGEMLCTO) values (10, 1, '1', " +
         texto(planilha) + ", " + std::to_string(socios) + ", " + std::to_string(ativos) + ", " + texto(origem) + ");";
}

// Partners of company 10: Ana since 2020, Bruno from 2020 to 30/06/2024,
// Carla since 01/03/2024 (after the period's first day).
const char* const kSocios = R"SQL(
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOSOCIO, RESPLEGAL, QUANTCOTAS, DATAINICIOSOCIO, DATAFIMSOCIO) values
  (10, 1, 'Ana Lima', '2', '1', 300, '2020-01-01', NULL),
  (10, 2, 'Bruno Reis', '1', '0', 200, '2020-01-01', '2024-06-30'),
  (10, 3, 'Carla Melo', '1', '1', 100, '2024-03-01', NULL);
)SQL";

struct Linha {
  int Secao;
  std::string R1, R2, R3, P;
};

std::vector<Linha> Tabelas(const TPrintLog& log) {
  std::vector<Linha> out;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 13) out.push_back({13, s["PlanR1"], s["PlanR2"], "", s["pParenteses"]});
    if (s.Number == 15) out.push_back({15, s["SocR1"], s["SocR2"], s["SocR3"], ""});
    if (s.Number == 19) out.push_back({19, s["LanR1"], s["LanR2"] + " " + s["LanR3"], s["LanR4"], s["LanR6"]});
  }
  return out;
}

TParams Periodo2024() { return {{"pCodigoEmpresa", "10"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}; }

std::string Descrever(const std::vector<Linha>& ls) {
  std::string s;
  for (const Linha& l : ls) s += std::to_string(l.Secao) + "|" + l.R1 + "|" + l.R2 + "|" + l.R3 + "|" + l.P + "\n";
  return s;
}

TEST(NoteTables, SheetTablesByKeyAndSelector) {
  // 2024 of company 10: revenue 3.1.01 2.000,00 and 3.1.02 500,00 (credit,
  // the natural side of group 3), deductions 3.2.01 250,00 (debit); the
  // 2023 results were closed (origin EN), so no account of group 3 has a
  // previous balance. Cash 1.1.01 (reduced code 1101) took 2.500,00 of
  // debits in 2024; administrative expenses 4.2.01 150,00.
  struct Caso {
    std::string Ref;
    std::string Esperado;
  };
  const std::vector<Caso> casos = {
      {"c3;4;1;0",
       "13|RECEITAS|2.250,00||\n13|RECEITA BRUTA|2.500,00||\n13|Vendas|2.000,00||\n13|Serviços|500,00||\n"
       "13|DEDUÇÕES|(250,00||)\n13|Impostos sobre Vendas|(250,00||)\n"},
      {"C4.2;4;1;0", "13|DESPESAS OPERACIONAIS|150,00||\n13|Administrativas|150,00||\n"},
      {"1101;1;1;0", "13|Caixa|2.500,00||\n"},      // a reduced code found: its classification
      {"9999;4;1;0", ""},                          // not found: the key itself, no account
      {"c3;0;1;0", ""},                            // every previous balance is 0: rows skipped
  };
  for (const Caso& c : casos) {
    FixtureDb db({kDre, NotaComPedido(c.Ref, 0, 0, "").c_str()});
    TPrintResult r = db.Print(kNotas, Periodo2024());
    EXPECT_EQ(Descrever(Tabelas(r.Log)), c.Esperado) << c.Ref;
    // The spacer before the table prints even when no row does.
    int espacos = 0;
    for (const PrintedSection& s : PrintedSections(r.Log)) espacos += s.Number == 9;
    EXPECT_EQ(espacos, 2) << c.Ref;  // before the text and before the table
    EXPECT_TRUE(r.Log.Messages.empty()) << c.Ref;
  }
}

TEST(NoteTables, AReferenceThatCannotBeReadPrintsNoTableAndSaysSo) {
  for (const char* ref : {"c3;5;1;0", "c3;x;1;0", "c3;4;1", "c3;4;2;0", "c3;-1;1;0"}) {
    FixtureDb db({kDre, NotaComPedido(ref, 0, 0, "").c_str()});
    TPrintResult r = db.Print(kNotas, Periodo2024());
    EXPECT_TRUE(Tabelas(r.Log).empty()) << ref;
    ASSERT_EQ(r.Log.Messages.size(), 1u) << ref;
    EXPECT_EQ(r.Log.Messages[0].Kind, 1);
    EXPECT_EQ(r.Log.Messages[0].Text.rfind("Empresa: 0010 Alfa Resultado Ltda - ", 0), 0u) << r.Log.Messages[0].Text;
  }
}

TEST(NoteTables, PartnersWithAndWithoutNominalValue) {
  // Without a nominal value the quotas are not divided: 0 quotas and the
  // stored amount as the value.
  {
    FixtureDb db({kDre, kSocios, NotaComPedido("", 1, 1, "").c_str()});
    TPrintResult r = db.Print(kNotas, Periodo2024());
    EXPECT_EQ(Descrever(Tabelas(r.Log)),
              "15|Ana Lima|0 quotas|300,00|\n15|Bruno Reis|0 quotas|200,00|\n"  // partners on 01/01/2024
              "15|Ana Lima|0 quotas|300,00|\n");                                 // active through 31/12/2024
  }
  // Nominal value 2,00: 300 / 2 = 150 quotas worth 300,00.
  {
    FixtureDb db({kDre, kSocios, "update ESTAB set VALORNOMINALCOTAS = 2 where CODIGOEMPRESA = 10;",
                  NotaComPedido("", 1, 0, "").c_str()});
    TPrintResult r = db.Print(kNotas, Periodo2024());
    EXPECT_EQ(Descrever(Tabelas(r.Log)), "15|Ana Lima|150 quotas|300,00|\n15|Bruno Reis|100 quotas|200,00|\n");
  }
}

TEST(NoteTables, EntriesOfOneOrigin) {
  FixtureDb db({kDre, NotaComPedido("", 0, 0, "LM").c_str()});
  TPrintResult r = db.Print(kNotas, Periodo2024());
  EXPECT_EQ(Descrever(Tabelas(r.Log)),
            "19|Data|Débito Crédito|Valor|Sequência\n"
            "19|10/02/2024|1101 3101|2.000,00|7\n19|10/02/2024|3201 1101|250,00|9\n19|15/05/2024|4101 1101|800,00|10\n");
  // An origin without entries in the period prints neither spacer nor heading.
  FixtureDb vazio({kDre, NotaComPedido("", 0, 0, "EN").c_str()});
  TPrintResult v = vazio.Print(kNotas, Periodo2024());
  EXPECT_TRUE(Tabelas(v.Log).empty());
  int espacos = 0;
  for (const PrintedSection& s : PrintedSections(v.Log)) espacos += s.Number == 9;
  EXPECT_EQ(espacos, 1);
}

// A note of company 10 whose text holds a table of `linhas` rows ("Bem 001"
// on; every tenth row's first cell runs over two lines) after a heading row,
// and asks for the entries of origin "NT": `lancamentos` entries of March
// 2024 (at most 186), keys from 1001 in date order.
std::string NotaComTabelaLonga(int linhas, int lancamentos) {
  std::string corpo = "Texto antes da tabela\\par \\tblstart ";
  auto linha = [&](const std::string& a, const std::string& b) {
    corpo += "\\trowd\\cellx4500\\cellx7000 \\intbl " + a + "\\cell " + b + "\\cell\\row ";
  };
  linha("{\\b Classe de bens}", "{\\b Vida \\'fatil}");
  for (int i = 1; i <= linhas; ++i) {
    char nome[16];
    std::snprintf(nome, sizeof nome, "Bem %03d", i);
    linha(std::string(nome) + (i % 10 == 0 ? " com uma descri\\'e7\\'e3o longa que ocupa duas linhas da c\\'e9lula" : ""),
          std::to_string(i % 30 + 1) + " anos");
  }
  corpo += "\\tblend\\pard Texto depois da tabela\\par ";
  // Quotes doubled for the SQL literal.
  std::string literal;
  for (char c : corpo) literal += c == '\'' ? std::string("''") : std::string(1, c);
  std::string sql =
      "insert into NOTAEXPLICA (CODIGOEMPRESA, CODIGONOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA, "
      "SITUACNOTAEXPLICA) values (10, 1, 'Nota', '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\f0\\fs20 " + literal + "}}', 1);"
      "insert into NOTAEXPLICATABELA (CODIGOEMPRESA, TIPONOTA, CHAVENOTA, ORIGEMLCTO) values (10, 1, '1', 'NT');";
  for (int i = 0; i < lancamentos; ++i)
    sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
           "VALORLCTOCTB, CODIGOORIGLCTOCTB, COMPLHIST) values (10, " + std::to_string(1001 + i) + ", 1, '2024-03-" +
           (i / 6 < 9 ? "0" : "") + std::to_string(i / 6 + 1) + "', 1101, 3101, " + std::to_string(10 + i) +
           ", 'NT', 'Lançamento " + std::to_string(1001 + i) + "');";
  return sql;
}

// Checks the pages of one output (their texts in order): every row of the
// long table prints once, in order, and each page that shows rows shows the
// heading row above the first of them; a row's two lines share a page.
void TabelaComCabecalhoEmCadaPagina(const std::vector<std::string>& paginas, int linhas, const std::string& saida) {
  SCOPED_TRACE(saida);
  int proxima = 1, comLinhas = 0;
  for (std::size_t p = 0; p < paginas.size(); ++p) {
    const std::string& t = paginas[p];
    const std::size_t primeira = t.find("Bem ");
    if (primeira == std::string::npos) continue;
    ++comLinhas;
    const std::size_t cab = t.find("Classe de bens");
    EXPECT_TRUE(cab != std::string::npos && cab < primeira) << "page " << p + 1;
    EXPECT_EQ(t.find("Classe de bens", cab + 1), std::string::npos) << "page " << p + 1;
    for (std::size_t at = t.find("Bem "); at != std::string::npos; at = t.find("Bem ", at + 1)) {
      const int n = std::atoi(t.c_str() + at + 4);
      EXPECT_EQ(n, proxima) << "page " << p + 1;
      proxima = n + 1;
      // The wrapped first cell's second line is on the same page.
      if (n % 10 == 0) {
        EXPECT_NE(t.find("da célula", at), std::string::npos) << "row " << n;
      }
    }
  }
  EXPECT_EQ(proxima, linhas + 1);
  EXPECT_GE(comLinhas, 3);
}

TEST(NoteTables, ATableRunOverPagesOpensEveryPageWithItsHeadingRow) {
  const int linhas = 150, lancamentos = 160;
  const std::string nota = NotaComTabelaLonga(linhas, lancamentos);
  FixtureDb db({kDre, nota.c_str()});
  TPrintResult r = db.Print(kNotas, Periodo2024());
  ASSERT_GE(r.Log.Pages.size(), 4u);

  // The print log (the JSON output): the memo's lines, page by page.
  std::vector<std::string> porPagina;
  for (const TPrintPage& p : r.Log.Pages) {
    std::string t;
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) t += Text(s, "Memo") + "\n";
    porPagina.push_back(t);
  }
  TabelaComCabecalhoEmCadaPagina(porPagina, linhas, "print log");

  // The text output.
  std::ostringstream texto;
  CreateRenderer("text")->Render(r.Log, texto);
  std::vector<std::string> paginasTexto;
  for (std::size_t at = texto.str().find("--- Página "); at != std::string::npos;) {
    const std::size_t fim = texto.str().find("--- Página ", at + 1);
    paginasTexto.push_back(texto.str().substr(at, fim == std::string::npos ? std::string::npos : fim - at));
    at = fim;
  }
  TabelaComCabecalhoEmCadaPagina(paginasTexto, linhas, "text");

  // The entries table: each page it reaches opens with its heading row,
  // and every entry prints once, in order.
  std::map<int, std::vector<std::string>> entradas;  // page -> first cells of section 19
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 19) entradas[s.Page].push_back(s["LanR1"] + "|" + s["LanR6"]);
  ASSERT_GE(entradas.size(), 3u);
  int chave = 1001;
  for (const auto& [pagina, ls] : entradas) {
    ASSERT_GE(ls.size(), 2u) << "page " << pagina;
    EXPECT_EQ(ls.front(), "Data|Sequência") << "page " << pagina;
    for (std::size_t i = 1; i < ls.size(); ++i) EXPECT_EQ(ls[i].substr(ls[i].find('|') + 1), std::to_string(chave++));
  }
  EXPECT_EQ(chave, 1001 + lancamentos);

  // The PDF, page by page as pdftotext reads it.
  if (RunCmd("command -v pdftotext").Status != 0) GTEST_SKIP() << "pdftotext is not installed";
  TempDir t;
  const CmdResult run = RunCmd(Nrw() + " print nRptExplanatoryNotes --modules " + Quote(ModulesDir()) + " --db " +
                               Quote(db.Path) + " -p pCodigoEmpresa=10 -p pDataInicial=01/01/2024 "
                               "-p pDataFinal=31/12/2024 -o " + Quote(t / "notas.pdf"));
  ASSERT_EQ(run.Status, 0) << run.Err;
  const CmdResult pdf = RunCmd("pdftotext -enc UTF-8 " + Quote(t / "notas.pdf") + " -");
  std::vector<std::string> paginasPdf;
  std::istringstream in(pdf.Out);
  for (std::string pg; std::getline(in, pg, '\f');) paginasPdf.push_back(pg);
  TabelaComCabecalhoEmCadaPagina(paginasPdf, linhas, "pdf");
}

}  // namespace

namespace {

// ---- the representation letter

// Company 20 with one establishment in São Paulo, its accountant 5 and the
// partners the case needs: administrators (TIPOSOCIO '2') and legal
// representatives (RESPLEGAL '1').
std::string Carta(int administradores, int representantes, int usaLinha) {
  std::string s = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (20, 'Gama Serviços Ltda');
insert into MUNICIPIO (SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC) values ('SP', 3550308, 'São Paulo');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, CODIGOMUNIC)
  values (20, 1, '11222333000181', 2, 'SP', 3550308);
insert into TIPOLOGRADOURO (CODIGOTIPOLOGRAD, DESCRTIPOLOGRAD) values (1, 'Rua');
insert into CONTADOR (CODIGOCONT, NOMECONT, NUMEROREG, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, ENDERECOCONT)
  values (5, 'Rita Contábil', 'SP-1/O-1', 'SP', 3550308, 1, 'das Flores');
)SQL";
  s += "insert into CFGEMPRESAGEM (CODIGOEMPRESA, USALINHAASSINATURA) values (20, " + std::to_string(usaLinha) + ");\n";
  int codigo = 0;
  for (int i = 0; i < administradores; ++i, ++codigo)
    s += "insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) "
         "values (20, " + std::to_string(codigo + 1) + ", 'Adm " + std::to_string(i + 1) + "', 1, '1', '2', '0');\n";
  for (int i = 0; i < representantes; ++i, ++codigo)
    s += "insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) "
         "values (20, " + std::to_string(codigo + 1) + ", 'Rep " + std::to_string(i + 1) + "', 3, '9', '1', '1');\n";
  return s;
}

// The signature rows as "name|name|name" with "-" for an empty column.
std::vector<std::string> LinhasAssinatura(const TPrintLog& log, bool* comLinha = nullptr) {
  std::vector<std::string> out;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number != 8) continue;
    std::string l;
    for (int k = 1; k <= 3; ++k) {
      const std::string n = s["AssNome" + std::to_string(k)];
      l += (k > 1 ? "|" : "") + (n.empty() ? std::string("-") : n);
      if (comLinha && !n.empty()) *comLinha = !s["AssLinha" + std::to_string(k)].empty();
    }
    out.push_back(l);
  }
  return out;
}

TEST(RepresentationLetter, SignersThreeToARow) {
  struct Caso {
    int Adm, Rep;
    std::vector<std::string> Linhas;
  };
  const std::vector<Caso> casos = {
      {1, 0, {"-|Adm 1|-"}},
      {1, 1, {"Adm 1|-|Rep 1"}},
      {2, 1, {"Adm 1|Adm 2|Rep 1"}},
      {2, 2, {"Adm 1|Adm 2|Rep 1", "-|Rep 2|-"}},
      {0, 0, {}},
  };
  for (const Caso& c : casos) {
    const std::string sql = Carta(c.Adm, c.Rep, 1);
    FixtureDb db({sql.c_str()});
    TPrintResult r = db.Print(kCarta, {{"pCodigoEmpresa", "20"}, {"pContadorResponsavel", "5"}, {"pAnoBase", "2024"}});
    EXPECT_EQ(LinhasAssinatura(r.Log), c.Linhas) << c.Adm << " + " << c.Rep;
  }
}

TEST(RepresentationLetter, LinesAddressAndChosenAdministrator) {
  {
    const std::string sql = Carta(1, 1, 1);
    FixtureDb db({sql.c_str()});
    TPrintResult r = db.Print(kCarta, {{"pCodigoEmpresa", "20"}, {"pContadorResponsavel", "5"}, {"pAnoBase", "15/03/2024"}});
    bool linha = false;
    LinhasAssinatura(r.Log, &linha);
    EXPECT_TRUE(linha);
    std::string destinatario, referencia;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      if (s.Number == 10) destinatario = s["CartaDest"], referencia = s["CartaRef"];
      if (s.Number == 8) {
        EXPECT_EQ(s["AssInscr1"], "CPF: 1");
        EXPECT_EQ(s["AssInscr3"], ": 9");  // kind 3 has no name
        EXPECT_EQ(s["AssCargo3"], "Representante Legal");
      }
    }
    // No number, complement or district: street type, a blank and the street.
    EXPECT_NE(destinatario.find("Rua das Flores\n"), std::string::npos) << destinatario;
    EXPECT_NE(destinatario.find("Rita Contábil"), std::string::npos);
    EXPECT_NE(referencia.find("exercício de 2024"), std::string::npos);  // a date gives its year
  }
  {
    const std::string sql = Carta(2, 1, 0);
    FixtureDb db({sql.c_str()});
    TPrintResult r = db.Print(kCarta, {{"pCodigoEmpresa", "20"}, {"pContadorResponsavel", "5"},
                                       {"pSocioAdministrador", "2"}, {"pAnoBase", "2024"}});
    bool linha = true;
    EXPECT_EQ(LinhasAssinatura(r.Log, &linha), std::vector<std::string>{"-|Adm 2|-"});
    EXPECT_FALSE(linha);  // USALINHAASSINATURA 0
  }
  // No company: no establishment, nothing printed.
  const std::string sql = Carta(1, 0, 1);
  FixtureDb db({sql.c_str()});
  EXPECT_TRUE(db.Print(kCarta, {{"pCodigoEmpresa", ""}, {"pContadorResponsavel", "5"}}).Log.Pages.empty());
}

// The company's and the signers' registrations print with their masks.
TEST(RepresentationLetter, RegistrationsWithTheirMasks) {
  std::string sql = Carta(0, 0, 1);
  sql += "insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) "
         "values (20, 1, 'Adm 1', 1, '43810303623', '2', '0'), (20, 2, 'Rep 1', 2, '11444777000161', '1', '1');\n";
  FixtureDb db({sql.c_str()});
  TPrintResult r = db.Print(kCarta, {{"pCodigoEmpresa", "20"}, {"pContadorResponsavel", "5"}, {"pAnoBase", "2024"}});
  bool assinaturas = false, corpo = false;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 8) {
      assinaturas = true;
      EXPECT_EQ(s["AssInscr1"], "CPF: 438.103.036-23");
      EXPECT_EQ(s["AssInscr3"], "CNPJ: 11.444.777/0001-61");
    }
    // The body names the company's CNPJ with its mask.
    for (const auto& [nome, texto] : s.Texts)
      if (texto.find("11.222.333/0001-81") != std::string::npos) corpo = true;
  }
  EXPECT_TRUE(assinaturas);
  EXPECT_TRUE(corpo);
}

// ---- notes by period

TEST(NotesByPeriod, EachCompanyChangeRestartsHeaderAndPageNumbers) {
  // The definition's query orders by company; a definition of the user's own
  // may not: a query giving companies 1, 1, 2, 1 in that order.
  TempDir mods;
  const std::string def = ReadFile(ModulesDir() + "/nRptExplanatoryNotesPeriod.json");
  auto j = nlohmann::json::parse(def);
  j["query"] = "select N.CODIGOEMPRESA CodigoEmpresa, N.DESCRNOTAEXPLICA, N.DATANOTAEXPLICA, N.DETALHNOTAEXPLICA from "
               "NOTAEXPLICAPERIODO N order by N.SEQNOTAEXPLICA";
  std::filesystem::copy_file(ModulesDir() + "/nRptExplanatoryNotesPeriod.so", mods / "nRptExplanatoryNotesPeriod.so");
  std::ofstream(mods / "nRptExplanatoryNotesPeriod.json") << j.dump();
  FixtureDb db({kDuasEmpresas, R"SQL(
insert into NOTAEXPLICAPERIODO (CODIGOEMPRESA, DATANOTAEXPLICA, SEQNOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA) values
  (1, '2024-12-31', 1, 'Primeira', 'um'), (1, '2024-12-31', 2, 'Segunda', 'dois'),
  (2, '2024-12-31', 3, 'Terceira', 'três'), (1, '2024-12-31', 4, 'Quarta', 'quatro');
)SQL"});
  TPrintResult r = PrintModule(kPeriodo, db.Path, {}, 0, mods.Path.string());
  std::vector<std::string> paginas;
  for (const TPrintPage& p : r.Log.Pages) {
    std::string empresa, textos;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      if (s.Number == 8) textos += "[" + Text(s, "Memo") + "]";
    }
    paginas.push_back(std::to_string(p.PageNo) + " " + empresa + " " + textos);
  }
  EXPECT_EQ(paginas, (std::vector<std::string>{"1 Alfa Indústria Ltda [um][dois]", "1 Beta Comércio S.A. [três]",
                                                 "1 Alfa Indústria Ltda [quatro]"}));
  // An empty query prints nothing.
  FixtureDb vazio({kDuasEmpresas});
  EXPECT_TRUE(PrintModule(kPeriodo, vazio.Path, {}, 0, mods.Path.string()).Log.Pages.empty());
}

}  // namespace

namespace {

// ---- the declaration's repair of texts saved in a two-byte encoding

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : bytes) h += std::string{d[c >> 4], d[c & 15]};
  return h;
}
std::string DoisBytes(const std::string& s) {
  std::string out;
  for (char c : s) out += std::string{c, '\0'};
  return out;
}
std::string Declaracao(int empresa, const char* data, int seq, const std::string& bytes) {
  return "insert into DECLARACAONBCTG1002 (CODIGOEMPRESA, DATADECLARACAO, SEQDECLARACAO, DETALHEDECLARACAO) values (" +
         std::to_string(empresa) + ", '" + data + "', " + std::to_string(seq) + ", X'" + Hex(bytes) + "');\n";
}

std::map<std::string, std::string> Declaracoes(const std::string& path) {
  std::map<std::string, std::string> out;
  auto conn = OpenConnection(path);
  auto ds = conn->Query("select CODIGOEMPRESA, DATADECLARACAO, SEQDECLARACAO, DETALHEDECLARACAO from DECLARACAONBCTG1002",
                        Variant());
  for (ds->First(); !ds->Eof(); ds->Next())
    out[ds->Fields(0)->AsString() + " " + FormatDateTime("yyyy-mm-dd", ds->Fields(1)->AsDateTime()) + " " +
        ds->Fields(2)->AsString()] = ds->Fields(3)->AsString();
  return out;
}

TEST(Declaration, RepairsOnlyTheGarbledRowsOfEveryCompany) {
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{Declaramos a conformidade.\\par }}";
  // More than half outside 32..126 (the line breaks and the #0 bytes).
  const std::string quebrado = DoisBytes("\r\n" + rtf + "\r\n");
  const std::string meio = DoisBytes("Texto}");          // exactly half: stays
  const std::string chave = DoisBytes("\n\nx}}");        // rewritten without an extra brace
  const std::string sem = DoisBytes("\n\nxy");           // rewritten, no brace to add
  std::string sql = std::string(kDuasEmpresas) + Declaracao(1, "2024-12-31", 1, quebrado) +
                    Declaracao(1, "2024-12-31", 2, rtf) + Declaracao(1, "2024-06-30", 1, meio) +
                    Declaracao(2, "2024-12-31", 1, chave) + Declaracao(2, "2024-11-30", 1, sem) +
                    Declaracao(2, "2023-12-31", 1, quebrado);  // outside the period: not read, not repaired
  FixtureDb db({sql.c_str()});
  const auto antes = Declaracoes(db.Path);
  TPrintResult r = db.Print(kDeclaracao, TParams{{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  const auto depois = Declaracoes(db.Path);
  std::map<std::string, std::string> esperado = antes;
  esperado["1 2024-12-31 1"] = "\r\n" + rtf + "\r\n";  // ends in a line break: no brace added
  esperado["2 2024-12-31 1"] = "\n\nx}}";
  esperado["2 2024-11-30 1"] = "\n\nxy";
  EXPECT_EQ(depois, esperado);
  // The repaired text is what prints.
  bool impresso = false;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8 && s["Memo"].find("Declaramos a conformidade.") != std::string::npos) impresso = true;
  EXPECT_TRUE(impresso);
}

TEST(Declaration, TheBraceRule) {
  // A text that ends in one "}" gets a second one.
  const std::string uma = DoisBytes("\n\n{\\rtf1 a}");
  std::string sql = std::string(kDuasEmpresas) + Declaracao(1, "2024-12-31", 1, uma);
  FixtureDb db({sql.c_str()});
  db.Print(kDeclaracao, {{"pCodigoEmpresa", "1"}});
  EXPECT_EQ(Declaracoes(db.Path)["1 2024-12-31 1"], "\n\n{\\rtf1 a}}");
}

}  // namespace

namespace {

// ---- the notes on the demo ledger

class NotesDemo : public DemoLedgerSuite {};

// Which demo note a memo band shows (by words of its text), "" for none.
std::string QualNota(std::string t) {
  std::replace(t.begin(), t.end(), '\n', ' ');  // the memo's wrapped lines
  static const std::vector<std::pair<const char*, const char*>> marcas = {
      {"objeto social", "g1"},          {"adotadas no Brasil.", "g2"},  {"Base de prepara", "g3"},
      {"registrado pelo custo de aquisi", "g4"}, {"capital social", "g5"}, {"reflete as opera", "p1"},
      {"continuidade operacional.", "p2"}};
  for (const auto& [m, n] : marcas)
    if (t.find(m) != std::string::npos) return n;
  return "";
}

TEST_F(NotesDemo, GeneralThenPeriodNotesOfEachCompanyOnItsOwnPages) {
  TPrintResult r = PrintModule(kNotas, Path, {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  std::map<std::string, std::string> porEmpresa;  // company -> notes in print order
  std::map<std::string, std::set<int>> paginas;
  for (const TPrintPage& p : r.Log.Pages) {
    std::string empresa;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      if (s.Number != 8) continue;
      const std::string n = QualNota(Text(s, "Memo"));
      std::string& seq = porEmpresa[empresa];
      if (!n.empty() && (seq.size() < 2 || seq.substr(seq.size() - 2) != n)) seq += n;
      paginas[empresa].insert(p.Index);
    }
  }
  ASSERT_EQ(porEmpresa.size(), 4u);
  for (const auto& [empresa, seq] : porEmpresa) EXPECT_EQ(seq, "g1g2g3g4g5p1p2") << empresa;
  // No page holds the notes of two companies.
  std::set<int> todas;
  std::size_t soma = 0;
  for (const auto& [e, ps] : paginas) todas.insert(ps.begin(), ps.end()), soma += ps.size();
  EXPECT_EQ(todas.size(), soma);
}

TEST_F(NotesDemo, EachIndexIsAPageOfTitlesFollowedOnlyByItsNotes) {
  TPrintResult r = PrintModule(kNotas, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                              {"pDataFinal", "31/12/2024"}, {"pIndiceNotaExplica", "1-2"}});
  // The run as "I<page>" for an index heading, "t" for a title, notes by name.
  std::string run;
  std::vector<int> paginasIndice;
  for (const TPrintPage& p : r.Log.Pages) {
    std::vector<int> corpo;  // the page's sections under its header
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 1 && s.Number != 10 && s.Number != 11 && s.Number != 12) corpo.push_back(s.Number);
      if (s.Number == 17 && Text(s, "DataRec") == "ÍNDICE") {
        run += "I";
        paginasIndice.push_back(p.Index);
        // An index begins its page: a spacer, then the heading.
        EXPECT_EQ(corpo, (std::vector<int>{9, 17})) << "page " << p.Index;
      }
      if (s.Number == 8) {
        const std::string t = Text(s, "Memo");
        const std::string n = QualNota(t);
        if (std::regex_search(t, std::regex("^[0-9]+\\.        "))) run += "t";
        else if (!n.empty() && (run.size() < 2 || run.substr(run.size() - 2) != n)) run += n;
      }
    }
  }
  // Index 1: five general notes (the sixth entry is inactive); index 2: the
  // two notes of 31/12/2024.
  EXPECT_EQ(run, "Ittttttg1tg2tg3tg4tg5Itttp1tp2");
  ASSERT_EQ(paginasIndice.size(), 2u);
  EXPECT_LT(paginasIndice[0], paginasIndice[1]);
}

TEST_F(NotesDemo, BranchModePrintsTheNotesForEveryBranch) {
  TPrintResult r = PrintModule(kNotas, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                              {"pDataFinal", "31/12/2024"}, {"pImpRelCadaFilial", "1"}});
  auto conn = OpenConnection(Path);
  const int filiais = conn->Query("select count(*) from ESTAB where CODIGOEMPRESA = 1", Variant())->Fields(0)->AsInteger();
  ASSERT_GT(filiais, 1);
  std::set<std::string> estabs;
  int contextos = 0;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) estabs.insert(Text(s, "EtqEstab"));
      if (s.Number == 8 && QualNota(Text(s, "Memo")) == "g1") ++contextos;
    }
  EXPECT_EQ(contextos, filiais);
  EXPECT_EQ(int(estabs.size()), filiais);
}

TEST_F(NotesDemo, RecognitionOnEveryPage) {
  TPrintResult r = PrintModule(kNotas, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                              {"pDataFinal", "31/12/2024"},
                                              {"pImpReconhecimento", "Reconhecemos a exatidão das presentes notas."},
                                              {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "1"}});
  ASSERT_GT(r.Log.Pages.size(), 1u);
  for (const TPrintPage& p : r.Log.Pages) {
    int termo = 0, assinaturas = 0;
    for (const TPrintSection& s : p.Sections) {
      termo += s.Number == 16;
      assinaturas += s.Number == 18;
    }
    EXPECT_GT(termo, 0) << "page " << p.Index;
    EXPECT_GT(assinaturas, 0) << "page " << p.Index;
  }
}

}  // namespace

namespace {

// ---- the host routines the letter and the declaration use

TEST(NotesHost, FiltroIgualTakesWholeCodesOnly) {
  EXPECT_EQ(Nutilfiltro_u::FiltroIgual("E.CODIGOEMPRESA", "  ", false), "");
  const std::string um = Nutilfiltro_u::FiltroIgual("E.CODIGOEMPRESA", "7", false);
  EXPECT_NE(um.find("E.CODIGOEMPRESA"), std::string::npos);
  EXPECT_NE(um.find('7'), std::string::npos);
  EXPECT_EQ(Nutilfiltro_u::FiltroIgual("E.CODIGOESTAB", "1;3-5", true).rfind(" and ", 0), 0u);
  for (const char* ruim : {"1.5", "1 or 1=1", "x", "1'", "99999999999"})
    EXPECT_THROW(Nutilfiltro_u::FiltroIgual("E.CODIGOEMPRESA", ruim, false), EConvertError) << ruim;
  EXPECT_EQ(Nutil::LimparNull(std::string("a\0b\0\0c", 6)), "abc");
}

// A change in a savepoint of its own: inside a print's snapshot it is kept
// when the snapshot ends, a statement that fails afterwards does not undo
// it, and a change that fails undoes itself alone.
class IsolatedWrite : public ::testing::TestWithParam<std::string> {};

TEST_P(IsolatedWrite, KeptBySnapshotEndAndUndoneAloneOnFailure) {
  if (PularPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG não definido";
  TBanco b(GetParam());
  b.CriarEsquema();
  TnConnection& c = *b;
  c.Execute("insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'A'), (2, 'B')", Variant());
  c.BeginSnapshot();
  EXPECT_EQ(c.ExecuteIsolated("update EMPRESA set NOMEEMPRESA = :n where CODIGOEMPRESA = :c",
                              VarArrayOf({Variant("A2"), Variant(1)})),
            1);
  EXPECT_THROW(c.ExecuteIsolated("update EMPRESA set NOMEEMPRESA = :n where NADA = 1", VarArrayOf({Variant("x")})),
               Exception);
  EXPECT_THROW(c.Query("select NADA from EMPRESA", Variant()), Exception);
  // The snapshot still reads, and sees its own change.
  EXPECT_EQ(c.Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = 1", Variant())->Fields(0)->AsString(), "A2");
  c.EndSnapshot();
  EXPECT_EQ(c.Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = 1", Variant())->Fields(0)->AsString(), "A2");
  // Outside a transaction: a transaction of its own.
  c.ExecuteIsolated("update EMPRESA set NOMEEMPRESA = 'B2' where CODIGOEMPRESA = 2", Variant());
  c.Rollback();
  EXPECT_EQ(c.Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = 2", Variant())->Fields(0)->AsString(), "B2");
}

INSTANTIATE_TEST_SUITE_P(Engines, IsolatedWrite, ::testing::Values("sqlite", "postgresql"));

}  // namespace

namespace {

// ---- rich texts through the memo

// A rich note of exactly `n` characters: paragraphs of words, padded.
std::string NotaDeTamanho(std::size_t n) {
  const std::string cab = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{";
  const std::size_t alvo = n - cab.size() - 2;
  std::string corpo;
  for (int k = 1; corpo.size() + 16 <= alvo; ++k) corpo += k % 28 == 0 ? "\\par " : "texto da nota ";
  corpo.append(alvo - corpo.size(), 'x');
  return cab + corpo + "}}";
}

TEST(NoteTables, TheLongestRichTextPrintsAndOneMoreCharacterStops) {
  for (std::size_t n : {std::size_t(200000), std::size_t(200001)}) {
    const std::string texto = NotaDeTamanho(n);
    ASSERT_EQ(texto.size(), n);
    const std::string sql = std::string(kDuasEmpresas) +
                            "insert into NOTAEXPLICA (CODIGOEMPRESA, CODIGONOTAEXPLICA, DESCRNOTAEXPLICA, "
                            "DETALHNOTAEXPLICA, SITUACNOTAEXPLICA) values (1, 1, 'Longa', '" + texto + "', 1);";
    FixtureDb db({sql.c_str()});
    if (n == 200000) {
      TPrintResult r = db.Print(kNotas, {{"pCodigoEmpresa", "1"}});
      int bandas = 0;
      for (const PrintedSection& s : PrintedSections(r.Log)) bandas += s.Number == 8;
      EXPECT_GT(bandas, 40);  // cut into chunks of about 4000 characters
    } else {
      try {
        db.Print(kNotas, {{"pCodigoEmpresa", "1"}});
        ADD_FAILURE() << "200001 characters printed";
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), kMsgNotaExtensa);
      }
    }
  }
}

TEST_F(NotesDemo, ThePdfShowsTheStyledRunsInOrder) {
  if (RunCmd("command -v pdffonts && command -v pdftotext").Status != 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  TempDir t;
  const std::string pdf = t / "notas.pdf";
  const CmdResult run = RunCmd(Nrw() + " print nRptExplanatoryNotes --modules " + Quote(ModulesDir()) + " --db " +
                               Quote(Path) + " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 -o " +
                               Quote(pdf));
  ASSERT_EQ(run.Status, 0) << run.Err;
  const CmdResult fonts = RunCmd("pdffonts " + Quote(pdf));
  EXPECT_NE(fonts.Out.find("-Bold "), std::string::npos) << fonts.Out;
  EXPECT_NE(fonts.Out.find("-Oblique"), std::string::npos) << fonts.Out;
  const CmdResult text = RunCmd("pdftotext -enc UTF-8 " + Quote(pdf) + " -");
  std::size_t at = 0;
  for (const char* w : {"objeto social", "1. Base de preparação", "(NBC TG 1000)", "regime de competência", "Classe de bens",
                        "Edificações", "10. Uso de estimativas", "capital social", "Roberto Almeida Prado",
                        "reflete as operações"}) {
    const std::size_t p = text.Out.find(w, at);
    EXPECT_NE(p, std::string::npos) << w;
    if (p != std::string::npos) at = p;
  }
  // The table's second column (pdftotext reads it after the first).
  for (const char* w : {"Vida útil", "25 anos", "10 anos"}) EXPECT_NE(text.Out.find(w), std::string::npos) << w;
}

}  // namespace
