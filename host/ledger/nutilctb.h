// The chart-of-accounts cache of nKitLedger5 (unit Nutilctb_u): the
// accounts of one company, loaded with one query when the company is set,
// and found by reduced code in O(log n).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nrw {
namespace Nutilctb_u {

// The balance-sheet code of an account (TnDadosConta::TipoBalanco):
inline constexpr int kBalancoNao = 0;        // an assets/liabilities account not flagged for the balance sheet
inline constexpr int kBalancoEntra = 1;      // enters the balance sheet (EMITIRBALANCO = 1)
inline constexpr int kBalancoInativa = 9;    // switched off (SITUACAOCONTA = 9): left out of the statements
inline constexpr int kBalancoResultado = 10; // a result-group account (CFGPLANOESPEC.TIPOGRUPOn = 3): its
                                             // balance enters the balance sheet through the period's result
// The code from the account's situation, its balance-sheet flag and the kind
// of its first-level group (1 assets, 2 liabilities, 3 result).
int TipoBalancoConta(int situacaoConta, int emitirBalanco, int tipoGrupo);
// True when the code passes the balance-sheet filter: with `somenteBalanco`
// only codes 1 and 10, otherwise every code but 9.
bool ContaEntraBalanco(int tipoBalanco, bool somenteBalanco);

struct TnDadosConta {
  bool Encontrada = false;
  int64_t ContaCtb = 0;
  std::string ClassifConta, DescrConta;
  int TipoConta = 0;        // 1 synthetic, 2 analytic
  int NaturSaldo = 0;       // the account's own nature
  int CtrlSaldo = 0;
  int EmitirBalanco = 0;
  int SituacaoConta = 1;
  int Grupo = 1;            // first digit of the classification
  int NaturezaGrupo = 1;    // nature of the first-level group
  int TipoGrupo = 0;        // CFGPLANOESPEC.TIPOGRUPOn
  int TipoBalanco = kBalancoNao;
};

class TnUtilCtb {
public:
  // Loads the company's chart (every call reloads, so a run always sees the
  // database as it is).
  void SetCodigoEmpresa(int codigoEmpresa);
  int CodigoEmpresa() const { return FCodigoEmpresa; }
  // The account's data; a record with Encontrada false for an unknown code.
  const TnDadosConta& DadosConta(double contaCtb) const;
  // The accounts in classification order.
  const std::vector<TnDadosConta>& Contas() const { return FContas; }

private:
  int FCodigoEmpresa = 0;
  std::vector<TnDadosConta> FContas;   // classification order
  std::vector<std::size_t> FPorCodigo; // indexes into FContas in code order
  TnDadosConta FVazia;
};

// The application's chart cache.
TnUtilCtb& ControleCTB();

}  // namespace Nutilctb_u
}  // namespace nrw
