// Set-up steps that the debit-and-credit and simulated-closing trial
// balances share: their common parameters, the horizontal places of the
// code, type, description and last-movement columns, the band height of the
// line sections with its notice, and the user line of the page header.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "host/core/rtl.h"
#include "host/report/paramread.h"
#include "host/report/params.h"
#include "host/report/report.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw::balancetes {

inline constexpr const char* kAvisoBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";

// The parameters the debit-and-credit and simulated-closing trial balances
// read alike, as fields of the report run ("flag": the text converted to an
// integer is 1; texts trimmed).
struct TParametrosBalancete {
  TDateTime FDataInicial = 0, FDataFinal = 0;  // required, valid dates
  std::string FFiltroOrigemLcto, FImpReconhecimento, FCodigoEstab, FCodigoCont;
  std::string FClassifIncluir, FClassifExcluir;  // "pClassifConta", "pClassifContaExc"
  int FImpNivel = 0, FNumeroLivro = 1, FNumeroFolha = 1, FAssinSocio = 3, FTamanhoBanda = 16, FCodigoMoeda = 0;
  bool FQuebraGrupo = false, FImpSintetica = false, FPularLinha = false, FImpSaldoMovZero = false,
       FIncluiCodReduz = false, FIncluiClassif = false, FTotalEmBaixo = false, FInclLivroFol = false,
       FFrenteVerso = false, FImpFolhaInicial = true, FAssinCont = false, FDetalharCliFornec = false,
       FUltMovim = false, FImpLogotipo = false, FImpIndividual = false, FReportFor = false, FGrafico = false,
       FImprimirCont = true;
  void LerParametrosBalancete(TnpqPowerParam* params);
};

// Places of the type mark ("EtqTipoLBL"/"EtqTipoDIS") and the description
// ("EdtDescrLBL"/"EdtDescrDIS": left and width) by option pair, indexed by
// (last movement ? 2 : 0) + (reduced code ? 1 : 0), before the graphic
// layout's offset of 8.
struct TColunasBalancete {
  std::array<int, 4> Tipo, Descr, Largura;
};
inline constexpr TColunasBalancete kColunasDebitoCredito{{42, 96, 42, 96}, {54, 108, 54, 108}, {360, 306, 294, 240}};
inline constexpr TColunasBalancete kColunasSimulado{{40, 94, 40, 94}, {52, 106, 52, 106}, {348, 294, 282, 228}};

// "pDescrClassif", the columns shown ("EtqConta*" with the reduced code,
// "EtqDataUltMov*" with the last movement) and their places; the code column
// ends 6 units before the type mark, the date starts 6 units after the
// description. The continuation label "EdtDescrCont" follows the
// description.
void ConfigurarColunas(TnrwReport* report, bool incluiClassif, bool codReduz, bool ultMovim, bool grafico,
                       const TColunasBalancete& colunas);

// "ReportFor" on: the notice below 16 and `secoes` at the band height;
// off: section 10 at 16 (and the page events' band height with it).
void ConfigurarBanda(TnrwReport* report, bool reportFor, int tamanhoBanda, bool grafico, const std::vector<int>& secoes,
                     TPaginaBalancete& pagina);

// "pUsuarioExibir": "Usuário: " and the connected user's name when
// "pDemonstrarUsuario" is exactly "1", else empty.
void ConfigurarUsuario(TnrwReport* report);

}  // namespace nrw::balancetes
