#include "reports/common/books/book_rows.h"

#include <algorithm>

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
    FLidas += FLeitura->Lidas() - antes;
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

}  // namespace nrw::livros
