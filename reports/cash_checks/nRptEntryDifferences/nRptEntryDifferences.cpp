// Entry differences: for each company of the main query, the days whose
// debits and credits differ, as the difference checker finds them, labelled
// "Implantação Saldo" (before the company's first fiscal year) or
// "Lançamentos", each optionally followed by the same sums by entry origin,
// user or batch. The lines are gathered into a work table first (in the
// order of their sequence number) and printed afterwards, every company on a
// page of its own. The gathering shows progress but is not cancelled.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/valorsaldodebcred.h"
#include "host/report/cabecalho.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/entry_check.h"

using namespace nrw;

namespace {

const char* const kImplantacao = "Implantação Saldo";
const char* const kLancamentos = "Lançamentos";

// The detail statements: the debit and credit sides summed apart, then per
// group with their difference. %0:s the condition of the day (and branch),
// %1:s the clause that keeps only the groups that differ.
std::string Detalhe(int tipo, bool porFilial) {
  std::string grupo, ordem, from = "LCTOCTB", pre, usuario;
  switch (tipo) {
    case 1:
      grupo = porFilial ? "CODIGOESTAB , CODIGOORIGLCTOCTB" : "CODIGOORIGLCTOCTB";
      ordem = porFilial ? "order by 4, 1, 2, 3 " : "order by 3, 1, 2";
      break;
    case 2:
      grupo = porFilial ? "CODIGOESTAB , CODIGOUSUARIO , NOMEUSUARIO" : "CODIGOUSUARIO , NOMEUSUARIO";
      ordem = porFilial ? "order by 5, 1, 2, 3, 4" : "order by 4, 1, 2, 3";
      break;
    default:
      grupo = porFilial ? "CODIGOESTAB , CODIGOLOTECTB" : "CODIGOLOTECTB";
      ordem = porFilial ? "order by 4, 1, 2, 3" : "order by 3, 1, 2";
      break;
  }
  const std::string externo = "CODIGOEMPRESA , " + grupo + " , DATALCTOCTB";
  std::string interno = externo, fonte = "from LCTOCTB where ";
  if (tipo == 2) {
    // The user's name comes with the entries.
    interno = "L.CODIGOEMPRESA , " + std::string(porFilial ? "L.CODIGOESTAB , " : "") +
              "L.DATALCTOCTB , L.CODIGOUSUARIO , U.NOMEUSUARIO";
    fonte = "from LCTOCTB L left join USUARIO U on L.CODIGOUSUARIO = U.CODIGOUSUARIO where ";
  }
  auto lado = [&](const char* conta, bool debito) {
    const std::string l = tipo == 2 ? "L." : "";
    const std::string valor = Nutildb::ValorSql(l + "VALORLCTOCTB");
    return "select " + interno + " , " +
           (debito ? "cast(SUM(" + valor + ") as numeric(15,2)) VALORLCTODEB , cast(0 as Numeric(14,2)) VALORLCTOCRED "
                   : "cast(0 as Numeric(14,2)) VALORLCTODEB , cast(SUM(" + valor + ") as numeric(15,2)) VALORLCTOCRED ") +
           fonte + l + conta + " is not null %0:s group by " + interno;
  };
  return "select " + externo +
         " , cast(SUM(VALORLCTODEB) as numeric(15,2)) VALORLCTODEB , cast(SUM(VALORLCTOCRED) as numeric(15,2)) VALORLCTOCRED , "
         "(cast(SUM(VALORLCTODEB) as numeric(15,2)) - cast(SUM(VALORLCTOCRED) as numeric(15,2))) DIFERENCA from ( " +
         lado("CONTACTBDEB", true) + " union all " + lado("CONTACTBCRED", false) + ") aliasmssql group by " + externo +
         " %1:s " + ordem + " ";
}

// The template with %0:s and %1:s replaced (every occurrence).
std::string Preencher(std::string texto, const std::string& p0, const std::string& p1) {
  for (const auto& [marca, valor] : {std::pair<std::string, std::string>{"%0:s", p0}, {"%1:s", p1}})
    for (std::size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + valor.size()))
      texto.replace(p, marca.size(), valor);
  return texto;
}

}  // namespace

class TnRptEntryDifferences : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.18.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

  void CriarCDSDif();
  void ConfigurarCamposCDSDif(bool porFilial);
  void CDSDifAfterInsert(TnClientDataSet* ds);
  void CDSDifBeforePost(TnClientDataSet* ds);

private:
  void Imprimir();
  int FSEQ = 0;
  int FEmpresa = 0;  // the company being gathered
  std::unique_ptr<TnClientDataSet> FCDSDif;
};

void TnRptEntryDifferences::CriarCDSDif() {
  FCDSDif = std::make_unique<TnClientDataSet>();
  TFieldDefs& d = FCDSDif->FieldDefs();
  d.Add("CODIGOEMPRESA", ftSmallint);
  d.Add("SEQ", ftInteger);  // a run may hold more lines than a 16-bit number counts
  d.Add("CODIGOESTAB", ftSmallint);
  d.Add("DATASALDO", ftDate);
  d.Add("ORIGEM", ftString, 30);
  d.Add("VALORDEB", ftFloat);
  d.Add("VALORCRED", ftFloat);
  d.Add("DIFERENCA", ftFloat);
  FCDSDif->CreateDataSet();
  FCDSDif->SetLogChanges(false);
}

// The grid settings of the table (titles); the printed listing does not use them.
void TnRptEntryDifferences::ConfigurarCamposCDSDif(bool) {}

// Every row takes the next sequence number and the company being gathered:
// the detail rows the checker appends belong to the day line above them and
// print on its page.
void TnRptEntryDifferences::CDSDifAfterInsert(TnClientDataSet* ds) {
  ds->FieldByName("SEQ")->SetAsInteger(++FSEQ);
  ds->FieldByName("CODIGOEMPRESA")->SetAsInteger(FEmpresa);
}

void TnRptEntryDifferences::CDSDifBeforePost(TnClientDataSet* ds) {
  TField* origem = ds->FieldByName("ORIGEM");
  const std::string texto = origem->AsString();
  if (texto != kImplantacao && texto != kLancamentos) ds->FieldByName("DATASALDO")->Clear();
  if (SameText(texto, "Lote: 0")) origem->SetAsString("Sem Lote");
}

void TnRptEntryDifferences::ImprimirInterno() {
  DataSet->First();
  FSEQ = 0;
  TnpqPowerParam* params = Report->GetParams();
  const bool listarZero = FlagEstrita(params, "pListarDifZero", 0);
  const int tipoDetalhe = InteiroOuPadrao(params, "pTipoDetalhe", 0);
  const TDateTime dataInicial = DataOpcional(params, "pDataInicial");
  const TDateTime dataFinal = DataOpcional(params, "pDataFinal");
  // The check reads a date up to 30/12/1899 as no limit on its side: such a
  // date is refused rather than widened to the whole ledger.
  for (const char* nome : {"pDataInicial", "pDataFinal"})
    if (!Trim(params->GetValues(nome)).empty() && DataOpcional(params, nome) <= 0)
      RecusarParametro(params, nome, params->GetValues(nome), "Informe uma data a partir de 01/01/1900.");
  if (DataSet->IsEmpty()) return;
  conferencia::TParametros periodo;
  periodo.Inicial = dataInicial;
  periodo.Final = dataFinal;
  RepObjCaption("EtqPeriodo", conferencia::TextoPeriodo(periodo));

  CriarCDSDif();
  struct TDesligar {
    TnClientDataSet* T;
    ~TDesligar() {
      T->AfterInsert = nullptr;
      T->BeforePost = nullptr;
    }
  } desligar{FCDSDif.get()};
  FCDSDif->AfterInsert = [this](TnClientDataSet* ds) { CDSDifAfterInsert(ds); };
  FCDSDif->BeforePost = [this](TnClientDataSet* ds) { CDSDifBeforePost(ds); };
  TField* fEmpresaDif = FCDSDif->FieldByName("CODIGOEMPRESA");
  TField* fEstabDif = FCDSDif->FieldByName("CODIGOESTAB");
  TField* fData = FCDSDif->FieldByName("DATASALDO");
  TField* fOrigem = FCDSDif->FieldByName("ORIGEM");
  TField* fDeb = FCDSDif->FieldByName("VALORDEB");
  TField* fCred = FCDSDif->FieldByName("VALORCRED");
  TField* fDif = FCDSDif->FieldByName("DIFERENCA");

  DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                          "", "", false));
  Report->MsgConfigurar({"Mensagem"});
  Report->MsgLimparListaMensagem();
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnDMValorSaldoDebCred"));
  auto* verificador = dynamic_cast<TnDMValorSaldoDebCred*>(dm.get());
  if (!verificador) throw Exception("O verificador de diferenças de lançamentos não está disponível.");
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(dataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  verificador->SetUsaAtualizacaoExternalVars(false);
  verificador->SetTipoDefirenca(0);
  if (dataInicial != 0) verificador->SetDataInicial(dataInicial);
  if (dataFinal != 0) verificador->SetDataFinal(dataFinal);

  TField* fEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fInicioExerc = DataSet->FieldByName("DATAINICIALEXERC");
  bool porFilial = false;
  for (; !DataSet->Eof(); DataSet->Next()) {
    const int empresa = fEmpresa->AsInteger();
    FEmpresa = empresa;
    verificador->SetCodigoEmpresa(IntToStr(empresa));
    verificador->AbrirDiferencaGlobal();
    TnClientDataSet* dif = verificador->DiferencaDataSet();
    if (dif->IsEmpty()) continue;
    porFilial = verificador->PorFilial();
    TField* dEstab = dif->FindField("CODIGOESTAB");
    TField* dData = dif->FieldByName("DATASALDO");
    TField* dDeb = dif->FieldByName("VALORDEB");
    TField* dCred = dif->FieldByName("VALORCRED");
    TField* dDif = dif->FieldByName("DIFERENCA");
    const int total = dif->RecordCount();
    int n = 0;
    for (dif->First(); !dif->Eof(); dif->Next()) {
      const TDateTime dia = dData->AsDateTime();
      FCDSDif->Append();
      fEmpresaDif->SetAsInteger(empresa);
      if (porFilial && dEstab) fEstabDif->SetValue(dEstab->Value());
      fData->SetAsDateTime(dia);
      fOrigem->SetAsString(!fInicioExerc->IsNull() && dia < fInicioExerc->AsDateTime() ? kImplantacao : kLancamentos);
      fCred->SetAsFloat(dCred->AsFloat());
      fDeb->SetAsFloat(dDeb->AsFloat());
      fDif->SetAsFloat(dDif->AsFloat());
      FCDSDif->Post();
      if (tipoDetalhe >= 1 && tipoDetalhe <= 3) {
        // The day (and branch) as host-written literals, each piece with its blanks.
        std::string condicao = " and CODIGOEMPRESA = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(empresa)), ftSmallint) +
                               " and DATALCTOCTB = " + Nutil::ValorParaSQL(Variant::Date(dia), ftDate);
        if (porFilial && dEstab) condicao += " and CODIGOESTAB = " + Nutil::ValorParaSQL(dEstab->Value(), ftSmallint);
        const std::string fecho = listarZero ? "" : "having (SUM(VALORLCTODEB) - SUM(VALORLCTOCRED)) <> 0";
        const std::string sql = Preencher(Detalhe(tipoDetalhe, porFilial), condicao, fecho);
        if (tipoDetalhe == 1) verificador->BuscarDiferencasOrigem(FCDSDif.get(), "ORIGEM", sql, listarZero);
        else if (tipoDetalhe == 2) verificador->BuscarDiferencasUsuario(FCDSDif.get(), "ORIGEM", sql, listarZero);
        else verificador->BuscarDiferencasLote(FCDSDif.get(), "ORIGEM", sql, listarZero);
      }
      Report->CSLShowProgress(++n, total);  // the gathering is not cancelled
    }
    Report->CSLShowProgress(0, total);
  }
  ConfigurarCamposCDSDif(porFilial);
  Imprimir();
}

void TnRptEntryDifferences::Imprimir() {
  FCDSDif->SetIndexFieldNames("SEQ");
  FCDSDif->First();
  if (FCDSDif->Eof()) return;
  TField* fEmpresa = FCDSDif->FieldByName("CODIGOEMPRESA");
  TField* fData = FCDSDif->FieldByName("DATASALDO");
  TField* fOrigem = FCDSDif->FieldByName("ORIGEM");
  TField* fDeb = FCDSDif->FieldByName("VALORDEB");
  TField* fCred = FCDSDif->FieldByName("VALORCRED");
  TField* fDif = FCDSDif->FieldByName("DIFERENCA");
  CabecalhoImpressao()->Executar(fEmpresa->AsInteger());
  while (!FCDSDif->Eof()) {
    RepParam("R1", fData->IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", fData->AsDateTime()));
    RepParam("R2", fOrigem->AsString());
    RepParam("R3", FormatFloat("#,##0.00", fDeb->AsFloat()));
    RepParam("R4", FormatFloat("#,##0.00", fCred->AsFloat()));
    RepParam("R5", FormatFloat("#,##0.00", fDif->AsFloat()));
    RepPrintSection(8);
    for (const char* r : {"R1", "R2", "R3", "R4", "R5", "R6"}) RepParam(r, "");
    const int empresa = fEmpresa->AsInteger();
    FCDSDif->Next();
    if (!FCDSDif->Eof() && fEmpresa->AsInteger() != empresa) {
      // Every company on a page of its own.
      Report->SetCSLIsPageEnd(true);
      CabecalhoImpressao()->Executar(fEmpresa->AsInteger());
    }
  }
}

NRW_MAIN_BLOCK(TnRptEntryDifferences)
