// The company options the statements and books read (nKitBooks5): the IFRS
// adoption with its date, the balance kind that follows from it, and the
// functional-currency option of the books.
#pragma once
#include <string>

#include "host/books/moeda.h"
#include "host/core/variant.h"

namespace nrw {

// Balance kinds of the accounting balances ("pTipoSaldoCtb").
enum TnTipoSaldoCtb { tsSocietario = 0, tsFiscal = 1 };
// "Societário" for 0, "Fiscal" for 1, "" otherwise.
std::string NomeTipoSaldoCtb(int tipo);

namespace Nutilopcaoifrs_u {

// The IFRS adoption of one company (CFGIFRSCTB.ADOTAIFRS, DATAADOCAOIFRS).
class TnUtilOpcaoIFRS {
public:
  // Reads the company's option (a company without a configuration row has not
  // adopted IFRS).
  void SetCodigoEmpresa(int codigoEmpresa);
  int CodigoEmpresa() const { return FCodigoEmpresa; }
  bool GetEhOptanteIFRS() const { return FOpcao.AdotaIFRS; }
  // The adoption date; 0 when the company has not adopted IFRS or set no date.
  TDateTime GetDATAOPCAO() const { return FOpcao.AdotaIFRS ? FOpcao.DataAdocaoIFRS : 0; }
  // The balance kind to read for the company: `tipoPedido` ("pTipoSaldoCtb")
  // for an IFRS adopter, else the corporate balance (0).
  int TipoSaldoEmpresa(int tipoPedido) const { return FOpcao.AdotaIFRS ? tipoPedido : tsSocietario; }

private:
  int FCodigoEmpresa = 0;
  Nutilmoeda_u::TnOpcaoMoedaFuncional FOpcao;
};

// The application's IFRS option controller.
TnUtilOpcaoIFRS& ControleOpcaoIFRS();

}  // namespace Nutilopcaoifrs_u

namespace Nutilopcaomoedafuncional_u {

class TnUtilOpcaoMoedaFuncional {
public:
  // True when the books of the company for [dataInicial, dataFinal] are kept
  // in the currency `codigoMoeda` as its functional currency, for some branch
  // of `codigoEstab` (an interval text such as "1;3-5"; blank = any branch):
  // the company uses that functional currency and the period does not begin
  // before the day it started. The report then reads the amounts in the
  // functional currency instead of converting them.
  // Raises Exception:
  //   - "Filial(is) <texto> inexistente(s) na empresa 0001." when no branch of
  //     the company matches the interval;
  //   - "O período de dd/mm/yyyy a dd/mm/yyyy começa antes do início da moeda
  //     funcional (<nome>) em dd/mm/yyyy." when the period begins before the
  //     functional currency's start and ends on or after it (part of the
  //     period would lack amounts in it);
  //   - EConvertError for a malformed interval text.
  bool TemFilialComOpcaoValida(int codigoEmpresa, int codigoMoeda, const std::string& codigoEstab,
                               TDateTime dataInicial, TDateTime dataFinal);
};

// The application's functional-currency controller.
TnUtilOpcaoMoedaFuncional& ControleOpcaoMoedaFuncional();

}  // namespace Nutilopcaomoedafuncional_u

}  // namespace nrw
