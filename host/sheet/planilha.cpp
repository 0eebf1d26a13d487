/*
 * Turns the context set by scripts into a balance sheet ready for lookup. DefinirValorScript fills
 * the context strings by name; PegarDS passes them to a parameter-driven data module, copies the
 * rows it needs and keeps the copy per company. The period, branch and origins must be set before
 * a company's first PegarDS call, since later calls return the kept rows without reading them
 * again.
 */
#include "host/sheet/planilha.h"

#include <charconv>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"

namespace nrw {

// The positions count from 0 in the order of kCampos in PegarDS: 1 is CLASSIFCONTA, 3 DESCRCONTA,
// 4 to 8 SALDOANTERIOR to SALDOATUAL. Changing one list means changing the other.
TnCtbDMPlanilha::TnCtbDMPlanilha(TObject* owner, std::unique_ptr<TAction> action)
    : FOwner(owner), FAction(std::move(action)), FColunasValor{4, 5, 6, 7, 8}, FColunaDescricao(3),
      FColunaClassificacao(1) {}

TnCtbDMPlanilha::~TnCtbDMPlanilha() = default;

TnCtbDMPlanilha* TnCtbDMPlanilha::Resolver(const std::string& handleText) {
  int32_t h = 0;
  const char* b = handleText.data();
  const char* e = b + handleText.size();
  auto [p, ec] = std::from_chars(b, e, h);
  if (ec != std::errc() || p != e || h <= 0) return nullptr;
  return HandleRegistry::ResolveAs<TnCtbDMPlanilha>(h);
}

void TnCtbDMPlanilha::DefinirValorScript(const std::string& nome, const std::string& valor) {
  const std::string n = Trim(nome);
  std::string* alvo = SameText(n, "CodigoEmpresa")  ? &CodigoEmpresa
                      : SameText(n, "CodigoEstab")  ? &CodigoEstab
                      : SameText(n, "DataInicial")  ? &DataInicial
                      : SameText(n, "DataFinal")    ? &DataFinal
                      : SameText(n, "FiltroOrigem") ? &FiltroOrigem
                      : SameText(n, "EmpresaAtual") ? &EmpresaAtual
                                                    : nullptr;
  if (!alvo) throw Exception("A planilha não tem o valor '" + n + "'.");
  *alvo = Trim(valor);
}

TnClientDataSet* TnCtbDMPlanilha::PegarDS(int planilha, int variante, int) {
  if (planilha != 1 || variante != 0) return nullptr;
  const std::string chave = EmpresaAtual + ";" + std::to_string(planilha);
  auto it = FCache.find(chave);
  if (it != FCache.end()) return it->second.get();
  // Requires a single positive company number; an empty text or an interval is refused before any
  // query runs.
  if (StrToIntDef(EmpresaAtual, 0) <= 0) throw Exception("Planilha: nenhuma empresa definida (ctbVSetEmpresa).");

  // This module is freed on return, and its data set is not handed out; the rows are copied
  // instead.
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { dm->Param(n)->SetValue(v); };
  item("pCodigoEmpresa", EmpresaAtual);
  item("pCodigoEstab", CodigoEstab);
  item("pDataInicial", DataInicial);
  item("pDataFinal", DataFinal);
  item("pFiltroOrigemLcto", FiltroOrigem);
  item("pListarContasMovimentoZero", "0");
  dm->Executar();
  TnClientDataSet* saldos = dm->ClientDataSet();

  static const char* const kCampos[] = {"CONTACTB",      "CLASSIFCONTA", "TIPOCONTA", "DESCRCONTA", "SALDOANTERIOR",
                                        "DEBITO",        "CREDITO",      "MOVIMENTO", "SALDOATUAL"};
  auto ds = std::make_unique<TnClientDataSet>();
  std::vector<TField*> origem;
  for (const char* c : kCampos) {
    TField* f = saldos->FieldByName(c);
    origem.push_back(f);
    ds->FieldDefs().Add(c, f->DataType(), f->Size());
  }
  ds->CreateDataSet();
  TField* estab = saldos->FindField("CODIGOESTAB");
  for (saldos->First(); !saldos->Eof(); saldos->Next()) {
    if (estab && !estab->IsNull() && estab->AsInteger() != 0) continue;  // company rows only
    std::vector<Variant> linha;
    // Values follow the order of kCampos, as the field definitions do, because AppendRecord gets
    // them without names.
    for (TField* f : origem) linha.push_back(f->Value());
    ds->AppendRecord(linha);
  }
  ds->SetIndexFieldNames("CONTACTB");
  ds->First();
  TnClientDataSet* r = ds.get();
  // The cache owns the sheet, so the returned pointer lasts no longer than this object. It is
  // stored last: if a step above raises, nothing is kept and the next call builds again.
  FCache[chave] = std::move(ds);
  return r;
}

}  // namespace nrw
