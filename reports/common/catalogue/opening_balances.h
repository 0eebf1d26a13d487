// What the two opening-balance listings (accounting and management) share:
// the two layouts chosen by "pQuebra" (headings by currency with account lines,
// or headings by account with currency lines), the check that refuses any
// other layout before printing, and the amount mask of their columns.
#pragma once
#include <cstdint>
#include <string>

namespace nrw {
class TnClientDataSet;
}

namespace nrw::catalogo {

// One level of the balance rows below the branch: its code and name fields
// of the main query and the name shown in headings and column titles.
struct TNivelSaldo {
  const char* CampoCodigo;
  const char* CampoNome;
  const char* Nome;
};

inline constexpr TNivelSaldo kNivelMoeda{"CodigoMoeda", "NomeMoeda", "Moeda"};
inline constexpr TNivelSaldo kNivelConta{"ContaCtb", "DescrConta", "Conta Contábil"};

// The level of the group headings and the level of the lines.
struct TQuebraSaldos {
  TNivelSaldo Cabecalho;
  TNivelSaldo Linha;
};

// "pQuebra" 1: currency headings with account lines; 2: account headings with
// currency lines. Any other value raises Exception with a message naming the
// value and the two choices, so the run ends before anything is printed.
TQuebraSaldos EscolherQuebraSaldos(int quebra);

// The amount of the current balance row of `ds` in cents (its column
// `coluna`, of table `tabela`): beyond what an amount column holds it is
// refused naming the row (company, branch, currency, account, cost centre
// when the row has one, date) and the column.
int64_t CentavosSaldo(const TnClientDataSet& ds, const char* tabela, const char* coluna);

// `soma` plus `centavos`, a total of the listing: refused past 64 bits.
void SomarSaldo(int64_t& soma, int64_t centavos);

// An amount in cents of the debit and credit columns ("##,###,##0.00").
std::string FormatarValorSaldo(int64_t centavos);

// A total of those columns: beyond what an amount column holds it is
// refused naming `oQue` (the total's caption).
std::string FormatarTotalSaldo(int64_t centavos, const std::string& oQue);

}  // namespace nrw::catalogo
