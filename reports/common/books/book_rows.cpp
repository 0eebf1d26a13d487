/*
 * Walks rows forward one at a time, from a table in memory or from one statement run per period,
 * and turns the rows passed into a progress count. Opening clears the earlier state, so fields are
 * bound after it. The second class works apart from the first: the plan comes first, then for each
 * part its start, its row count and one count per row.
 */
#include "reports/common/books/book_rows.h"

#include <algorithm>
#include <cstdint>

namespace nrw::livros {

TLinhasLivro::~TLinhasLivro() { Fechar(); }

void TLinhasLivro::Fechar() {
  FLeitura.reset();
  FTabela = nullptr;
  FProximoBloco = nullptr;
  FValores = nullptr;
  FPeriodos.clear();
  FPeriodo = 0;
  FCampos.clear();
  FContador = 0;
  FLidas = 0;
}

void TLinhasLivro::AbrirTabela(TnClientDataSet* tabela, TProximoBloco proximoBloco) {
  Fechar();
  FTabela = tabela;
  FProximoBloco = std::move(proximoBloco);
  FTabela->First();
  FLidas = FTabela->RecordCount();
}

bool TLinhasLivro::AbrirPeriodos(const std::string& sql, TPeriodos periodos, TValoresPeriodo valores, int linhas) {
  Fechar();
  FSQL = sql;
  FPeriodos = std::move(periodos);
  FValores = std::move(valores);
  FLinhas = linhas;
  if (FPeriodos.empty()) return false;
  for (;;) {
    if (AbrirPeriodo()) return true;
    if (FPeriodo + 1 >= FPeriodos.size()) return false;
    ++FPeriodo;
  }
}

// Runs the statement of period FPeriodo; the period before is freed first,
// so one cursor is open at a time.
bool TLinhasLivro::AbrirPeriodo() {
  const auto& [inicio, fim] = FPeriodos[FPeriodo];
  const Variant valores = FValores(inicio, fim);
  // make_unique builds the new reader before the assignment destroys the old one, so without this
  // reset both would be alive together.
  FLeitura.reset();
  FTabela = nullptr;
  FLeitura = std::make_unique<Nutildb::TnLeituraEmBlocos>(FSQL, valores, FLinhas);
  FTabela = FLeitura->Tabela();
  FLidas += FLeitura->Lidas();
  LigarCampos();
  return !FTabela->Eof();
}

void TLinhasLivro::Ligar(TField*& campo, const std::string& nome) {
  campo = FTabela->FieldByName(nome);
  // Keeps the address of the caller's pointer, so that variable must stay in place until Fechar.
  FCampos.emplace_back(&campo, nome);
}

void TLinhasLivro::LigarCampos() {
  for (auto& [campo, nome] : FCampos) *campo = FTabela->FieldByName(nome);
}

void TLinhasLivro::Proxima() {
  if (!FTabela) return;
  if (FLeitura) {
    const int64_t antes = FLeitura->Lidas();
    FLeitura->Next();
    // Lidas() is the reader's running total, so only the increase is added: going from 500 to 1000
    // adds 500.
    FLidas += FLeitura->Lidas() - antes;
    // A loop, since the following periods may be empty too; after the last one the table stays at
    // Eof.
    while (FTabela->Eof() && FPeriodo + 1 < FPeriodos.size()) {
      ++FPeriodo;
      AbrirPeriodo();
    }
    return;
  }
  FTabela->Next();
  if (FTabela->Eof() && FProximoBloco && FProximoBloco()) {
    FTabela->First();
    FLidas += FTabela->RecordCount();
  }
}

bool TLinhasLivro::ContarProgresso(TnrwReport* report) {
  ++FContador;
  return report->CSLShowProgress(FContador, int(std::max<int64_t>(FLidas, FContador)));
}

void TProgressoDoLivro::Planejar(std::vector<int64_t> estimativas) {
  FEstimativa = std::move(estimativas);
  FAntes.assign(FEstimativa.size(), 0);
  FTotal = 0;
  // Estimates 100, -5 and 300 become 100, 0 and 300, with FAntes 0, 100, 100 and FTotal 400.
  for (std::size_t i = 0; i < FEstimativa.size(); ++i) {
    FEstimativa[i] = std::max<int64_t>(FEstimativa[i], 0);
    FAntes[i] = FTotal;
    FTotal += FEstimativa[i];
  }
  FParte = 0;
  FLinhas = FAndadas = 0;
}

void TProgressoDoLivro::IniciarParte(std::size_t i) {
  FParte = i;
  // LinhasDaParte has to follow, since with FLinhas at 0 Feito counts the part whole at once.
  FLinhas = FAndadas = 0;
}

void TProgressoDoLivro::LinhasDaParte(int64_t linhas) { FLinhas = std::max<int64_t>(linhas, 0); }

int64_t TProgressoDoLivro::Feito() const {
  if (FParte >= FEstimativa.size()) return FTotal;
  const int64_t parte = FEstimativa[FParte];
  // The comparison also keeps a part without rows from dividing by zero. In a part estimated at
  // 300, 10 of 50 rows give 60.
  const int64_t andado =
      FAndadas >= FLinhas ? parte : int64_t(double(parte) * double(FAndadas) / double(FLinhas));
  return FAntes[FParte] + andado;
}

bool TProgressoDoLivro::Contar(TnrwReport* report) {
  ++FAndadas;
  // A run without an estimate shows the part's own rows.
  if (FTotal <= 0) return report->CSLShowProgress(int(std::min<int64_t>(FAndadas, INT32_MAX)),
                                                  int(std::min<int64_t>(std::max(FLinhas, FAndadas), INT32_MAX)));
  // Both counts within an int, in the same proportion.
  const int64_t escala = FTotal / INT32_MAX + 1;
  // With FTotal at 3,000,000,000 escala is 2, so the total shown is 1,500,000,000.
  return report->CSLShowProgressDaExecucao(int(Feito() / escala), int(FTotal / escala));
}

}  // namespace nrw::livros
