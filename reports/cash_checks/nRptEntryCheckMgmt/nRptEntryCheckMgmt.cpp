// Management entry check listing: the management entries (the split of an
// accounting entry over cost centres) the filters select, or the rows a
// calling screen hands over in "pClientRefer", one line each with its cost
// centre, under their company and branch, with the counts and sums by
// nature of each branch (CONTROLAFECHAM 2) and company. Each company starts
// a page numbered from 1. A cancel ends the listing where it is, without the
// open totals.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/entry_check.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

const char* const kSqlBase =
    "select LG.CODIGOEMPRESA, LC.CODIGOESTAB, LG.DATALCTOCTB, LG.CODIGOCENTROCUSTO, LC.CODIGOUSUARIO, LC.CODIGOHISTCTB, "
    "LC.CODIGOLOTECTB, LC.CODIGOORIGLCTOCTB, LG.CONTACTB, LG.CHAVELCTOCTB, LG.NATURLCTOCTB, LG.VALORLCTOGER, "
    "coalesce(CFG.CONTROLAFECHAM, 1) as CONTROLAFECHAM, E.NOMEEMPRESA, F.NOMEESTAB, H.DESCRHISTCTB, LC.COMPLHIST "
    "from LCTOGER LG inner join LCTOCTB LC on LG.CODIGOEMPRESA = LC.CODIGOEMPRESA and LG.CHAVELCTOCTB = LC.CHAVELCTOCTB "
    "inner join ESTAB F on LC.CODIGOESTAB = F.CODIGOESTAB and LC.CODIGOEMPRESA = F.CODIGOEMPRESA "
    "left outer join CFGEMPRESACTB CFG on CFG.CODIGOEMPRESA = LG.CODIGOEMPRESA "
    "inner join EMPRESA E on E.CODIGOEMPRESA = LG.CODIGOEMPRESA "
    "left outer join HISTORICOCTB H on LC.CODIGOHISTCTB = H.CODIGOHISTCTB ";

// The order within a branch; an order not in the list lists by key, so that
// a branch's rows stay together for its totals.
std::string Ordem(int ordem) {
  const std::string base = " order by LG.CODIGOEMPRESA, LC.CODIGOESTAB, ";
  switch (ordem) {
    case 2: return base + "LG.DATALCTOCTB, LG.CHAVELCTOCTB, LG.CODIGOCENTROCUSTO";
    case 3: return base + "LG.CODIGOCENTROCUSTO, LG.DATALCTOCTB, LG.CHAVELCTOCTB";
    case 4: return base + "LG.CONTACTB, LG.DATALCTOCTB, LG.CHAVELCTOCTB, LG.CODIGOCENTROCUSTO";
    case 1: return base + "LG.CHAVELCTOCTB, LG.DATALCTOCTB, LG.CODIGOCENTROCUSTO";
    default: return base + "LG.CHAVELCTOCTB";
  }
}


}  // namespace

class TnRptEntryCheckMgmt : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.28.0]"; }
  void ImprimirInterno() override;

private:
  void ImprimirPorSQL(const conferencia::TParametros& p);
  void ImprimirPorDataSet(const conferencia::TParametros& p, TnClientDataSet* linhas);
  void Linha(conferencia::TQuebras& quebras, const TField* chave, const TField* data, const TField* centro,
             const TField* deb, const TField* cred, const TField* valor, int64_t centavos,
             const std::string& historico);
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptEntryCheckMgmt::ImprimirInterno() {
  const conferencia::TParametros p = conferencia::LerParametros(*this);
  TnClientDataSet* linhas = TabelaDoParametro(Report->GetParams(), "pClientRefer");
  FCabecalho = conferencia::CriarCabecalho(*this, p);
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  RepObjCaption("EtqPeriodo", linhas ? std::string() : conferencia::TextoPeriodo(p));
  if (linhas) ImprimirPorDataSet(p, linhas);
  else ImprimirPorSQL(p);
}

// Prints an entry's line (the account on its side: `deb` or `cred`, the
// other null) and adds it to the export rows, in the columns the caller's
// rows are read from.
void TnRptEntryCheckMgmt::Linha(conferencia::TQuebras& quebras, const TField* chave, const TField* data,
                                const TField* centro, const TField* deb, const TField* cred, const TField* valor,
                                int64_t centavos, const std::string& historico) {
  RepParam("R1", chave->AsString());
  RepParam("R2", data->IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", data->AsDateTime()));
  RepParam("R3", centro->AsString());
  RepParam("R4", deb ? deb->AsString() : std::string());
  RepParam("R5", cred ? cred->AsString() : std::string());
  RepParam("R6", FormatFloat("#,##0.00", valor->IsNull() ? 0.0 : valor->AsFloat()));
  RepParam("R7", historico);
  quebras.Linha(8);
  conferencia::ExportarLinha(*this, quebras,
                             {conferencia::CodigoExportado(chave),
                              data->IsNull() ? Variant() : Variant::Date(data->AsDateTime()),
                              conferencia::CodigoExportado(centro), conferencia::CodigoExportado(deb),
                              conferencia::CodigoExportado(cred), conferencia::ValorExportado(centavos),
                              Variant(historico)});
}

void TnRptEntryCheckMgmt::ImprimirPorSQL(const conferencia::TParametros& p) {
  // Only bound markers and the host's interval conditions reach the
  // statement: a "%" or a quote typed by the user stays data.
  std::string sql = kSqlBase + std::string("where 1 = 1 ");
  std::vector<Variant> valores;
  const std::string colunaPeriodo = p.TipoPeriodo == 2 ? "LC.DATAHORALCTOCTB" : "LG.DATALCTOCTB";
  if (p.Inicial != 0) sql += " and " + colunaPeriodo + " >= :pPeriodoInicial", valores.push_back(Variant::Date(p.Inicial));
  if (p.Final != 0) sql += " and " + colunaPeriodo + " <= :pPeriodoFinal", valores.push_back(Variant::Date(p.Final));
  const std::string centros = Trim(RepParam("pCodigoCentroCusto"));
  if (!p.CodigoEmpresa.empty()) sql += Nutilinclusao::FilterInterval({"LG.CODIGOEMPRESA"}, p.CodigoEmpresa, {1}, true, 1);
  if (!p.CodigoEstab.empty()) sql += Nutilinclusao::FilterInterval({"LC.CODIGOESTAB"}, p.CodigoEstab, {1}, true, 1);
  if (!centros.empty()) sql += Nutilinclusao::FilterInterval({"LG.CODIGOCENTROCUSTO"}, centros, {1}, true, 1);
  if (!p.ContaCtb.empty()) sql += Nutilinclusao::FilterInterval({"LG.CONTACTB"}, p.ContaCtb, {1}, true, 1);
  if (p.ChaveInicial != 0) sql += " and LG.CHAVELCTOCTB >= :pChaveInicial", valores.push_back(Variant(p.ChaveInicial));
  if (p.ChaveFinal != 0) sql += " and LG.CHAVELCTOCTB <= :pChaveFinal", valores.push_back(Variant(p.ChaveFinal));
  if (!p.CodigoHistCtb.empty()) sql += Nutilinclusao::FilterInterval({"LC.CODIGOHISTCTB"}, p.CodigoHistCtb, {1}, true, 1);
  if (!p.CodigoUsuario.empty()) sql += Nutilinclusao::FilterInterval({"LC.CODIGOUSUARIO"}, p.CodigoUsuario, {1}, true, 1);
  if (!p.CodigoOrigLctoCtb.empty())
    sql += Nutilinclusao::FilterInterval({"LC.CODIGOORIGLCTOCTB"}, p.CodigoOrigLctoCtb, {2}, true, 1);
  if (!p.CodigoLoteCtb.empty()) sql += Nutilinclusao::FilterInterval({"LC.CODIGOLOTECTB"}, p.CodigoLoteCtb, {1}, true, 1);
  sql += Ordem(p.Ordem);

  Nutildb::TnLeituraEmBlocos leitura(sql, valores.empty() ? Variant() : VarArrayOf(valores));
  TnClientDataSet* ds = leitura.Tabela();
  TField* fChave = ds->FieldByName("CHAVELCTOCTB");
  TField* fData = ds->FieldByName("DATALCTOCTB");
  TField* fCentro = ds->FieldByName("CODIGOCENTROCUSTO");
  TField* fNatur = ds->FieldByName("NATURLCTOCTB");
  TField* fValor = ds->FieldByName("VALORLCTOGER");
  TField* fConta = ds->FieldByName("CONTACTB");
  TField* fDescr = ds->FieldByName("DESCRHISTCTB");
  conferencia::PercorrerConsulta(*this, *FCabecalho, p, leitura, 5,
                                 [&](conferencia::TQuebras& quebras, const std::string& complemento) {
                                   // Counted by nature; another nature counts only as a line, its
                                   // account shown as a credit.
                                   const int natur = fNatur->IsNull() ? 0 : fNatur->AsInteger();
                                   const int64_t centavos = conferencia::Centavos(fValor, fChave, "LCTOGER");
                                   quebras.Somar(natur == 1, natur == -1, centavos);
                                   Linha(quebras, fChave, fData, fCentro, natur == 1 ? fConta : nullptr,
                                         natur == 1 ? nullptr : fConta, fValor, centavos,
                                         Nutil::MontarHist(Trim(fDescr->AsString()), Trim(complemento)));
                                 });
}

void TnRptEntryCheckMgmt::ImprimirPorDataSet(const conferencia::TParametros& p, TnClientDataSet* linhas) {
  TField* fData = linhas->FieldByName("DATALCTOCTB");
  TField* fCentro = linhas->FieldByName("CODIGOCENTROCUSTO");
  TField* fDeb = linhas->FieldByName("CONTACTBDEB");
  TField* fCred = linhas->FieldByName("CONTACTBCRED");
  TField* fValor = linhas->FieldByName("VALORLCTOGER");
  TField* fHist = linhas->FieldByName("HISTORICO");
  TField* fChave = linhas->FieldByName("CHAVELCTOCTB");
  // Counted by the presence of the debit and credit accounts.
  conferencia::PercorrerChamador(*this, *FCabecalho, p, linhas, "CODIGOESTAB;DATALCTOCTB;CHAVELCTOCTB;CODIGOCENTROCUSTO", 5,
                                 [&](conferencia::TQuebras& quebras) {
                                   const int64_t centavos =
                                       conferencia::Centavos(fValor, fChave, conferencia::kOrigemChamador);
                                   quebras.Somar(!fDeb->IsNull(), !fCred->IsNull(), centavos);
                                   Linha(quebras, fChave, fData, fCentro, fDeb, fCred, fValor, centavos,
                                         fHist->AsString());
                                 });
}

NRW_MAIN_BLOCK(TnRptEntryCheckMgmt)
