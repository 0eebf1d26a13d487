/*
 * Small free functions that the layout-based statements call one by one: they settle the statement
 * kind, check the periods, set up a provider, and decide on and shape each printed line. They keep
 * no state between calls; what they change is the report, provider or dataset they are handed or
 * create. A line's text starts from the indentation of PrefixoLinhaDre, so these lines stand under
 * the same margin as those of the income statement.
 */
#include "reports/common/statements/layout_lines.h"

#include <cmath>

#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/statements/income_statement.h"

namespace nrw::demonstracoes {


int TipoDemonstracaoPorNome(const std::string& nome, const std::string& tipoProcesso) {
  // The order of this table settles a name holding two marks: one with both "DLPA" and "DRA" gives
  // 6.
  static const std::pair<const char*, int> regras[] = {{"DVA", 3}, {"DFCD", 4}, {"DFCI", 5}, {"DLPA", 6}, {"DRA", 7}};
  for (const auto& [marca, tipo] : regras)
    if (nome.find(marca) != std::string::npos) return tipo;
  return StrToIntDef(Trim(tipoProcesso), 1);
}

const char* const kMsgPeriodoAnterior = "O período Anterior deve ser inferior ao período Inicial e Final!";

void VerificarPeriodoAnterior(TDateTime inicialAnt, TDateTime finalAnt, TDateTime inicial) {
  // A previous date equal to `inicial` fails too. The two previous dates are not compared with
  // each other.
  if (inicialAnt >= inicial || finalAnt >= inicial) throw Exception(kMsgPeriodoAnterior);
}

TnDMPowerParam* CriarProvedorDemonstracao(TnrwReport* report, int tipoProcesso, const std::string& dataInicial,
                                          const std::string& dataFinal, const std::string& estab,
                                          const std::string& filtroOrigem, const std::string& idioma,
                                          const std::string& moeda) {
  TnDMPowerParam* dm = Nutilform::CriarDMNovo("TnCtbDPGerarSaldoDRECtb", nullptr);
  dm->Param("pCodigoEmpresa")->SetValue("");
  dm->Param("pCodigoEstabInclusion")->SetValue(estab);
  dm->Param("pReferReport")->SetValue(IntToStr(report->Handle()));
  dm->Param("pTipoProcesso")->SetValue(IntToStr(tipoProcesso));
  dm->Param("pDataInicial")->SetValue(dataInicial);
  dm->Param("pDataFinal")->SetValue(dataFinal);
  dm->Param("pFiltroOrigemLcto")->SetValue(Trim(filtroOrigem));
  dm->Param("pCodigoIdioma")->SetValue(idioma);
  dm->Param("pCodigoMoeda")->SetValue(moeda);
  return dm;
}

bool RegraImprimeSaldo(int regra, double v) {
  // Rounding to whole cents first keeps residues of floating-point sums from counting as a
  // balance: 0.004 gives 0, so rule 2 refuses it and rule 4 lets it through.
  const double c = std::round(v * 100.0);
  switch (regra) {
    case 1: return true;
    case 2: return c != 0;
    case 3: return c > 0;
    case 4: return c >= 0;
    case 5: return c < 0;
    case 6: return c <= 0;
    default: return false;
  }
}

bool LocalizarLinhaAnterior(TnClientDataSet* anterior, int tipoClassif, int contaDre) {
  // A hit leaves `anterior` on the row found, where the caller can read its amounts. The key
  // values must keep the index's order, type before number.
  return anterior && !anterior->IsEmpty() && anterior->FindKey({Variant(tipoClassif), Variant(contaDre)});
}

std::string TextoLinhaLayout(const std::string& classif, const std::string& descricao, bool espacar) {
  if (!espacar) return TextoLinhaDre(classif, descricao, false);
  const std::string e = Nrwutilapp::PorEspacosEntreLetras(descricao);
  std::string t;
  for (std::size_t i = 0; i < e.size(); ++i) {
    // Only a lone blank with a non-blank on both sides counts as letter spacing. In "A B   C D"
    // the blanks inside each word become no-break ones, while the run of three stays ordinary and
    // lets the line wrap there.
    const bool entreLetras = e[i] == ' ' && i > 0 && e[i - 1] != ' ' && i + 1 < e.size() && e[i + 1] != ' ';
    t += entreLetras ? std::string("\xC2\xA0") : std::string(1, e[i]);
  }
  return PrefixoLinhaDre(classif) + t;
}

std::string TextoValoresExpressos(const TnpqPowerParam* params, int codigoMoeda) {
  return Nutilmoeda_u::TextoValoresExpressosParametro(params, codigoMoeda);
}

void EstiloNegrito(TnrwReport* report, const std::vector<std::string>& etiquetas, bool negrito) {
  for (const std::string& n : etiquetas)
    if (TnpqLabel* l = report->LabelByName(n)) l->Font.Style = negrito ? (l->Font.Style | fsBold) : (l->Font.Style & ~fsBold);
}

}  // namespace nrw::demonstracoes
