// What the statements printed from a layout's lines share beside the frame:
// the accounting statement by layout (value added, cash flows, retained
// earnings, comprehensive income) and the funds statement. Their kind from
// the definition's name, the strict conversions of their parameters, the
// previous-period check, the statement provider set up for a period, the
// print rule of the funds statement, the previous-period row of a line and
// the bold switch of a line's labels.
#pragma once
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/report.h"
#include "reports/common/statements/frame.h"

namespace nrw::demonstracoes {

// The statement kind of a definition name, first rule first and case
// sensitive: "DVA" 3, "DFCD" 4, "DFCI" 5, "DLPA" 6, "DRA" 7; otherwise
// `tipoProcesso` as a whole number; a text that is not one gives 1.
int TipoDemonstracaoPorNome(const std::string& nome, const std::string& tipoProcesso);

// Strict conversions of a report parameter (InteiroEstrito, DataEstrita):
// host/report/paramread.h.

// "O período Anterior deve ser inferior ao período Inicial e Final!" (the
// system's own text) when either previous date is not before `inicial`.
extern const char* const kMsgPeriodoAnterior;
void VerificarPeriodoAnterior(TDateTime inicialAnt, TDateTime finalAnt, TDateTime inicial);

// A statement provider (TnCtbDPGerarSaldoDRECtb) for one period: the
// report's handle, the process kind, the dates as typed, the branch text,
// origins, language and currency. The company is set per cursor row.
TnDMPowerParam* CriarProvedorDemonstracao(TnrwReport* report, int tipoProcesso, const std::string& dataInicial,
                                          const std::string& dataFinal, const std::string& estab,
                                          const std::string& filtroOrigem, const std::string& idioma,
                                          const std::string& moeda);

// The funds statement's print rule for a balance: 1 always, 2 v <> 0, 3 v > 0,
// 4 v >= 0, 5 v < 0, 6 v <= 0, any other never (to the cent).
bool RegraImprimeSaldo(int regra, double v);

// The previous-period row of a line, found by line type and number in the
// previous result (indexed "TIPOCLASSIFDRE;CONTADRE"); false when absent.
bool LocalizarLinhaAnterior(TnClientDataSet* anterior, int tipoClassif, int contaDre);

// A statement line's text: the classification's indentation (as many blanks
// as it has characters, five more) and the description, letter-spaced when
// asked with no-break blanks between the letters, so that a line too long
// for its column breaks between words only.
std::string TextoLinhaLayout(const std::string& classif, const std::string& descricao, bool espacar);

// The currency text of "pValoresExpressos" for the currency code; an unknown
// currency ends the run with the message naming "pCodigoMoeda".
std::string TextoValoresExpressos(const TnpqPowerParam* params, int codigoMoeda);

// Sets or clears bold on the named labels (absent ones are passed over).
void EstiloNegrito(TnrwReport* report, const std::vector<std::string>& etiquetas, bool negrito);

}  // namespace nrw::demonstracoes
