/*
 * Turns balance rows into one line per account with an amount per period, and supplies the filter,
 * texts, colours, totals and signatures around those lines. A filter from MontarFiltroContas has
 * to be applied by FiltrarSaldos before TPivo::Preencher walks the table, which visits just the
 * rows left visible. Ordenar then sorts the accounts, and TTotaisAbaixo::AposLinha depends on that
 * order because it finds the end of a subtree by looking at the next row alone. Descriptions go
 * through TDescricaoEmPartes in the order Lembrar, Definir, then Proxima for each printed line.
 */
#include "reports/common/tracking/account_tracking.h"

#include "reports/common/trial_balances/debit_credit_setup.h"

#include <algorithm>
#include <cmath>

#include "host/books/assinaturas.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/core/variant.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"

namespace nrw::acompanhamento {

void ImprimirAssinaturas(TnrwReport* report, int empresa, const std::string& nomeEmpresa, int assinSocio,
                         bool assinCont, TDateTime data, bool imprimirRegistro, const std::string& codigoContador) {
  if (!assinCont && assinSocio == 3) return;
  // The block is measured as a whole so that its heading is not parted from the signatures. With a
  // page end already flagged, section 16 is not printed again.
  if (!report->NativeCanPrintSection(std::vector<int>{12, 1, 13, 1}) && !report->CSLIsPageEnd()) {
    report->RepPrintSection(16);
    report->SetCSLIsPageEnd(true);
  }
  const std::string m = Nrwutilapp::ImprimeAssinaturas(report, 12, 13, assinSocio, empresa, assinCont,
                                                       DateToStr(data), imprimirRegistro, codigoContador, true, false);
  if (!m.empty()) report->MsgMensagem(1, AvisoAssinaturaEmpresa(empresa, nomeEmpresa, m));
}

std::string CampoValor(int listar) {
  switch (listar) {
    case 1: return "SALDOATUAL";
    case 2: return "DEBITO";
    case 3: return "CREDITO";
    case 4: return "MOVIMENTO";
    default: return "";
  }
}

std::string TextoTipoMovim(int listar) {
  switch (listar) {
    case 1: return "Saldo";
    case 2: return "Débito";
    case 3: return "Crédito";
    case 4: return "Movimento";
    default: return "";
  }
}

std::string MontarFiltroContas(const std::string& contas, const std::string& inclui, const std::string& exclui) {
  std::string filtro;
  // The parts are joined without parentheses, so one with an "or" at its top level must bring its
  // own.
  for (const std::string* c : {&contas, &inclui, &exclui}) {
    if (c->empty()) continue;
    if (!filtro.empty()) filtro += " and ";
    filtro += *c;
  }
  return filtro;
}

void FiltrarSaldos(TnClientDataSet* tabela, const std::string& condicao) {
  if (condicao.empty()) return;
  tabela->SetFiltered(false);
  const std::string atual = Trim(tabela->Filter());
  tabela->SetFilter(atual.empty() ? condicao : "(" + atual + ") and " + condicao);
  tabela->SetFiltered(true);
}

double CalcularVariacao(double valor, double media) {
  // A value of 150 against an average of 100 gives 50; a value of 0 gives 0, not -100. The divisor
  // keeps its sign, so -50 against -100 gives -50.
  return valor != 0 && media != 0 ? (valor - media) / media * 100 : 0;
}

TColor CorVariacao(double variacao, double limite) {
  // Rounding both sides first keeps 10.004 against a limit of 10 black. The sign tests keep a zero
  // variation black even when the limit is negative.
  const double r = Nutil::RoundValor(variacao, 2), p = Nutil::RoundValor(limite, 2);
  if (r < 0 && r < -p) return kCorVariacaoAbaixo;
  if (r > 0 && r > p) return kCorVariacaoAcima;
  return kCorVariacaoNormal;
}

// The map holds positions, not pointers, because the vector may move its rows as it grows. For the
// same reason the returned reference is good only until the next account is appended.
TLinhaPivo& TPivo::Linha(double conta, const std::string& classif, int tipo, const std::string& descr) {
  auto it = FPorConta.find(conta);
  if (it != FPorConta.end()) return FLinhas[it->second];
  TLinhaPivo l;
  l.Conta = conta;
  l.Classif = classif;
  l.Tipo = tipo;
  l.Descr = descr;
  l.Valores.assign(std::size_t(FColunas), 0.0);
  FPorConta[conta] = FLinhas.size();
  FLinhas.push_back(std::move(l));
  return FLinhas.back();
}

void TPivo::Preencher(TnClientDataSet* r, const std::string& campoValor, bool saldoZero, TnClientDataSet* copia,
                      const std::function<int(TnClientDataSet*)>& coluna) {
  TField* fConta = r->FieldByName("CONTACTB");
  TField* fClassif = r->FieldByName("CLASSIFCONTA");
  TField* fTipo = r->FieldByName("TIPOCONTA");
  TField* fDescr = r->FieldByName("DESCRCONTA");
  TField* fValor = r->FieldByName(campoValor);
  for (r->First(); !r->Eof(); r->Next()) {
    VerificarInterrupcao();  // one atomic read: a stop ends a long fill at once
    const int col = coluna(r);
    if (col < 0 || col >= FColunas) continue;
    const double valor = fValor->AsFloat();
    const int tipo = fTipo->AsInteger();
    const std::string classif = fClassif->AsString();
    // The zero test is made per row, so an account enters the pivot as soon as one period passes,
    // and its skipped periods stay at 0.
    if (!saldoZero && !Nrwutilapp::AvaliarContaSaldoZero(tipo, classif, VarArrayOf({Variant(valor)}),
                                                          VarArrayOf({Variant(campoValor)}), copia, ""))
      continue;
    TLinhaPivo& l = Linha(fConta->AsFloat(), classif, tipo, fDescr->AsString());
    // Assigned, not summed: if two rows meet on the same account and column, the later one stays.
    l.Valores[std::size_t(col)] = valor;
  }
}

void TPivo::Ordenar() {
  std::stable_sort(FLinhas.begin(), FLinhas.end(), [](const TLinhaPivo& a, const TLinhaPivo& b) {
    if (a.Classif != b.Classif) return a.Classif < b.Classif;
    if (a.Tipo != b.Tipo) return a.Tipo < b.Tipo;
    if (const int c = AnsiCompareStr(a.Descr, b.Descr)) return c < 0;
    return a.Conta < b.Conta;
  });
  // Sorting moves the rows, so the old positions would make Linha return another account's row.
  FPorConta.clear();
  for (std::size_t i = 0; i < FLinhas.size(); ++i) FPorConta[FLinhas[i].Conta] = i;
}

int RecuoDaDescricao(const std::string& texto, const TnpqFont& fonte, int largura) {
  // For a text of blanks only the search gives npos, which the minimum turns into the full length.
  const std::size_t brancos = std::min(texto.find_first_not_of(' '), texto.size());
  const int medida = TnrwReport::TextWidth(texto.substr(0, brancos), fonte);
  // Rounds up to whole columns: a measure of two and a half columns becomes three.
  const int recuo = (medida + kTextColumnUnits - 1) / kTextColumnUnits * kTextColumnUnits;
  return std::max(0, std::min(recuo, largura - kDescricaoMinimaRecuada));
}

void TDescricaoEmPartes::Definir(TnrwReport* report, const std::string& texto) {
  FProxima = 0;
  const std::size_t brancos = std::min(texto.find_first_not_of(' '), texto.size());
  FPartes = {texto.substr(brancos)};
  if (!FCaixa) return;
  // Starts from the remembered left and width, not the box's current ones; otherwise each
  // account's indentation would add to the previous one's. The box must be narrowed before
  // WrapText uses it.
  const int recuo = RecuoDaDescricao(texto, FCaixa->Font, FWidth);
  FCaixa->Left = FLeft + recuo;
  FCaixa->Width = FWidth - recuo;
  report->WrapText(FPartes, FCaixa);
}

std::string TDescricaoEmPartes::Proxima(bool ultima) {
  std::string t;
  // With three parts over two lines, the first call gives part one and the last gives parts two
  // and three. Once the parts run out the result is empty.
  for (bool primeira = true; FProxima < FPartes.size() && (primeira || ultima); primeira = false)
    t += (primeira ? "" : "\n") + FPartes[FProxima++];
  return t;
}

std::string DescricaoConta(const std::string& classif, const std::string& descr, bool comClassif) {
  if (comClassif) return classif + "   " + descr;
  // Counts characters, not bytes, so "1.1.01" becomes six blanks.
  return std::string(std::size_t(Utf8Length(classif)), ' ') + descr;
}

std::string DescricaoTotal(const std::string& classif, const std::string& descr) {
  return std::string(std::size_t(Utf8Length(classif)), ' ') + "* Total de " + descr;
}

namespace {
// True when `classif` is `raiz` or lies in its subtree ("1.1.01" under "1.1").
bool NaSubarvore(const std::string& classif, const std::string& raiz) {
  // The character after the root must be a dot, otherwise "1.10" would count as lying under "1.1".
  return classif.size() >= raiz.size() && classif.compare(0, raiz.size(), raiz) == 0 &&
         (classif.size() == raiz.size() || classif[raiz.size()] == '.');
}
}  // namespace

void TTotaisAbaixo::AposLinha(const TLinhaPivo& atual, const TLinhaPivo* proxima,
                              const std::function<void(const TLinhaPivo&, bool)>& imprimir) {
  using Zhsfuncoes_u::RetirarUltimoNivelClassificacao;
  bool primeira = true;
  // The subtrees the row closes: its own and its ancestors', from the
  // deepest up to the first that also holds the next row.
  for (std::string c = Trim(atual.Classif); !c.empty(); c = RetirarUltimoNivelClassificacao(c)) {
    // If 1.1.02 is followed by 1.2.01, the walk closes 1.1.02 and 1.1, then stops at 1, which
    // still holds the next row.
    if (proxima && NaSubarvore(Trim(proxima->Classif), c)) break;
    auto it = FPendentes.find(c);
    if (it == FPendentes.end()) continue;
    // Copied because erasing destroys the map's entry, and erased before printing so that a total
    // comes out once.
    const TLinhaPivo l = it->second;
    FPendentes.erase(it);
    imprimir(l, primeira);
    primeira = false;
  }
  if (proxima) return;
  // End of the company: any total still pending, deepest classification first.
  std::vector<TLinhaPivo> resto;
  // In text order a parent precedes its children, so walking backwards puts 1.1.01 before 1.1. The
  // flag carries on from the loop above, making both one run of totals.
  for (auto it = FPendentes.rbegin(); it != FPendentes.rend(); ++it) resto.push_back(it->second);
  FPendentes.clear();
  for (const TLinhaPivo& l : resto) {
    imprimir(l, primeira);
    primeira = false;
  }
}

}  // namespace nrw::acompanhamento
