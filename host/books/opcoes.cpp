/*
 * Decides which balance kind and which currency a company's books are read in, from the option row
 * that LerOpcaoMoedaFuncional reads. The IFRS controller keeps that row, so SetCodigoEmpresa must
 * run before its getters are asked about a company. The functional-currency check keeps nothing
 * and reads the row again whenever it needs it.
 */
#include "host/books/opcoes.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw {

std::string NomeTipoSaldoCtb(int tipo) {
  switch (tipo) {
    case tsSocietario: return "Societário";
    case tsFiscal: return "Fiscal";
    default: return "";
  }
}

namespace Nutilopcaoifrs_u {

void TnUtilOpcaoIFRS::SetCodigoEmpresa(int codigoEmpresa) {
  FCodigoEmpresa = codigoEmpresa;
  // Clearing first keeps the previous company's option from leaking through: for company 0, or
  // without a connection, the defaults stay and TipoSaldoEmpresa answers tsSocietario.
  FOpcao = Nutilmoeda_u::TnOpcaoMoedaFuncional();
  if (codigoEmpresa != 0 && nDMConexao::HasConnection()) FOpcao = Nutilmoeda_u::LerOpcaoMoedaFuncional(codigoEmpresa);
}

TnUtilOpcaoIFRS& ControleOpcaoIFRS() {
  static TnUtilOpcaoIFRS controle;
  return controle;
}

}  // namespace Nutilopcaoifrs_u

namespace Nutilopcaomoedafuncional_u {

bool TnUtilOpcaoMoedaFuncional::TemFilialComOpcaoValida(int codigoEmpresa, int codigoMoeda,
                                                        const std::string& codigoEstab, TDateTime dataInicial,
                                                        TDateTime dataFinal) {
  const std::string estab = Trim(codigoEstab);
  // The interval is checked first, whatever the option: a typing error must
  // not pass unnoticed because the company keeps no functional currency.
  const std::string cond = Nutilinclusao::FilterInterval({"CODIGOESTAB"}, estab, {1}, true);
  // The condition is appended straight after the company parameter, so it must bring its own
  // leading connective; when it is empty there is no branch to count.
  if (!cond.empty()) {
    int n = nDMSQLDataSet::PegarQtdRegistro("ESTAB", "CODIGOESTAB", "CODIGOEMPRESA = :pCodigoEmpresa" + cond,
                                            Variant(codigoEmpresa));
    if (n == 0)
      throw Exception("Filial(is) " + TextoParaMensagem(estab) + " inexistente(s) na empresa " + FormatFloat("0000", codigoEmpresa) + ".");
  }
  if (codigoMoeda == 0) return false;
  Nutilmoeda_u::TnOpcaoMoedaFuncional opcao = Nutilmoeda_u::LerOpcaoMoedaFuncional(codigoEmpresa);
  if (Nutilmoeda_u::MoedaFuncionalValida(opcao, codigoMoeda, dataInicial)) return true;
  // Reached only when the period is not valid as a whole. With a start on day 100, days 90 to 110
  // raise, while days 90 to 99 return false.
  if (opcao.UsaMoedaFuncional && opcao.CodigoMoeda == codigoMoeda && opcao.DataInicio != 0 &&
      DateOf(dataInicial) < opcao.DataInicio && DateOf(dataFinal) >= opcao.DataInicio) {
    Variant nome = nDMSQLDataSet::PegarValorCampo("MOEDA", "NOMEMOEDA", "CODIGOMOEDA = :pCodigoMoeda",
                                                  Variant(codigoMoeda));
    throw Exception("O período de " + DateToStr(dataInicial) + " a " + DateToStr(dataFinal) +
                    " começa antes do início da moeda funcional (" +
                    (nome.IsNull() ? std::to_string(codigoMoeda) : Trim(nome.AsString())) + ") em " +
                    DateToStr(opcao.DataInicio) + ".");
  }
  return false;
}

TnUtilOpcaoMoedaFuncional& ControleOpcaoMoedaFuncional() {
  static TnUtilOpcaoMoedaFuncional controle;
  return controle;
}

}  // namespace Nutilopcaomoedafuncional_u

}  // namespace nrw
