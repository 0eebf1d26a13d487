// A caller's table as `nrw describe` says it is read: every column a report
// declares refuses a blank where its row cannot go without it, naming the
// file, the line and the column; an amount holds cents, so that every total
// a report prints from such a table is the sum of the lines it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/exception.h"
#include "host/output/csv.h"
#include "host/report/definition.h"
#include "tests/caller_tables.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;

namespace {

// A value of the kind, as a caller's file writes it.
std::string Exemplo(TTipoColuna tipo) {
  switch (tipo) {
    case TTipoColuna::Valor: return "1,00";
    case TTipoColuna::Saldo: return "1,00D";
    case TTipoColuna::Data: return "02/01/2024";
    case TTipoColuna::Conta: return "1105";
    case TTipoColuna::Codigo: return "1";
    default: return "x";
  }
}

const TColunaDeclarada* Coluna(const std::vector<TColunaDeclarada>& colunas, const std::string& nome) {
  for (const TColunaDeclarada& c : colunas)
    if (c.Nome == nome) return &c;
  return nullptr;
}

// What ReadCSV says of a file of the declared columns (header `nomes`) and
// one row, every column filled but those of `brancas`: "" when it reads it.
std::string Leitura(const std::vector<TColunaDeclarada>& colunas, const std::vector<std::string>& nomes,
                    const std::set<std::string>& brancas) {
  std::string texto;
  for (std::size_t i = 0; i < colunas.size(); ++i) texto += (i ? ";" : "") + nomes[i];
  texto += "\n";
  for (std::size_t i = 0; i < colunas.size(); ++i)
    texto += (i ? ";" : "") + (brancas.count(colunas[i].Nome) ? std::string() : Exemplo(colunas[i].Tipo));
  texto += "\n";
  std::istringstream in(texto);
  try {
    ReadCSV(in, "linhas.csv", nullptr, colunas);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

// A printed figure ("1.234,56", "1.234,56D", "-0,13") in cents, read here
// apart from the project's own routines.
int64_t Centavos(std::string texto) {
  if (!texto.empty() && (texto.back() == 'D' || texto.back() == 'C')) texto.pop_back();
  int64_t v = 0;
  bool negativo = false;
  for (char c : texto)
    if (c == '-') negativo = true;
    else if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return negativo ? -v : v;
}

bool EhData(const std::string& w) { return w.size() == 10 && w[2] == '/' && w[5] == '/'; }

}  // namespace

// Every column every item of `nrw list` declares for a caller's table, read
// by the one reader nrw reads --table with: a column of a kind other than
// text takes a blank only where its declaration says what the blank means
// (a balance's row without date or key, an entry's one side, a management
// row's one dimension); anywhere else the blank is refused naming the line
// and the column. A column spelled another way reads as the column.
TEST(TabelasDoChamador, EveryDeclaredColumnTakesABlankOnlyWhereItsRowMeansOne) {
  int tabelas = 0, recusadas = 0;
  for (const TDefinicaoDoModulo& d : TodasAsDefinicoes())
    for (const TDefParam& p : d.Def.Params) {
      if (p.Columns.empty()) continue;
      ++tabelas;
      const std::vector<TColunaDeclarada>& colunas = p.Columns;
      std::vector<std::string> nomes;
      for (const TColunaDeclarada& c : colunas) nomes.push_back(c.Nome);
      ASSERT_EQ(Leitura(colunas, nomes, {}), "") << d.Nome;
      for (const TColunaDeclarada& c : colunas) {
        SCOPED_TRACE(d.Nome + " " + p.Name + " " + c.Nome);
        const std::string onde = "linhas.csv, linha 2, coluna ";
        const std::string sozinha = Leitura(colunas, nomes, {c.Nome});
        switch (c.Branco) {
          case TBrancoColuna::Sempre: EXPECT_EQ(sozinha, ""); break;
          case TBrancoColuna::ComOutra: {
            EXPECT_EQ(sozinha, onde + c.Nome + ": em branco, e " + c.Outra + " não: a coluna só fica em branco onde " +
                                   c.Outra + " também fica.");
            // With the column it goes blank with, and the one that goes blank with that.
            std::set<std::string> brancas{c.Nome};
            for (const TColunaDeclarada* o = &c; o && o->Branco == TBrancoColuna::ComOutra && brancas.insert(o->Outra).second;)
              o = Coluna(colunas, o->Outra);
            EXPECT_EQ(Leitura(colunas, nomes, brancas), "");
            ++recusadas;
            break;
          }
          case TBrancoColuna::SemOutra: {
            EXPECT_EQ(sozinha, "");
            const std::string ambas = Leitura(colunas, nomes, {c.Nome, c.Outra});
            EXPECT_NE(ambas.find(": em branco, e "), std::string::npos) << ambas;
            EXPECT_NE(ambas.find(" também: a linha precisa de uma das duas."), std::string::npos) << ambas;
            ++recusadas;
            break;
          }
          default:
            if (c.Tipo == TTipoColuna::Texto && c.Branco == TBrancoColuna::Padrao) {
              EXPECT_EQ(sozinha, "");
            } else {
              EXPECT_EQ(sozinha, onde + c.Nome + ": em branco; o relatório não imprime uma linha sem ela.");
              ++recusadas;
            }
        }
        // Its other spellings: the file's column is the report's.
        for (const std::string& outro : c.OutrosNomes) {
          std::vector<std::string> outros = nomes;
          outros[std::size_t(&c - colunas.data())] = outro;
          EXPECT_EQ(Leitura(colunas, outros, {}), "") << outro;
          EXPECT_NE(Leitura(colunas, outros, {c.Nome}).find(onde + outro + ": em branco"), std::string::npos) << outro;
        }
      }
    }
  EXPECT_GE(tabelas, 8);
  EXPECT_GT(recusadas, 0);
}

// A caller's amount holds cents, as an amount column does: a third decimal
// (what a spreadsheet's formula leaves, "1,005") is refused before the run
// naming the file, the line and the column, in every report that sums such
// amounts; "1,000" is 1,00. From amounts in cents, each total the ledger,
// the balance listing and the entry check print is the sum of the lines
// they print above it: 1,01 + 2,68 + 0,13 (the ledger's and the entry
// check's 3,82), three branches of 1,01 (the listing's 3,03), added here.
TEST(TabelasDoChamador, AmountsAreCentsAndTotalsAddUpTheirLines) {
  DemoDasTabelas demo;
  const std::string kPeriodo = " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024";
  struct Caso {
    const char* Modulo;
    std::string Args, Cabecalho;
    std::vector<std::string> Linhas;  // "{0}", "{1}", "{2}": the three amounts
    const char* Coluna;               // where the first amount stands
    int Linha;
  };
  const std::string kRazao =
      "CONTACTB;CLASSIFCONTA;DESCRCONTA;DATALCTOCTB;HISTORICO;CONTRAPARTIDA;APELIDOESTAB;CODIGOORIGLCTOCTB;ORIGEMLCTO;"
      "CHAVELCTOCTB;NUMERODCTO;VALORSALDOANT;VALORLCTODEB;VALORLCTOCRED;VALORSALDODEB;VALORSALDOCRED;CODIGOESTAB";
  const Caso casos[] = {
      {"nRptLedger", kPeriodo + " -p pCodigoEstab=1 -p pTotalDebCred=1", kRazao,
       {"1105;1.1.01.003.01;Banco;;Saldo anterior...;;;;;;;0;0;0;0,00D;;",
        "1105;1.1.01.003.01;Banco;02/01/2024;Um;3101;MATRIZ;LN;Normal;501;;0;{0};0;1,01D;;1",
        "1105;1.1.01.003.01;Banco;03/01/2024;Dois;3101;MATRIZ;LN;Normal;502;;1,01;{1};0;3,69D;;1",
        "1105;1.1.01.003.01;Banco;04/01/2024;Três;3101;MATRIZ;LN;Normal;503;;3,69;{2};0;3,82D;;1"},
       "VALORLCTODEB", 3},
      {"nRptBalances", kPeriodo + " -p pRelacionarFiliais=1",
       "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOESTAB;DATASALDO;SaldoAnterior;Debito;Credito;Movimento;"
       "SaldoAtual;SemSaldoMov",
       {"1.1.01.003.01;2;Banco;1105;1;31/01/2024;0,00;{0};0,00;{0};{0};0",
        "1.1.01.003.01;2;Banco;1105;2;31/01/2024;0,00;{0};0,00;{0};{0};0",
        "1.1.01.003.01;2;Banco;1105;3;31/01/2024;0,00;{0};0,00;{0};{0};0"},
       "Debito", 2},
      {"nRptEntryCheck", " -p pCodigoEmpresa=1",
       "CODIGOEMPRESA;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO",
       {"1;1;MATRIZ;1;02/01/2024;1105;3101;{0};um", "1;1;MATRIZ;2;02/01/2024;1105;3101;{1};dois",
        "1;1;MATRIZ;3;03/01/2024;1105;3101;{2};três"},
       "VALORLCTOCTB", 2},
  };
  const std::string arquivo = demo.Dir / "linhas.csv";
  auto imprimir = [&](const Caso& c, const std::vector<std::string>& valores) {
    std::string texto = c.Cabecalho + "\n";
    for (std::string l : c.Linhas) {
      for (std::size_t i = 0; i < valores.size(); ++i)
        for (std::size_t p; (p = l.find("{" + std::to_string(i) + "}")) != std::string::npos;) l.replace(p, 3, valores[i]);
      texto += l + "\n";
    }
    { std::ofstream(arquivo) << texto; }
    fs::remove(demo.Dir / "saida.txt");
    return RunCmd(Nrw() + " print " + c.Modulo + " --db " + Quote(demo.Db) + c.Args + " --table pClientRefer=" +
                  Quote(arquivo) + " -o " + Quote(demo.Dir / "saida.txt"));
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modulo);
    // A third decimal, where it stands.
    const CmdResult r = imprimir(c, {"1,005", "2,68", "0,13"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find("linhas.csv (--table pClientRefer), linha " + std::to_string(c.Linha) + ", coluna " + c.Coluna +
                         ": \"1,005\" tem mais de duas casas decimais: um valor vai até os centavos (ex.: 1234,56)."),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_FALSE(fs::exists(demo.Dir / "saida.txt"));
  }

  // In cents (and one written with a third decimal 0): the totals are the
  // sums of the printed lines, and the hand-checked figures.
  const CmdResult razao = imprimir(casos[0], {"1,01", "2,680", "0,13"});
  ASSERT_EQ(razao.Status, 0) << razao.Err;
  const std::string textoRazao = ReadFile(demo.Dir / "saida.txt");
  int64_t somaRazao = 0;
  int lancamentos = 0;
  std::istringstream in(textoRazao);
  for (std::string l; std::getline(in, l);) {
    const std::vector<std::string> w = Palavras(l);
    if (w.size() > 2 && EhData(w[0]) && w[0] != "31/12/2023") somaRazao += Centavos(w[w.size() - 2]), ++lancamentos;
  }
  const std::vector<std::vector<std::string>> totais = LinhasQueComecam(textoRazao, "**********");
  ASSERT_EQ(totais.size(), 1u) << textoRazao;
  EXPECT_EQ(lancamentos, 3) << textoRazao;
  EXPECT_EQ(Centavos(totais[0].back()), somaRazao) << textoRazao;
  EXPECT_EQ(totais[0].back(), "3,82") << textoRazao;

  const CmdResult saldos = imprimir(casos[1], {"1,01"});
  ASSERT_EQ(saldos.Status, 0) << saldos.Err;
  const std::string textoSaldos = ReadFile(demo.Dir / "saida.txt");
  std::vector<int64_t> somas(5, 0);
  std::vector<std::string> total;
  std::istringstream ins(textoSaldos);
  for (std::string l; std::getline(ins, l);) {
    const std::vector<std::string> w = Palavras(l);
    if (w.size() == 7 && w[0] == "31/01/2024")
      for (std::size_t k = 0; k < 5; ++k) somas[k] += Centavos(w[k + 1]);
    if (w.size() == 6 && w.back() == "Total") total = w;
  }
  ASSERT_EQ(total.size(), 6u) << textoSaldos;
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(Centavos(total[k]), somas[k]) << k << "\n" << textoSaldos;
  EXPECT_EQ(total[1], "3,03") << textoSaldos;
  EXPECT_EQ(total[4], "3,03D") << textoSaldos;

  const CmdResult conferencia = imprimir(casos[2], {"1,01", "2,68", "0,13"});
  ASSERT_EQ(conferencia.Status, 0) << conferencia.Err;
  const std::string textoConf = ReadFile(demo.Dir / "saida.txt");
  int64_t somaConf = 0;
  std::vector<std::vector<std::string>> totaisConf;
  std::istringstream inc(textoConf);
  bool depoisDoTitulo = false;
  for (std::string l; std::getline(inc, l);) {
    const std::vector<std::string> w = Palavras(l);
    if (w.size() >= 6 && EhData(w[1])) somaConf += Centavos(w[4]);
    if (depoisDoTitulo) totaisConf.push_back(w);
    depoisDoTitulo = !w.empty() && w[0] == "Lançamentos";
  }
  // The branch's and the company's: 3 entries, debits and credits.
  ASSERT_EQ(totaisConf.size(), 2u) << textoConf;
  for (const std::vector<std::string>& t : totaisConf) {
    ASSERT_EQ(t.size(), 6u) << textoConf;
    EXPECT_EQ(t[0], "3");
    EXPECT_EQ(Centavos(t[3]), somaConf) << textoConf;
    EXPECT_EQ(Centavos(t[4]), somaConf) << textoConf;
    EXPECT_EQ(t[3], "3,82") << textoConf;
  }
}
