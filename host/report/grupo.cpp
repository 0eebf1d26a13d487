/*
 * Helps reports that manage their own groups: it repeats an open heading under a continuation
 * mark, runs a callback after each section 1, and holds sections back to print them later. All
 * three work through the report's shared state, its parameter values and its OnAfterSection
 * handler, and put back what they found.
 */
#include "host/report/grupo.h"

#include <utility>

namespace nrw {

void TTituloContinuado::Repetir(TnrwReport* report, int secao, const std::string& variavel) const {
  if (!Aberto()) return;
  TnpqPowerParam* p = report->GetParams();
  const std::string antes = p->GetValues(variavel);
  p->SetValues(variavel, Marcado(FTitulo));
  report->RepPrintSection(secao);
  p->SetValues(variavel, antes);
}

TDepoisDoCabecalho::TDepoisDoCabecalho(TnrwReport* report, std::function<void()> depois)
    : FReport(report), FAnterior(report->OnAfterSection) {
  // The handler captures this, so the object must stay at its address while installed. The earlier
  // handler runs first.
  FReport->OnAfterSection = [this, anterior = FAnterior, depois = std::move(depois)](TObject* sender, int secao) {
    if (anterior) anterior(sender, secao);
    if (secao != 1) return;
    // With 1000 units on a new page and 880 left, 120 are recorded as used.
    FSobCabecalho = FReport->RoomOfNewPage() - FReport->RemainingHeight();
    depois();
  };
}

// Nested instances must end in reverse order, or an outer handler is lost.
TDepoisDoCabecalho::~TDepoisDoCabecalho() { FReport->OnAfterSection = FAnterior; }

TSecoesRetidas::TSecoesRetidas(TnrwReport* report, std::vector<std::string> variaveis) : FReport(report) {
  // A name the report lacks is left out, not created.
  for (std::string& n : variaveis)
    if (report->GetParams()->ParamExists(n)) FVariaveis.push_back(std::move(n));
}

std::vector<std::string> TSecoesRetidas::Valores() const {
  std::vector<std::string> v;
  v.reserve(FVariaveis.size());
  for (const std::string& n : FVariaveis) v.push_back(FReport->GetParams()->GetValues(n));
  return v;
}

void TSecoesRetidas::Atribuir(const std::vector<std::string>& valores) {
  for (std::size_t i = 0; i < FVariaveis.size(); ++i) FReport->GetParams()->SetValues(FVariaveis[i], valores[i]);
}

// Height and values are taken now, since the variables may change before Imprimir.
void TSecoesRetidas::Reter(int secao, std::function<void()> depois) {
  const int64_t altura = FReport->AlturaAtual(secao);
  FAltura += altura;
  FSecoes.push_back({secao, altura, Valores(), std::move(depois)});
}

void TSecoesRetidas::Imprimir() {
  if (FSecoes.empty()) return;
  const std::vector<std::string> atuais = Valores();
  // Taken out first: a section's printing may hold nothing again, but the
  // list is the caller's to fill anew once this returns.
  std::vector<TSecao> secoes = std::move(FSecoes);
  FSecoes.clear();
  FAltura = 0;
  for (TSecao& s : secoes) {
    Atribuir(s.Valores);
    FReport->RepPrintSection(s.Numero);
    if (s.Depois) s.Depois();
  }
  Atribuir(atuais);
}

}  // namespace nrw
