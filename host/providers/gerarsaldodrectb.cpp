/*
 * Works out the lines of an income statement or another statement built on the same layout tables,
 * and leaves one row per line in "cdsDRE". Executar reads the parameters, then has TCalculoDre
 * pick the layout, load its lines and compute them, in that order, since each step uses what the
 * one before stored. Account figures are summed once per account in whole cents, and lines then
 * draw on them or on other lines. Lines are resolved on demand through recursion, so a line may
 * refer to one that comes later in the classification. TFormula evaluates the typed expressions
 * and asks for line values through a callback.
 */
#include "host/providers/gerarsaldodrectb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "host/books/moeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPGerarSaldoDRECtb)

namespace {

using namespace Ncalculosaldoctb_u;
namespace P = Nparametrosdp_u;

// The constructor declares the parameters from this list and Inicializar restores them from it, so
// a default changed here holds in both places.
const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},        {"pCodigoEstabInclusion", ""}, {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},            {"pTipoProcesso", "1"},        {"pTipoSaldoCtb", "0"},
      {"pIgnorarSaldoAnt", "0"},     {"pFiltroOrigemLcto", ""},     {"pConsiderarFiltroLctoCtb", "1"},
      {"pCodigoIdioma", ""},         {"pCodigoMoeda", "0"},         {"pReferReport", ""},
  };
  return p;
}

// Must equal the number of fields in DefinirCampos and of slots filled in Executar; Executar also
// compares it with the dataset to decide whether the fields must be defined again.
constexpr int kCampos = 16;

// Figures of one account (or one line's accounts), in cents, debit positive.
struct TValores {
  // Anterior is one signed net figure, while debits and credits are kept as two sums, since a line
  // may ask for either of them alone.
  int64_t Anterior = 0, Deb = 0, Cred = 0;
  int64_t EncDeb = 0, EncCred = 0;  // of which year-end closing entries
  bool Moveu = false;
};

struct TConta {
  int64_t Codigo = 0;
  std::string Classif;
  TValores V;
};

struct TLinha {
  int Conta = 0;
  std::string Classif, Descr, Formula, ClassifConta;
  int TipoClassif = 2;
  // '2' adds up other lines and '3' evaluates Formula; anything else sums the line's own accounts.
  char Tipo = '1';
  // 1 or -1, the factor that turns a debit-positive figure into the sign the line is shown with.
  int Natureza = 1;
  // Which figure of the accounts the line shows: 1 previous balance, 3 debits, 4 credits, 5
  // current balance, 6 average of previous and current; 2 and any other code give the movement.
  int TipoSaldo = 2;
  int Imprimir = 0, Regime = 0;
  std::vector<std::pair<std::string, int>> Contas;  // classification, operation
  std::vector<std::pair<int, int>> Linhas;          // line, operation
  // These are positions in Linhas, so that vector must not be reordered once they are filled.
  std::vector<int> Filhas;                          // lines one level below
  TValores V;                                       // of its own accounts
  // computed
  int Estado = 0;  // 0 not yet, 1 in progress, 2 done
  // In currency units, not cents, and already signed by Natureza when it comes from accounts.
  double Valor = 0;
  bool Moveu = false;
};

// 2 means subtract; null and any other code add.
int Operacao(const Variant& v) { return !v.IsNull() && v.AsInteger() == 2 ? -1 : 1; }

// ---- formulas

class TFormula {
public:
  // Only a reference to the callback is kept, so the function must outlive the parser.
  TFormula(const std::string& t, const std::function<double(int)>& valor) : S(t), Valor(valor) {}
  // True only when the whole text was consumed, so "2 3" fails even though 2 was read. On failure
  // out may hold a partial value, and callers must put 0 in its place. An Exception thrown inside
  // the callback also ends up as false.
  bool Avaliar(double& out) {
    try {
      out = Soma();
      Brancos();
      return I == S.size();
    } catch (const Exception&) {
      return false;
    }
  }

private:
  void Brancos() {
    while (I < S.size() && std::isspace(static_cast<unsigned char>(S[I]))) ++I;
  }
  [[noreturn]] static void Falha() { throw Exception("fórmula inválida"); }
  // Lowest precedence, grouping from the left: 10-4-3 gives 3, and 2+3*4 gives 14 because Produto
  // takes 3*4 before control returns here.
  double Soma() {
    double v = Produto();
    for (;;) {
      Brancos();
      if (I < S.size() && (S[I] == '+' || S[I] == '-')) {
        char op = S[I++];
        double r = Produto();
        v = op == '+' ? v + r : v - r;
      } else {
        return v;
      }
    }
  }
  double Produto() {
    double v = Fator();
    for (;;) {
      Brancos();
      if (I < S.size() && (S[I] == '*' || S[I] == '/')) {
        char op = S[I++];
        double r = Fator();
        // Dividing by zero counts as 0, so a ratio over a line without value prints nothing
        // instead of spoiling the total: 5+6/0 gives 5.
        v = op == '*' ? v * r : (r == 0 ? 0 : v / r);
      } else {
        return v;
      }
    }
  }
  // A sign, a bracketed expression, a line reference such as [12], or a number. The sign applies
  // to the next factor only, and empty text fails here.
  double Fator() {
    Brancos();
    if (I >= S.size()) Falha();
    const char c = S[I];
    if (c == '-') return ++I, -Fator();
    if (c == '+') return ++I, Fator();
    if (c == '(') {
      ++I;
      double v = Soma();
      Brancos();
      if (I >= S.size() || S[I] != ')') Falha();
      ++I;
      return v;
    }
    if (c == '[') {
      std::size_t f = S.find(']', I);
      if (f == std::string::npos) Falha();
      int n = 0;
      // Blanks inside the brackets are accepted; anything but an integer makes the whole formula
      // invalid.
      if (!TryStrToInt(Trim(S.substr(I + 1, f - I - 1)), n)) Falha();
      I = f + 1;
      return Valor(n);
    }
    std::size_t ini = I;
    while (I < S.size() && (std::isdigit(static_cast<unsigned char>(S[I])) || S[I] == '.' || S[I] == ',')) ++I;
    if (ini == I) Falha();
    std::string num = S.substr(ini, I - ini);
    // A comma is a decimal mark, so "1,5" reads as 1.5. Thousands separators are not supported:
    // "1.234,56" becomes "1.234.56", strtod stops at the second point and the check below rejects
    // it.
    std::replace(num.begin(), num.end(), ',', '.');
    char* fim = nullptr;
    double v = std::strtod(num.c_str(), &fim);
    if (!fim || *fim) Falha();
    return v;
  }
  std::string S;
  std::size_t I = 0;
  const std::function<double(int)>& Valor;
};

// ---- the run

class TCalculoDre {
public:
  TCalculoDre(TnCtbDPGerarSaldoDRECtb& dm, const TnConfigSaldo& cfg, bool ignorarAnterior)
      : Dm(dm), Cfg(cfg), IgnorarAnterior(ignorarAnterior) {}

  int Consultas = 0;
  bool ExisteMovimento = false;
  std::vector<TLinha> Linhas;

  int Layout(int tipoProcesso);
  void LerLinhas(int codigoDre);
  void Calcular();

private:
  void LerPlano();
  void LerSaldos();
  void SomarContas(TLinha& l);
  double ValorLinha(int conta);
  void Resolver(TLinha& l);

  TnCtbDPGerarSaldoDRECtb& Dm;
  TnConfigSaldo Cfg;
  bool IgnorarAnterior;
  // Sorted once in LerPlano. SomarContas searches it by halves and PorCodigo holds positions in
  // it, so its order must stay fixed afterwards.
  std::vector<TConta> Plano;  // by classification
  std::unordered_map<int64_t, std::size_t> PorCodigo;
  std::unordered_map<int, std::size_t> PorLinha;
};

// Tries three sources until one gives a nonzero code: the company's chart settings (for process 1
// only), the company's setting for the process, then the lowest layout of the matching type. 0
// tells Executar that there is no layout.
int TCalculoDre::Layout(int tipoProcesso) {
  const Variant e(Cfg.CodigoEmpresa);
  auto cfg = Nutildb::Query("select CODIGODRE from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa", e);
  ++Consultas;
  int codigo = 0;
  if (!cfg->IsEmpty() && tipoProcesso == 1) codigo = cfg->Fields(0)->AsInteger();
  if (codigo == 0) {
    auto proprio = Nutildb::Query(
        "select CODIGODRE from CFGDREPROCESSO where CODIGOEMPRESA = :pCodigoEmpresa and TIPOPROCESSO = :pTipoProcesso",
        VarArrayOf({Cfg.CodigoEmpresa, tipoProcesso}));
    ++Consultas;
    if (!proprio->IsEmpty()) codigo = proprio->Fields(0)->AsInteger();
  }
  if (codigo == 0) {
    auto primeiro = Nutildb::Query("select min(CODIGODRE) from CFGDRE where TIPODRE = :pTipoDre",
                                   Variant(TnCtbDPGerarSaldoDRECtb::TipoDrePorProcesso(tipoProcesso)));
    ++Consultas;
    if (!primeiro->IsEmpty()) codigo = primeiro->Fields(0)->AsInteger();
  }
  return codigo;
}

void TCalculoDre::LerLinhas(int codigoDre) {
  const Variant c(codigoDre);
  auto dre = Nutildb::Query(
      "select CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE, "
      "NATUREZACONTADRE, TIPOSALDOCONTACTB, IMPRIMIRCONTADRE, IMPCONTADREREGIME from DRE where CODIGODRE = :pCodigoDre",
      c);
  ++Consultas;
  for (dre->First(); !dre->Eof(); dre->Next()) {
    TLinha l;
    l.Conta = dre->Fields(0)->AsInteger();
    l.Classif = Trim(dre->Fields(1)->AsString());
    l.Descr = dre->Fields(2)->AsString();
    l.TipoClassif = dre->Fields(3)->AsInteger() == 1 ? 1 : 2;
    const std::string tipo = Trim(dre->Fields(4)->AsString());
    l.Tipo = tipo.empty() ? '1' : tipo[0];
    l.Formula = dre->Fields(5)->AsString();
    l.Natureza = dre->Fields(6)->AsInteger() == -1 ? -1 : 1;
    // A missing balance type means movement, not code 0.
    l.TipoSaldo = dre->Fields(7)->IsNull() ? 2 : dre->Fields(7)->AsInteger();
    l.Imprimir = dre->Fields(8)->AsInteger();
    l.Regime = dre->Fields(9)->AsInteger();
    Linhas.push_back(std::move(l));
  }
  // Sorting has to come before PorLinha is filled, because the map stores positions. It also fixes
  // the order of the result rows.
  std::sort(Linhas.begin(), Linhas.end(),
            [](const TLinha& a, const TLinha& b) { return std::tie(a.Classif, a.Conta) < std::tie(b.Classif, b.Conta); });
  for (std::size_t i = 0; i < Linhas.size(); ++i) PorLinha.emplace(Linhas[i].Conta, i);

  auto contas = Nutildb::Query(
      "select CONTADRE, CLASSIFCONTA, OPERACAO from DRECONTA where CODIGODRE = :pCodigoDre order by CONTADRE, CLASSIFCONTA", c);
  ++Consultas;
  for (contas->First(); !contas->Eof(); contas->Next()) {
    auto it = PorLinha.find(contas->Fields(0)->AsInteger());
    if (it == PorLinha.end()) continue;
    // A trailing point would put the search key after the account itself: "1.1." sorts behind
    // "1.1", which SomarContas would then skip.
    std::string classif = Trim(contas->Fields(1)->AsString());
    while (!classif.empty() && classif.back() == '.') classif.pop_back();
    if (classif.empty()) continue;
    Linhas[it->second].Contas.emplace_back(classif, Operacao(contas->Fields(2)->Value()));
  }
  auto det = Nutildb::Query(
      "select CONTADRE, CONTADRECALC, OPERACAO from DREDETALHE where CODIGODRE = :pCodigoDre order by CONTADRE, CONTADRECALC",
      c);
  ++Consultas;
  for (det->First(); !det->Eof(); det->Next()) {
    auto it = PorLinha.find(det->Fields(0)->AsInteger());
    if (it == PorLinha.end()) continue;
    // The referenced line is not checked here; ValorLinha gives 0 for a number the layout does not
    // have.
    Linhas[it->second].Linhas.emplace_back(det->Fields(1)->AsInteger(), Operacao(det->Fields(2)->Value()));
  }
  // Lines one level below each line, for the lines without a source of their own.
  std::map<std::string, std::size_t> porClassif;
  for (std::size_t i = 0; i < Linhas.size(); ++i) porClassif.emplace(Linhas[i].Classif, i);
  for (std::size_t i = 0; i < Linhas.size(); ++i) {
    TLinha& l = Linhas[i];
    // The query orders by classification, so this is the lowest of the line's accounts.
    l.ClassifConta = l.Contas.empty() ? std::string() : l.Contas.front().first;
    const std::string pai = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(l.Classif);
    // First-level lines have no parent. The second test keeps a line from becoming its own child.
    if (pai.empty() || pai == l.Classif) continue;
    auto it = porClassif.find(pai);
    // Only the direct parent gets the child: "3.1.02" goes under "3.1", and if that line is absent
    // it is not handed up to "3".
    if (it != porClassif.end()) Linhas[it->second].Filhas.push_back(int(i));
  }
}

void TCalculoDre::LerPlano() {
  auto plano = Nutildb::Query("select CONTACTB, CLASSIFCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                              Variant(Cfg.CodigoEmpresa));
  ++Consultas;
  Plano.reserve(std::size_t(plano->RecordCount()));
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TConta c;
    c.Codigo = plano->Fields(0)->AsLargeInt();
    c.Classif = Trim(plano->Fields(1)->AsString());
    Plano.push_back(std::move(c));
  }
  std::sort(Plano.begin(), Plano.end(),
            [](const TConta& a, const TConta& b) { return std::tie(a.Classif, a.Codigo) < std::tie(b.Classif, b.Codigo); });
  for (std::size_t i = 0; i < Plano.size(); ++i) PorCodigo.emplace(Plano[i].Codigo, i);
}

// The balances, and apart the period's year-end closing entries under the
// same filters: a movement figure leaves them out of every account (they
// move the result into equity and have no cash effect), a balance keeps them.
void TCalculoDre::LerSaldos() {
  // Makes the closing entries come back in a list of their own, which SomarContas needs in order
  // to take them out of movement figures.
  Cfg.MovimentoSemEncerramento = true;
  TnResultadoSaldo r = CalcularSaldos(Cfg);
  Consultas += r.Consultas;
  ExisteMovimento = r.ExisteMovimento;
  // PorCodigo must already be filled by LerPlano, as this check and the sums below look accounts
  // up in it.
  if (!Cfg.RestringirContas)
    ConferirContasDoPlano(r, Cfg.CodigoEmpresa, [&](int64_t conta) { return PorCodigo.count(conta) > 0; });
  for (const TnSaldoAnterior& a : r.Anteriores) {
    auto it = PorCodigo.find(a.Conta);
    // Adds rather than assigns, so several rows for one account accumulate.
    if (it != PorCodigo.end()) Plano[it->second].V.Anterior += a.Saldo;
  }
  // The member pointers choose the pair of totals, so movements and closing entries share one
  // loop.
  auto somar = [&](const std::vector<TnMovimento>& movimentos, int64_t TValores::*deb, int64_t TValores::*cred) {
    for (const TnMovimento& m : movimentos) {
      auto it = PorCodigo.find(m.Conta);
      if (it == PorCodigo.end()) continue;
      Plano[it->second].V.*deb += m.Debito;
      Plano[it->second].V.*cred += m.Credito;
    }
  };
  somar(r.Movimentos, &TValores::Deb, &TValores::Cred);
  somar(r.Encerramentos, &TValores::EncDeb, &TValores::EncCred);
}

void TCalculoDre::SomarContas(TLinha& l) {
  // Balances (previous, current, average) keep the closing entries; the
  // movement, debits and credits leave them out.
  const bool comEncerramento = l.TipoSaldo == 1 || l.TipoSaldo == 5 || l.TipoSaldo == 6;
  for (const auto& [classif, op] : l.Contas) {
    // The plan is sorted and a point sorts before digits, so an account's subtree lies together:
    // "1.1", "1.1.01", then "1.10". The loop starts at the first match and can stop at the first
    // account outside.
    auto it = std::lower_bound(Plano.begin(), Plano.end(), classif,
                               [](const TConta& c, const std::string& k) { return c.Classif < k; });
    for (; it != Plano.end() && Nctbsfuncoes_u::ClassifSubordinada(it->Classif, classif); ++it) {
      // A revenue account credited 1,000.00 and closed by a debit of 1,000.00 has Deb and Cred
      // 100000 and EncDeb 100000. A movement line takes debit 0 and credit 100000; a balance line
      // keeps both, which cancel out.
      const int64_t deb = it->V.Deb - (comEncerramento ? 0 : it->V.EncDeb);
      const int64_t cred = it->V.Cred - (comEncerramento ? 0 : it->V.EncCred);
      l.V.Anterior += op * it->V.Anterior;
      l.V.Deb += op * deb;
      l.V.Cred += op * cred;
      // Judged account by account before the operation is applied, so a line whose accounts cancel
      // each other still counts as moved.
      if (deb != 0 || cred != 0) l.V.Moveu = true;
    }
  }
}

double TCalculoDre::ValorLinha(int conta) {
  auto it = PorLinha.find(conta);
  if (it == PorLinha.end()) return 0;
  TLinha& l = Linhas[it->second];
  if (l.Estado == 1) return 0;  // a line that refers back to itself
  Resolver(l);
  return l.Valor;
}

// Computes a line once. Estado is set to 1 before any other line is visited, which is what stops a
// circular reference from recursing forever.
void TCalculoDre::Resolver(TLinha& l) {
  if (l.Estado != 0) return;
  l.Estado = 1;
  auto moveu = [&](int conta) {
    auto it = PorLinha.find(conta);
    return it != PorLinha.end() && Linhas[it->second].Moveu;
  };
  // Tested before the line type, so a heading without accounts, lines or formula totals the lines
  // below it whatever its type says.
  const bool semFonte = l.Contas.empty() && l.Linhas.empty() && Trim(l.Formula).empty();
  if (semFonte && !l.Filhas.empty()) {
    double soma = 0;
    for (int i : l.Filhas) {
      TLinha& f = Linhas[std::size_t(i)];
      Resolver(f);
      // The child's nature turns its value back to debit-positive, and the parent's then gives the
      // sign to show. Under a parent of nature -1, revenue of 1000 (nature -1) adds 1000 and
      // deductions of 200 (nature 1) add -200, giving 800.
      soma += f.Valor * f.Natureza * l.Natureza;
      l.Moveu = l.Moveu || f.Moveu;
    }
    l.Valor = soma;
  } else if (l.Tipo == '2') {
    double soma = 0;
    for (const auto& [conta, op] : l.Linhas) {
      // Unlike the sum of lines below, natures play no part here: the values are taken as shown
      // and only the operation sets the sign.
      soma += op * ValorLinha(conta);
      l.Moveu = l.Moveu || moveu(conta);
    }
    l.Valor = soma;
  } else if (l.Tipo == '3') {
    // The lines the formula asks for are noted while it is evaluated, since the movement flag has
    // to be gathered from them afterwards.
    std::vector<int> usadas;
    std::function<double(int)> valor = [&](int n) {
      usadas.push_back(n);
      return ValorLinha(n);
    };
    double v = 0;
    if (!TFormula(l.Formula, valor).Avaliar(v) || !std::isfinite(v)) v = 0;
    l.Valor = v;
    for (int n : usadas) l.Moveu = l.Moveu || moveu(n);
  } else {
    SomarContas(l);
    const int64_t ant = IgnorarAnterior ? 0 : l.V.Anterior;
    const int64_t mov = l.V.Deb - l.V.Cred;
    int64_t cents = 0;
    // Debits and credits are shown without the nature factor; balances and movement are multiplied
    // by it.
    switch (l.TipoSaldo) {
      case 1: cents = ant * l.Natureza; break;
      case 3: cents = l.V.Deb; break;
      case 4: cents = l.V.Cred; break;
      case 5: cents = (ant + mov) * l.Natureza; break;
      case 6: cents = (ant + (ant + mov)) * l.Natureza; break;
      default: cents = mov * l.Natureza; break;
    }
    // For the average the cents hold previous plus current, so 200 both halves and converts: 10000
    // before and 5000 of movement give 25000, shown as 125.00.
    l.Valor = l.TipoSaldo == 6 ? double(cents) / 200.0 : double(cents) / 100.0;
    l.Moveu = l.V.Moveu;
  }
  l.Estado = 2;
}

void TCalculoDre::Calcular() {
  // The plan comes first because LerSaldos stores its figures in it.
  LerPlano();
  LerSaldos();
  // Resolver keeps references to lines across its recursion, so Linhas must not grow while this
  // loop runs.
  for (TLinha& l : Linhas) Resolver(l);
}

}  // namespace

// Applies the same rule as formula lines: text that cannot be evaluated, or a result that is not
// finite, gives 0.
double AvaliarFormulaDre(const std::string& formula, const std::function<double(int)>& valor) {
  double v = 0;
  if (!TFormula(formula, valor).Avaliar(v) || !std::isfinite(v)) return 0;
  return v;
}

int TnCtbDPGerarSaldoDRECtb::TipoDrePorProcesso(int tipoProcesso) {
  // CFGDRE.TIPODRE: 1 balance sheet, 2 income statement, 3 funds statement,
  // 4 value added, 5 direct cash flow, 6 indirect cash flow, 7 retained
  // earnings, 8 comprehensive income.
  return tipoProcesso >= 1 && tipoProcesso <= 7 ? tipoProcesso + 1 : 0;
}

TnCtbDPGerarSaldoDRECtb::TnCtbDPGerarSaldoDRECtb() {
  DeclararParametros(Padroes());
  auto cds = std::make_unique<TnClientDataSet>();
  AddComponent("cdsDRE", std::move(cds));
  // Defining the fields here gives callers an open, empty dataset before the first run.
  DefinirCampos();
}

TnCtbDPGerarSaldoDRECtb::~TnCtbDPGerarSaldoDRECtb() = default;

void TnCtbDPGerarSaldoDRECtb::Inicializar() {
  RestaurarPadroes(Padroes());
}

// Executar fills rows by position, so the order of these fields must match its slots.
void TnCtbDPGerarSaldoDRECtb::DefinirCampos() {
  TnClientDataSet* r = FindComponent("cdsDRE");
  r->FieldDefs().Clear();
  r->FieldDefs().Add("CONTADRE", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTADRE", ftString, 30);
  r->FieldDefs().Add("TIPOCLASSIFDRE", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  r->FieldDefs().Add("DESCRCONTADRE", ftString, 100);
  r->FieldDefs().Add("NATUREZACONTADRE", ftInteger);
  r->FieldDefs().Add("TIPOCONTADRE", ftString, 1);
  r->FieldDefs().Add("TIPOSALDOCONTACTB", ftInteger);
  r->FieldDefs().Add("SALDOANTERIOR", ftFloat);
  r->FieldDefs().Add("DEBITO", ftFloat);
  r->FieldDefs().Add("CREDITO", ftFloat);
  // Carries the line's computed value, whichever figure its balance type chooses, and not
  // necessarily a closing balance.
  r->FieldDefs().Add("SALDOATUAL", ftFloat);
  // A 0 or 1 flag telling whether there was movement, not an amount.
  r->FieldDefs().Add("MOVIMENTO", ftInteger);
  r->FieldDefs().Add("IMPRIMIRCONTADRE", ftInteger);
  r->FieldDefs().Add("IMPCONTADREREGIME", ftInteger);
  r->FieldDefs().Add("CODIGODRE", ftInteger);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

Variant TnCtbDPGerarSaldoDRECtb::GetPropertyValue(const std::string& name) {
  if (SameText(name, "ExisteMovimento")) return Variant(FExisteMovimento);
  return TnDMPowerParam::GetPropertyValue(name);
}

void TnCtbDPGerarSaldoDRECtb::Executar() {
  // The previous run's results are cleared before parameters are checked, so a refused run leaves
  // an empty dataset instead of old rows.
  Interrompido = false;
  FExisteMovimento = false;
  FConsultas = 0;
  FCodigoDre = 0;
  TnClientDataSet* res = FindComponent("cdsDRE");
  if (!res->Active() || res->FieldCount() != kCampos) DefinirCampos();
  res->EmptyDataSet();

  const TnpqPowerParam& p = FParams;
  TnConfigSaldo cfg = LerConfigSaldo(p);
  // Replaces the branch selection set by the common reader, since this provider takes it from a
  // parameter of its own.
  cfg.CodigoEstab = P::Intervalo(p, "pCodigoEstabInclusion");
  const int tipoProcesso = P::Inteiro(p, "pTipoProcesso", 1);
  if (TipoDrePorProcesso(tipoProcesso) == 0)
    throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant("pTipoProcesso"), Variant(TextoParaMensagem(P::Texto(p, "pTipoProcesso")))}));
  const bool ignorarAnterior = P::Flag(p, "pIgnorarSaldoAnt", false);
  P::Inteiro(p, "pCodigoIdioma", 0);
  TnrwReport* relatorio = P::Relatorio(p);

  TCalculoDre calc(*this, cfg, ignorarAnterior);
  FCodigoDre = calc.Layout(tipoProcesso);
  if (FCodigoDre != 0) calc.LerLinhas(FCodigoDre);
  // Without a layout, or with one that has no lines, the run ends normally with no rows and reads
  // no balances.
  if (!calc.Linhas.empty()) {
    calc.Calcular();
    FExisteMovimento = calc.ExisteMovimento;
    std::vector<Variant> linha(kCampos);
    res->BeginBulkLoad();
    for (const TLinha& l : calc.Linhas) {
      linha[0] = Variant(l.Conta);
      linha[1] = Variant(l.Classif);
      linha[2] = Variant(l.TipoClassif);
      linha[3] = Variant(l.ClassifConta);
      linha[4] = Variant(l.Descr);
      linha[5] = Variant(l.Natureza);
      linha[6] = Variant(std::string(1, l.Tipo));
      linha[7] = Variant(l.TipoSaldo);
      // This column and the debit and credit ones come from the line's own accounts, so they stay
      // 0 on lines computed from other lines or from a formula.
      linha[8] = Variant(double(ignorarAnterior ? 0 : l.V.Anterior) / 100.0);
      linha[9] = Variant(double(l.V.Deb) / 100.0);
      linha[10] = Variant(double(l.V.Cred) / 100.0);
      linha[11] = Variant(l.Valor);
      linha[12] = Variant(l.Moveu ? 1 : 0);
      linha[13] = Variant(l.Imprimir);
      linha[14] = Variant(l.Regime);
      linha[15] = Variant(FCodigoDre);
      // A copy is appended because the same buffer is filled again for the next line.
      res->BulkAppend(std::vector<Variant>(linha));
    }
    res->EndBulkLoad();
  }
  FConsultas = calc.Consultas;
  res->First();
  // Progress is reported once, after the rows are loaded, so a cancel sets the flag but leaves the
  // complete result in place.
  if (relatorio && relatorio->CSLShowProgress(1, 1)) Interrompido = true;
}

}  // namespace nrw
