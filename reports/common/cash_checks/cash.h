// What the cash reports share: the companies of a run, the application's
// entry filter as these reports apply it, the balance of listed accounts
// before a day, the statement of their entries (each entry seen from the
// listed account it debits or credits) and the day engine of the cash books.
//
// The day engine prints the entries of listed cash accounts day by day: a
// dated heading (section 9) before a day's first printed line, optional
// property (section 12) and counterpart headings (section 12), one line per
// entry (section 8: R1 history, R2 debit, R3 credit, R4 key), and the closing
// block of the day: section 11, the four lines "Totais do dia dd/mm/yyyy",
// "Saldo anterior", "Saldo atual" and "Somas" (section 8), section 10. A
// balance goes on the column opposite its sign (a balance of nothing on the
// credit column), so both "Somas" are equal. Every amount is taken to whole
// cents as it prints, and the day's sums and the balance are kept in cents:
// the totals are the sums of the printed lines, and a balance is zero or not
// alike on every database engine.
// Entries that move money between two listed accounts are left out, and so
// are those the application's filter leaves out. The entries are read one
// calendar month at a time, a block of rows at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/ledger/contaparcial.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"

namespace nrw::caixa {

// "select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA" for the interval text of
// companies (blank: all), in code order.
std::unique_ptr<TnClientDataSet> Empresas(const std::string& empresas);

// The application's entry filter as of `data`: when it is on, the notice of
// active filters is added to the report's messages and its dates and origins
// are kept; Exclui tells an entry it leaves out.
struct TFiltroAtivo {
  bool Ativo = false;
  TDateTime DataInicial = 0, DataFinal = 0;
  std::string Origens;  // upper case, ";"-separated
  bool Exclui(TDateTime dia, const std::string& origem) const;
};
TFiltroAtivo LerFiltroAtivo(TnrwReport* report, TDateTime data);

// The debit and credit sums of the listed accounts (";"-separated codes)
// before `dia`: the stored daily sums of the entries (SALDOCTB 'LN') and the
// implanted opening balances (SALDOIMPLANTADO, national currency; left out
// when the filter names their pseudo-origin "SI" and their day lies within
// its dates), of the branches of the interval text `estabs` (blank: all).
// Each sum is taken to whole cents where it is read, and refused naming the
// company and the table beyond what an amount column holds.
struct TSomas {
  int64_t Deb = 0, Cred = 0;  // cents
  double Debito() const { return static_cast<double>(Deb) / 100; }
  double Credito() const { return static_cast<double>(Cred) / 100; }
};
TSomas SomasAnteriores(int empresa, const std::string& contas, const std::string& estabs, TDateTime dia,
                       const TFiltroAtivo& filtro);
// The same sums account by account.
using TSomasPorConta = std::map<int64_t, TSomas>;

// The same sums before each of a run of days in ascending order (the first
// days of the months a book prints): the first is read whole, each next one
// adds only the days since the one before, so the months of a period cost
// one reading of the period's stored sums. A day before the last one asked
// reads whole again.
class TSomasPorMes {
public:
  TSomasPorMes(int empresa, std::string contas, std::string estabs, const TFiltroAtivo& filtro)
      : FEmpresa(empresa), FContas(std::move(contas)), FEstabs(std::move(estabs)), FFiltro(filtro) {}
  TSomas Antes(TDateTime dia);
  // Each account's sums before the day asked last (a partner's share is
  // taken of each account's balance).
  const TSomasPorConta& PorConta() const { return FPorConta; }

private:
  int FEmpresa;
  std::string FContas, FEstabs;
  TFiltroAtivo FFiltro;
  bool FLido = false;
  TDateTime FDia = 0;
  TSomasPorConta FPorConta;
};

// The nature (1 debit, -1 credit) of the first account of a list, debit
// when the chart does not know it. `cache` is the run's group-nature table.
int NaturezaPrimeiraConta(TnClientDataSet*& cache, int empresa, const std::string& contas);

// The entries of the listed accounts of one company between :pDataInicial
// and :pDataFinal (markers in that order, then :pCodigoEmpresa): a row "D"
// for every entry that debits a listed account (CONTACTB that account,
// CONTRAPARTIDA the credited one) and a row "C" for every entry that credits
// one (the two swapped). Columns ORIGEM, CODIGOEMPRESA, DATALCTOCTB,
// VALORLCTOCTB, DESCRHISTCTB, COMPLHIST, CHAVELCTOCTB, CODIGOORIGLCTOCTB,
// CONTACTB, CONTRAPARTIDA, CODIGOIMOVEL, NOMEIMOVEL. An entry without a
// standard history is listed too. Ordered by date, [property,] the side
// that increases a balance of `natureza` first, then, with `contaAntesChave`,
// the account, and the key.
struct TSqlLctos {
  std::string Contas;            // ";"-separated codes
  bool ContaMarcador = false;    // one account, bound to the marker :pContaCtb (after :pCodigoEmpresa)
  std::string Estabs;            // branch interval text, blank: all
  int Natureza = 1;
  bool ContaAntesChave = false;
  bool Imovel = false;           // order by property within the day
};
std::string SqlLancamentos(const TSqlLctos& s);

// The page's "[pValoresExpressos]": "Valores expressos em Dólar Americano
// (US$)" when the amounts are converted into another currency, blank when
// they print in reais as booked.
void NomearMoeda(TnrwReport* report, int codigoMoeda);

// An amount with "##,###,##0.00".
std::string Valor(double v);
// Whole cents of an amount as the page prints it, the half cent away from
// zero. The amount is first taken to 6 decimals, so that a product such as
// 566,19 x 50 % (283,095, held as 283,09499...) rounds as its decimal text
// does. Beyond what an amount column holds it is refused naming `onde()`.
template <class Onde> int64_t Centavos(double v, Onde&& onde) {
  return ValorEmCentavos(RoundHalfAway(RoundHalfAway(v, 6), 2), std::forward<Onde>(onde));
}
// An amount in cents with "##,###,##0.00".
std::string ValorCentavos(int64_t centavos);
// Where an entry's amount was read, for a refusal: the table, the company,
// the entry's key and the column.
std::string OndeLancamento(int empresa, const std::string& chave);
// `soma` plus `parcela`, a running balance or a total that prints: beyond
// what an amount column holds it is refused naming `onde()`, as the
// trackings refuse a total no column prints whole.
template <class Onde> void SomarImpresso(int64_t& soma, int64_t parcela, Onde&& onde) {
  SomarCentavos(soma, parcela, onde);
  ConferirSoma(soma, onde);
}

// The first and last day with entries of each listed account (";"-separated
// codes) of one company within [ini, fim], debited or credited: one query.
// The months outside an account's span are not read.
struct TFaixa {
  bool Vazia = true;
  TDateTime Ini = 0, Fim = 0;
  void Incluir(const TFaixa& f);
};
std::map<int64_t, TFaixa> FaixasPorConta(int empresa, const std::string& contas, TDateTime ini, TDateTime fim);
// The span of all the listed accounts together.
TFaixa FaixaDasContas(const std::map<int64_t, TFaixa>& faixas);

// The columns of SqlLancamentos' rows, found by name in a block's table.
struct TCamposLcto {
  explicit TCamposLcto(TnClientDataSet* ds);
  TField *Origem, *Data, *Valor, *Hist, *Compl, *Chave, *CodOrigem, *Conta, *Contra, *Imovel, *NomeImovel;
};
// Runs SqlLancamentos' statement for each calendar month of [ini, fim] within
// `faixa` (the markers: the month's first and last day, then `valores`),
// reading each month in blocks, and hands `linha` every row the filter keeps
// with the rows read so far. False when `linha` stopped the walk (it
// answered false).
bool PercorrerMeses(const std::string& sql, const VariantArray& valores, TDateTime ini, TDateTime fim,
                    const TFaixa& faixa, const TFiltroAtivo& filtro,
                    const std::function<bool(const TCamposLcto&, int64_t lidas)>& linha);

// What the two cash books' report classes share: the account selection, the
// header object and the group-nature cache of the run, the report currency,
// the key columns and the page header answered with the company header.
class TnLivroCaixaBase : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnLivroCaixaBase() override;

protected:
  // Shows or hides the key labels and answers section 1 with the company
  // header; Liberar (also run by the destructor) removes the answer and frees
  // the run's objects.
  void Preparar(bool chave);
  void Liberar();
  // An amount in the report currency at the rate of the day; a code below 1
  // (with `negativoConverte`, only 0) leaves it as booked.
  double ConverterMoeda(double valor, TDateTime data, bool negativoConverte = false) const;

  int FCodigoMoeda = 0;
  std::unique_ptr<TnContaParcial> FContaCtb;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  TnClientDataSet* curNaturezaGrupoConta = nullptr;
};

// The day engine of the cash books. A day whose lines and closing block fit
// on a page prints on one; a page that opens inside a day repeats its
// heading, and the property and counterpart headings open in it, marked
// " (continuação)".
class TnDiaCaixa {
public:
  struct TOpcoes {
    bool QuebraDiaria = false;           // each day's closing block ends the page
    bool ContraPartida = false;          // counterpart headings
    std::string RecuoContraPartida;      // blanks before a counterpart heading
    bool Imovel = false;                 // property headings
    bool ContaAntesChave = false;        // entries of a day by account, then key
    int CodigoIdioma = 0;                // language of the counterpart descriptions
    bool SomenteAnaliticas = true;       // counterpart descriptions of analytic accounts only
    TParteCotas Cotas;                   // share of each amount (a partner's)
    std::function<double(double)> Converter;  // an amount in the report currency
  };
  enum TResultado { Vazio, Impresso, Cancelado };

  TnDiaCaixa(TnrwReport* report, TOpcoes opcoes);
  TnDiaCaixa(const TnDiaCaixa&) = delete;
  TnDiaCaixa& operator=(const TnDiaCaixa&) = delete;

  // The company whose entries come next: its listed accounts, the nature of
  // their group, the branch interval and the filter; reads the chart's
  // descriptions once for the counterpart headings, and the span of the
  // accounts' entries within [ini, fim] (the whole run's period) once.
  void Empresa(int empresa, const std::string& contas, int natureza, const std::string& estabs,
               const TFiltroAtivo& filtro, TDateTime ini, TDateTime fim);
  // Prints the entries of [ini, fim] starting from `saldo` (the balance
  // before ini, in cents), which it carries on. `antesDaPrimeira` runs before the
  // first printed section (the company header's loading). Vazio when no
  // line printed; Cancelado when the user cancelled on the progress display
  // (the open day then gets no closing block).
  TResultado Imprimir(TDateTime ini, TDateTime fim, int64_t& saldo, const std::function<void()>& antesDaPrimeira);

private:
  // Opens the day (a group of the engine) and prints its heading.
  void AbrirDia(TDateTime dia);
  void FecharDia(int64_t& saldo);
  // A property (`imovel`) or counterpart heading (section 12, `texto` in
  // R1), opening a group inside the day.
  void TituloGrupo(const std::string& texto, bool imovel);
  // The open day's figure named in a refusal: "livro caixa da empresa 1, saldo atual do dia 05/01/2024".
  std::function<std::string()> Onde(const char* figura) const;
  void Par(const char* nome, const std::string& valor);

  TnrwReport* FReport;
  TOpcoes FOpcoes;
  int FEmpresa = 0;
  int FNatureza = 1;
  std::string FContas, FEstabs;
  std::set<int64_t> FListadas;
  std::map<int64_t, std::string> FDescricoes;
  std::set<int64_t> FPlano;  // every account of the chart (with the counterparts' headings)
  TFiltroAtivo FFiltro;
  TFaixa FFaixa;
  // the open day
  bool FDiaAberto = false;
  TDateTime FDia = 0;
  int64_t FDeb = 0, FCred = 0;  // cents
  int64_t FContraPartida = -1;
  int64_t FImovel = -1;
  bool FImovelNulo = false;
};

}  // namespace nrw::caixa
