// The management balance engine (unit Ncalculosaldoger_u): the debits and
// credits of a company's management parts (LCTOGER, one row per cost centre
// of an entry's side on an account under cost-centre control) over a period,
// and their balance before it, per account and cost centre (and branch and
// day when asked), with a constant number of set-based statements.
//
// Sources:
//   - LCTOGER, the parts: VALORLCTOGER in reais, VALORLCTOGERMOEDA in the
//     company's functional currency; NATURLCTOCTB 1 debit, -1 credit;
//   - LCTOCTB, the entries the parts belong to, joined only when the branch,
//     the origin, the fiscal balance kind or the application's entry filter
//     is needed (the parts carry neither branch nor origin);
//   - SALDOIMPLANTADOGER, the management opening balances, which count like
//     the accounting ones: dated before the period they make part of the
//     previous balance, within it they are movement of their day; they carry
//     the pseudo-origin "SI";
//   - SALDOGERMENSAL, the monthly sums of the parts per account, centre and
//     branch, kept by triggers (db/mgmt_sums.h). In reais, with no origin
//     filter, no fiscal balance kind and no active entry filter, whole
//     months come from them and only the days of a month cut by the period
//     from the parts; the period's movement too unless its days are kept
//     apart. Every way gives the same figures.
// The management parts have no zeroing entries of their own: "ZZ" in the
// origin filter selects no part.
//
// Amounts are whole cents, debit positive.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/providers/calculosaldoctb.h"

namespace nrw {
namespace Ncalculosaldoger_u {

struct TnConfigSaldoGer {
  // Company, period, branch interval, origins, entry filter, balance kind
  // and currency, read as the accounting providers read them.
  Ncalculosaldoctb_u::TnConfigSaldo Base;
  bool PorFilial = false;           // keep branches apart
  bool PorDia = false;              // keep the days of the period apart
  bool PorMes = false;              // keep the months of the period apart (Dia: a day
                                    // of the month, its first when from the monthly sums)
  bool UsarSomasMensais = true;     // false: every amount from the parts
  bool SomenteSaldoAnterior = false;
  bool SomenteMovimento = false;    // the period's movement alone: no balance before it
                                    // (the parts before the period are not read)
  bool RestringirContas = false;    // only the accounts of Contas
  std::vector<int64_t> Contas;
  bool RestringirCentros = false;   // only the centres of Centros
  std::vector<int64_t> Centros;
};

// Movement of an account in a cost centre (in a branch, on a day).
struct TnMovimentoGer {
  int64_t Conta = 0;
  int64_t Centro = 0;
  int Filial = 0;      // 0 unless PorFilial
  int32_t Dia = 0;     // day serial with PorDia, else 0
  int64_t Debito = 0;  // cents
  int64_t Credito = 0;
};

// Balance of an account in a cost centre (in a branch) before the period.
struct TnSaldoAnteriorGer {
  int64_t Conta = 0;
  int64_t Centro = 0;
  int Filial = 0;
  int64_t Saldo = 0;   // cents, debit positive
};

struct TnResultadoSaldoGer {
  Ncalculosaldoctb_u::TnModoValor Modo = Ncalculosaldoctb_u::TnModoValor::Reais;
  int MoedaConversao = 0;
  std::vector<TnMovimentoGer> Movimentos;      // any order
  std::vector<TnSaldoAnteriorGer> Anteriores;  // any order
  bool ExisteMovimento = false;
  bool CotacaoDesatualizada = false;
  bool ImplantadoSemMoeda = false;
  bool UsouSomasMensais = false;    // whole months came from SALDOGERMENSAL
  int Consultas = 0;
};

// Whether the statements need the entries (LCTOCTB) joined to the parts.
bool PrecisaLancamentos(const TnConfigSaldoGer& cfg);

// The conditions (each beginning with " and ") that admit a part: the
// conditions of its entry (alias `l`) when PrecisaLancamentos, and the
// account and centre lists. `g` is the alias of LCTOGER.
std::string CondicaoPartes(const TnConfigSaldoGer& cfg, const std::string& g, const std::string& l);

// An account of the chart or a cost centre, in classification order.
struct TnItemGer {
  int64_t Codigo = 0;
  std::string Classif, Descr;
  int Tipo = 2;         // 1 synthetic, 2 analytic
  int Natureza = 1;     // nature of its first-level group (1 debit, -1 credit)
  int Pai = -1;         // index of the nearest synthetic item above, -1 for none
  bool Selecionado = false;  // within the selection (an analytic item chosen, a
                             // synthetic one chosen or above a chosen item)
};

// The company's chart and cost centres with the selection applied.
struct TnPlanosGer {
  std::vector<TnItemGer> Contas, Centros;
  std::unordered_map<int64_t, int> IndiceConta, IndiceCentro;
  int Consultas = 0;
  // The analytic accounts (centres) selected; `todas` tells whether that is
  // every analytic one, so that statements need no list.
  std::vector<int64_t> ContasSelecionadas(bool* todas) const;
  std::vector<int64_t> CentrosSelecionados(bool* todos) const;
  // The presentation's indexes of an analytic, selected account and centre:
  // `ip` of its first dimension (the account when `contasPrimeiro`, else the
  // centre), `is` of the second; false for any other pair.
  bool Indices(int64_t conta, int64_t centro, bool contasPrimeiro, int& ip, int& is) const {
    auto a = IndiceConta.find(conta);
    auto c = IndiceCentro.find(centro);
    if (a == IndiceConta.end() || c == IndiceCentro.end()) return false;
    const TnItemGer &ca = Contas[std::size_t(a->second)], &cc = Centros[std::size_t(c->second)];
    if (ca.Tipo != 2 || cc.Tipo != 2 || !ca.Selecionado || !cc.Selecionado) return false;
    ip = contasPrimeiro ? a->second : c->second;
    is = contasPrimeiro ? c->second : a->second;
    return true;
  }
};

// Loads the chart (descriptions in `idioma` when not 0) and the centres with
// their natures (accounts: NaturezasGrupos; centres: CFGCENTROCUSTO by the
// first digit, else the centre's NATUREZA, else debit) and marks the
// selection: interval texts of codes (a synthetic code stands for the items
// under it; "" = all) and classification roots ("" = all). A malformed
// interval raises Exception naming the parameter.
TnPlanosGer CarregarPlanosGer(int empresa, int idioma, const std::string& contas, const std::string& classifConta,
                              const std::string& centros, const std::string& classifCentro);
// Restricts the engine to the selected accounts and centres.
void AplicarSelecao(const TnPlanosGer& planos, TnConfigSaldoGer& cfg);

// Runs the engine.
TnResultadoSaldoGer CalcularSaldosGer(const TnConfigSaldoGer& cfg);

// How the parts' amounts are expressed under a configuration (the
// functional amounts in reais are the parts' own), and the currency whose
// rates convert them (0: none).
Ncalculosaldoctb_u::TnModoValor ModoDasPartes(const Ncalculosaldoctb_u::TnConfigSaldo& c, int* moedaTaxas);

}  // namespace Ncalculosaldoger_u
}  // namespace nrw
