// Entry check listing: the accounting entries the filters select (or the
// rows a calling screen hands over in "pClientRefer"), one line each, under
// their company and branch, with the counts and the debit and credit sums of
// each branch (when the company closes by branch, CONTROLAFECHAM 2) and of
// each company. The credit-minus-debit column shows entries with one side.
// Each company starts a page numbered from 1. A cancel ends the listing where
// it is, without the open totals.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/report/form.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/entry_check.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

// The entries with their company, branch, history and closing setting; a
// company without its configuration row closes as a whole (1).
const char* const kSqlBase =
    "select L.CODIGOEMPRESA, L.CODIGOESTAB, L.CHAVELCTOCTB, L.DATALCTOCTB, L.CODIGOORIGLCTOCTB, L.CODIGOUSUARIO, "
    "L.CODIGOLOTECTB, L.CODIGOHISTCTB, L.CONTACTBDEB, L.CONTACTBCRED, L.VALORLCTOCTB, E.NOMEEMPRESA, F.NOMEESTAB, "
    "L.COMPLHIST, H.DESCRHISTCTB, coalesce(CFG.CONTROLAFECHAM, 1) as CONTROLAFECHAM, L.NUMERODCTO "
    "from LCTOCTB L inner join EMPRESA E on L.CODIGOEMPRESA = E.CODIGOEMPRESA "
    "inner join ESTAB F on L.CODIGOEMPRESA = F.CODIGOEMPRESA and L.CODIGOESTAB = F.CODIGOESTAB "
    "left outer join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB "
    "left outer join CFGEMPRESACTB CFG on L.CODIGOEMPRESA = CFG.CODIGOEMPRESA ";

// The caller's table keeps its own order once the listing is done.

}  // namespace

class TnRptEntryCheck : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.29.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void ImprimirPorSQL(const conferencia::TParametros& p);
  void ImprimirPorDataSet(const conferencia::TParametros& p, TnClientDataSet* linhas);
  void Linha(conferencia::TQuebras& quebras, const TField* chave, const TField* data, const TField* deb,
             const TField* cred, const TField* valor, int64_t centavos, const std::string& historico);
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptEntryCheck::DoParamChange(TObject*, TnpqParamItem* Param) {
  if (!Param || !SameText(Param->Name(), "pTipoPeriodo")) return;
  TnpqPowerParam* params = Report->GetParams();
  // The value the form shows for it.
  TnFraControle* editor = params->EdFindFieldControl("pTipoPeriodo");
  const bool porHora = (editor ? editor->GetAsString() : Param->GetValue()) == "2";
  for (const char* nome : {"pHoraInicial", "pHoraFinal"}) {
    params->EdEnabledField(nome, porHora);
    params->EdRequiredField(nome, porHora);
  }
  params->EdRequiredField("pCodigoUsuario", porHora);
}

void TnRptEntryCheck::ImprimirInterno() {
  const conferencia::TParametros p = conferencia::LerParametros(*this);
  TnClientDataSet* linhas = TabelaDoParametro(Report->GetParams(), "pClientRefer");
  FCabecalho = conferencia::CriarCabecalho(*this, p);
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  RepObjCaption("EtqPeriodo", linhas ? std::string() : conferencia::TextoPeriodo(p));
  if (linhas) ImprimirPorDataSet(p, linhas);
  else ImprimirPorSQL(p);
}

// Prints an entry's line and adds it to the export rows, in the columns the
// caller's rows are read from.
void TnRptEntryCheck::Linha(conferencia::TQuebras& quebras, const TField* chave, const TField* data,
                            const TField* deb, const TField* cred, const TField* valor, int64_t centavos,
                            const std::string& historico) {
  RepParam("R1", chave->AsString());
  RepParam("R2", data->IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", data->AsDateTime()));
  RepParam("R3", deb->AsString());
  RepParam("R4", cred->AsString());
  RepParam("R5", FormatFloat("#,##0.00", valor->IsNull() ? 0.0 : valor->AsFloat()));
  RepParam("R6", historico);
  quebras.Linha(8);
  conferencia::ExportarLinha(*this, quebras,
                             {conferencia::CodigoExportado(chave),
                              data->IsNull() ? Variant() : Variant::Date(data->AsDateTime()),
                              conferencia::CodigoExportado(deb), conferencia::CodigoExportado(cred),
                              conferencia::ValorExportado(centavos), Variant(historico)});
}

void TnRptEntryCheck::ImprimirPorSQL(const conferencia::TParametros& p) {
  // Every value typed reaches the statement as a bound marker or as the
  // interval condition the host writes (its values checked and quoted).
  std::string sql = kSqlBase + std::string("where 1 = 1 ");
  std::vector<Variant> valores;
  const std::string colunaPeriodo = p.TipoPeriodo == 2 ? "L.DATAHORALCTOCTB" : "L.DATALCTOCTB";
  if (p.Inicial != 0) {
    sql += " and " + colunaPeriodo + " >= :pPeriodoInicial";
    valores.push_back(Variant::Date(p.Inicial));
  }
  if (p.Final != 0 && p.TipoPeriodo == 2) {
    sql += " and " + colunaPeriodo + " <= :pPeriodoFinal";
    valores.push_back(Variant::Date(p.Final));
  } else if (p.Final != 0) {
    // Days: the last one read whole (before the next), so that a day stored
    // with more after it is read, and refused by name, not passed over.
    sql += " and " + colunaPeriodo + " < :pPeriodoFinal";
    valores.push_back(Variant::Date(DiaSeguinte(p.Final)));
  }
  if (!p.CodigoEmpresa.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOEMPRESA"}, p.CodigoEmpresa, {1}, true, 1);
  if (!p.CodigoEstab.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, p.CodigoEstab, {1}, true, 1);
  if (!p.ContaCtb.empty())
    sql += " and (" + Nutilinclusao::FilterInterval({"L.CONTACTBDEB"}, p.ContaCtb, {1}, false, 1) + " or " +
           Nutilinclusao::FilterInterval({"L.CONTACTBCRED"}, p.ContaCtb, {1}, false, 1) + ")";
  const double valorMin = NumeroEstrito(Report->GetParams(), "pValorMin", 0);
  const double valorMax = NumeroEstrito(Report->GetParams(), "pValorMax", 0);
  if (valorMin != 0) sql += " and " + Nutildb::ValorSql("L.VALORLCTOCTB") + " >= :pValorMin", valores.push_back(Variant(valorMin));
  if (valorMax != 0) sql += " and " + Nutildb::ValorSql("L.VALORLCTOCTB") + " <= :pValorMax", valores.push_back(Variant(valorMax));
  if (p.ChaveInicial != 0) sql += " and L.CHAVELCTOCTB >= :pChaveInicial", valores.push_back(Variant(p.ChaveInicial));
  if (p.ChaveFinal != 0) sql += " and L.CHAVELCTOCTB <= :pChaveFinal", valores.push_back(Variant(p.ChaveFinal));
  if (!p.CodigoHistCtb.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOHISTCTB"}, p.CodigoHistCtb, {1}, true, 1);
  const std::string documento = Trim(RepParam("pNumDocumento"));
  if (!documento.empty()) sql += " and L.NUMERODCTO = :pNumDocumento", valores.push_back(Variant(documento));
  if (!p.CodigoUsuario.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOUSUARIO"}, p.CodigoUsuario, {1}, true, 1);
  if (!p.CodigoOrigLctoCtb.empty())
    sql += Nutilinclusao::FilterInterval({"L.CODIGOORIGLCTOCTB"}, p.CodigoOrigLctoCtb, {2}, true, 1);
  if (!p.CodigoLoteCtb.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOLOTECTB"}, p.CodigoLoteCtb, {1}, true, 1);
  sql += p.Ordem == 1 ? " order by L.CODIGOEMPRESA, L.CODIGOESTAB, L.CHAVELCTOCTB, L.DATALCTOCTB"
                      : " order by L.CODIGOEMPRESA, L.CODIGOESTAB, L.DATALCTOCTB, L.CHAVELCTOCTB";

  // One block of entries in memory at a time.
  Nutildb::TnLeituraEmBlocos leitura(sql, valores.empty() ? Variant() : VarArrayOf(valores));
  TnClientDataSet* ds = leitura.Tabela();
  TField* fChave = ds->FieldByName("CHAVELCTOCTB");
  TField* fData = ds->FieldByName("DATALCTOCTB");
  TField* fDeb = ds->FieldByName("CONTACTBDEB");
  TField* fCred = ds->FieldByName("CONTACTBCRED");
  TField* fValor = ds->FieldByName("VALORLCTOCTB");
  TField* fDescr = ds->FieldByName("DESCRHISTCTB");
  conferencia::PercorrerConsulta(*this, *FCabecalho, p, leitura, 6,
                                 [&](conferencia::TQuebras& quebras, const std::string& complemento) {
                                   const int64_t centavos = conferencia::Centavos(fValor, fChave, "LCTOCTB");
                                   quebras.Somar(!fDeb->IsNull(), !fCred->IsNull(), centavos);
                                   Linha(quebras, fChave, fData, fDeb, fCred, fValor, centavos,
                                         Nutil::MontarHist(Trim(fDescr->AsString()), Trim(complemento)));
                                 });
}

void TnRptEntryCheck::ImprimirPorDataSet(const conferencia::TParametros& p, TnClientDataSet* linhas) {
  TField* fData = linhas->FieldByName("DATALCTOCTB");
  TField* fDeb = linhas->FieldByName("CONTACTBDEB");
  TField* fCred = linhas->FieldByName("CONTACTBCRED");
  TField* fValor = linhas->FieldByName("VALORLCTOCTB");
  TField* fHist = linhas->FieldByName("HISTORICO");
  TField* fChave = linhas->FieldByName("CHAVELCTOCTB");
  // The caller's rows are the selection: no filter and no order of its own.
  conferencia::PercorrerChamador(*this, *FCabecalho, p, linhas, "CODIGOESTAB;DATALCTOCTB;CHAVELCTOCTB", 6,
                                 [&](conferencia::TQuebras& quebras) {
                                   const int64_t centavos =
                                       conferencia::Centavos(fValor, fChave, conferencia::kOrigemChamador);
                                   quebras.Somar(!fDeb->IsNull(), !fCred->IsNull(), centavos);
                                   Linha(quebras, fChave, fData, fDeb, fCred, fValor, centavos, fHist->AsString());
                                 });
}

NRW_MAIN_BLOCK(TnRptEntryCheck)
