// The rows a legal book walks for one company row, whatever their source:
// the journal's entries, one statement per calendar month, and the general
// ledger's rows, from the ledger provider a block at a time or from the
// caller's table. One table holds the current block; the walk goes forward
// row by row and reads the next block (or the next month's statement) when a
// block ends, so a book never holds its whole period. The fields a book reads
// are bound by name once and bound again whenever the table changes. Every
// row the book passes counts progress, and the host's answer may cancel the
// company row's walk.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"
#include "host/data/cursor.h"
#include "host/report/report.h"

namespace nrw::livros {

class TLinhasLivro {
public:
  // The next block of a table read in blocks: replaces the table's rows with
  // the next ones, first row current; false once every row has been given.
  using TProximoBloco = std::function<bool()>;
  // The marker values of a period's statement.
  using TValoresPeriodo = std::function<Variant(TDateTime inicio, TDateTime fim)>;
  using TPeriodos = std::vector<std::pair<TDateTime, TDateTime>>;

  TLinhasLivro() = default;
  TLinhasLivro(const TLinhasLivro&) = delete;
  TLinhasLivro& operator=(const TLinhasLivro&) = delete;
  ~TLinhasLivro();

  // A table already read (not owned), first row current: the caller's rows,
  // or the first block of the ledger provider's, whose next blocks
  // `proximoBloco` gives (none: the table holds every row).
  void AbrirTabela(TnClientDataSet* tabela, TProximoBloco proximoBloco = {});
  // The statement `sql` run once per period of `periodos` (in their order,
  // one cursor open at a time), each read in blocks of `linhas` rows with
  // the values `valores` gives for the period; the first period with rows
  // becomes current. False when no period has a row.
  bool AbrirPeriodos(const std::string& sql, TPeriodos periodos, TValoresPeriodo valores,
                     int linhas = Nutildb::TnLeituraEmBlocos::kLinhasBloco);
  // Ends the reading and forgets the bound fields.
  void Fechar();

  // Binds `campo` to the table's field `nome` (raises when there is none),
  // now and whenever the table changes; kept until Fechar.
  void Ligar(TField*& campo, const std::string& nome);

  TnClientDataSet* Tabela() const { return FTabela; }
  bool Eof() const { return !FTabela || FTabela->Eof(); }
  bool Vazia() const { return !FTabela || FTabela->IsEmpty(); }
  // The next row; after a block's last row, the first of the next block or
  // of the next period with rows. At the end the table stays on its last row.
  void Proxima();

  // One row passed: counts it and shows the progress to the host, over the
  // rows read so far (the blocks read, the current one included); true when
  // the host answers that the user cancelled.
  bool ContarProgresso(TnrwReport* report);
  int Contador() const { return FContador; }
  int64_t Lidas() const { return FLidas; }

private:
  bool AbrirPeriodo();
  void LigarCampos();

  TnClientDataSet* FTabela = nullptr;
  TProximoBloco FProximoBloco;
  std::unique_ptr<Nutildb::TnLeituraEmBlocos> FLeitura;
  std::string FSQL;
  TPeriodos FPeriodos;
  std::size_t FPeriodo = 0;
  TValoresPeriodo FValores;
  int FLinhas = Nutildb::TnLeituraEmBlocos::kLinhasBloco;
  std::vector<std::pair<TField**, std::string>> FCampos;
  int FContador = 0;
  int64_t FLidas = 0;
};

// The progress of a book over its whole run, in the rows it walks. The rows
// of each part of the run (a company, or a company's branch, in the order
// the run takes them) are estimated before the first part, so that one
// count covers the run and the bar follows the rows printed whatever the
// parts' sizes. A part fills its estimate's share of the bar as it walks the
// rows it holds (known when it starts), so a part larger or smaller than
// estimated still ends where the next begins; a part left out counts whole.
class TProgressoDoLivro {
public:
  // The estimated rows of each part, in the run's order.
  void Planejar(std::vector<int64_t> estimativas);
  // The run's `i`-th company or branch (from 0) starts: those before it
  // count whole.
  void IniciarParte(std::size_t i);
  // The rows the current part holds.
  void LinhasDaParte(int64_t linhas);
  // One row walked: the run's progress shown to the host (one count for the
  // whole run, CSLShowProgressDaExecucao); true when the user cancelled.
  bool Contar(TnrwReport* report);
  // The run's total and what is done, in estimated rows.
  int64_t Total() const { return FTotal; }
  int64_t Feito() const;

private:
  std::vector<int64_t> FEstimativa;
  std::vector<int64_t> FAntes;  // the estimates of the parts before each
  int64_t FTotal = 0;
  std::size_t FParte = 0;
  int64_t FLinhas = 0, FAndadas = 0;
};

}  // namespace nrw::livros
