// Customer and supplier reconciliation (Conciliação de Clientes e
// Fornecedores): prints the movements the calling screen computed and handed
// over in "pDados" (the handle of one of its in-memory tables, looked up in
// the host's handle registry): the rows of the period, customers' block
// (CLIENTEFORNEC 1) then suppliers' block, each under its own title and on
// its own pages, accounts separated. The module runs no query; the caller's
// table is left filtered on the period and ordered "CLIENTEFORNEC;SEQ".
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/larguras.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/reconciliation.h"

namespace nrw {

class TnRptSupplierReconciliation : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void AjustarColunasValor();
  TnClientDataSet* cdsMovimentacao = nullptr;  // the caller's; never freed here
  int FCodigoEmpresa = 0;
  std::string FCodEstab;
  TDateTime FDataInicial = 0, FDataFinal = 0;
};

namespace {

// The text of a field, "" when it holds nothing.
std::string TextoCampo(TField* f) { return f->IsNull() ? std::string() : f->AsString(); }

}  // namespace

// The debit, credit and balance columns hold the widest texts the period's
// lines print: as defined for ordinary amounts, each widened toward the
// left when a text needs more (the history gives the room). The balance is
// the caller's text, measured as it stands.
void TnRptSupplierReconciliation::AjustarColunasValor() {
  TColunasValor colunas(Report, {{"TitDebito", "EtqDebito"}, {"TitCredito", "EtqCredito"}, {"TitSaldo", "EtqSaldo"}},
                        {}, {"TitHistorico", "EtqHistorico"});
  const TnpqLabel* rotulos[3] = {Report->LabelByName("EtqDebito"), Report->LabelByName("EtqCredito"),
                                 Report->LabelByName("EtqSaldo")};
  if (!rotulos[0] || !rotulos[1] || !rotulos[2]) return;
  TField* fData = cdsMovimentacao->FieldByName("DATA");
  TField* fChave = cdsMovimentacao->FieldByName("CHAVELCTO");
  TField* valores[2] = {cdsMovimentacao->FieldByName("DEBITO"), cdsMovimentacao->FieldByName("CREDITO")};
  TField* fSaldo = cdsMovimentacao->FieldByName("SALDO");
  std::vector<int> extras(3, 0);
  auto medir = [&](std::size_t i, const std::string& texto) {
    extras[i] = std::max(extras[i], LarguraEmColunas(texto, rotulos[i]->Font) - colunas.Largura(i));
  };
  for (cdsMovimentacao->First(); !cdsMovimentacao->Eof(); cdsMovimentacao->Next()) {
    if (!TextoCampo(fData).empty() && !TextoCampo(fChave).empty())
      for (std::size_t i = 0; i < 2; ++i) medir(i, FormatFloat("#,##0.00", valores[i]->AsFloat()));
    medir(2, TextoCampo(fSaldo));
  }
  cdsMovimentacao->First();
  colunas.Aplicar(extras);
}

void TnRptSupplierReconciliation::ImprimirInterno() {
  // 1. Parameters.
  // The period bounds the lines printed: a blank date is refused by name.
  FDataInicial = DataEstrita(Report->GetParams(), "pDataInicial");
  FDataFinal = DataEstrita(Report->GetParams(), "pDataFinal");
  FCodEstab = Trim(RepParam("pCodigoEstab"));
  FCodigoEmpresa = StrToIntDef(Trim(RepParam("pCodigoEmpresa")), 0);
  RepParam("pControleCustoEmpresa", IntToStr(FCodigoEmpresa));
  // 2. No table (blank or 0): nothing printed. Any other value must name a
  // live in-memory table in the handle registry; the refusal names "pDados".
  cdsMovimentacao = TabelaDoParametro(Report->GetParams(), "pDados");
  if (!cdsMovimentacao || cdsMovimentacao->TotalRecordCount() == 0) return;
  // 3. Header object of this print.
  DefinirCabecalho(concil::CriarCabecalho(Report, FCodEstab));
  // 4. The period (dates compared as dates) and the order of the lines.
  cdsMovimentacao->SetFilter("DATA >= " + Nutil::ValorParaFiltro(Variant::Date(FDataInicial), ftDate) +
                             " and DATA <= " + Nutil::ValorParaFiltro(Variant::Date(FDataFinal), ftDate));
  cdsMovimentacao->SetFiltered(true);
  cdsMovimentacao->SetIndexFieldNames("CLIENTEFORNEC;SEQ");
  AjustarColunasValor();
  TField* fTipo = cdsMovimentacao->FieldByName("CLIENTEFORNEC");
  TField* fData = cdsMovimentacao->FieldByName("DATA");
  TField* fConta = cdsMovimentacao->FieldByName("CONTACTB");
  TField* fHist = cdsMovimentacao->FieldByName("HISTORICO");
  TField* fDeb = cdsMovimentacao->FieldByName("DEBITO");
  TField* fCred = cdsMovimentacao->FieldByName("CREDITO");
  TField* fChave = cdsMovimentacao->FieldByName("CHAVELCTO");
  TField* fSaldo = cdsMovimentacao->FieldByName("SALDO");
  // 5. The lines.
  int tipoAnterior = 0;
  std::string contaAnterior;
  bool primeira = true;
  for (; !cdsMovimentacao->Eof(); cdsMovimentacao->Next()) {
    const int tipo = fTipo->IsNull() ? 0 : fTipo->AsInteger();
    RepParam("pClienteFornec", tipo == 1 ? "Conciliação de Clientes" : "Conciliação de Fornecedores");
    if (!primeira && tipo != tipoAnterior) {
      RepPrintSection(9);
      Report->SetCSLIsPageEnd(true);
    }
    // The account separator stands between two accounts of one page: a new
    // block opens its page under the heading's own rule, and where the
    // separator and the account's first line no longer fit, the account
    // opens the next page the same way (no second rule under the heading).
    const std::string conta = TextoCampo(fConta);
    if (!primeira && tipo == tipoAnterior && conta != contaAnterior) {
      if (Report->HeadingNeedsNewPage({10, 1, 8, 1})) Report->SetCSLIsPageEnd(true);
      else RepPrintSection(10);
    }
    CabecalhoImpressao()->Executar(FCodigoEmpresa);
    RepParam("pData", TextoCampo(fData));
    RepParam("pHistorico", TextoCampo(fHist));
    if (!TextoCampo(fData).empty()) {
      RepParam("pDebito", FormatFloat("#,##0.00", fDeb->AsFloat()));
      RepParam("pCredito", FormatFloat("#,##0.00", fCred->AsFloat()));
    } else {
      RepParam("pDebito", "");
      RepParam("pCredito", "");
    }
    if (TextoCampo(fChave).empty()) {
      RepParam("pDebito", "");
      RepParam("pCredito", "");
      RepParam("pData", "");
    }
    RepParam("pSaldo", TextoCampo(fSaldo));
    RepPrintSection(8);
    tipoAnterior = tipo;
    contaAnterior = conta;
    primeira = false;
  }
  // 6. The last block's end.
  RepPrintSection(9);
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnRptSupplierReconciliation)
