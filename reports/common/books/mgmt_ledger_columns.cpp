/*
 * Holds the run steps shared by the books by cost centre, with rows from the caller's table or
 * from a provider. AbrirChamador comes before AbrirEmpresas, which checks the caller's rows
 * against the company list. LinhasDaEmpresa then picks the source for each company and leaves its
 * table in cdsRazGer, on which sorting and stepping work; without the caller's rows it needs
 * CriarProvedor to have run. Liberar gives the caller's order and filter back and clears the run's
 * state.
 */
#include "reports/common/books/mgmt_ledger_columns.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/consultarazaoger.h"
#include "host/ledger/zhconsts.h"
#include "reports/common/books/routines.h"

namespace nrw::livros {

// The pointers refer to fields of `ds`, so they must be bound again when the rows come from
// another table.
void TColunasRazaoGer::Vincular(TnClientDataSet* ds) {
  Data = ds->FieldByName("Data");
  Sequencia = ds->FieldByName("Sequencia");
  Historico = ds->FieldByName("Historico");
  ValorLctoCtb = ds->FieldByName("ValorLctoCtb");
  ValorLctoGer = ds->FieldByName("ValorLctoGer");
  Filial = ds->FieldByName("Filial");
  ContaCtb = ds->FieldByName("ContaCtb");
  ClassifConta = ds->FieldByName("ClassifConta");
  DescrConta = ds->FieldByName("DescrConta");
  CodigoCentroCusto = ds->FieldByName("CodigoCentroCusto");
  ClassifCentroCusto = ds->FieldByName("ClassifCentroCusto");
  DescrCentroCusto = ds->FieldByName("DescrCentroCusto");
  CodigoEstab = ds->FieldByName("CodigoEstab");
  NaturezaLctoGer = ds->FieldByName("NaturezaLctoGer");
  Ordem = ds->FieldByName("Ordem");
  Saldo = ds->FindField("Saldo");
}

void TnLivroRazaoGer::DoParamChange(TObject*, TnpqParamItem*) {
  // The qualified name reaches the namespace's free function; unqualified, the call would find
  // this method instead.
  livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva);
}

std::string TnLivroRazaoGer::CondicaoEmpresas(const std::string& empresas) {
  try {
    return empresas.empty() ? "" : " where " + Nutilinclusao::FilterInterval({"CodigoEmpresa"}, empresas, {1}, false);
  } catch (const EConvertError& e) {
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant("pCodigoEmpresa"), Variant(e.GetMessage())}));
  }
}

void TnLivroRazaoGer::AjustarTitulo(int tipoMescla, bool grafico, const TTitulosRazaoGer& titulos) {
  // A value other than 2 is treated as centres first.
  if (tipoMescla == 2) {
    Par("pContaCentro", "Centro");
    Par("pTituloRelat", grafico ? titulos.ContasGrafico : titulos.Contas);
  } else {
    Par("pContaCentro", "Conta");
    Par("pTituloRelat", grafico ? titulos.CentrosGrafico : titulos.Centros);
  }
}

void TnLivroRazaoGer::AbrirChamador() {
  // Blank or non-numeric text gives 0, which leaves FChamador inactive and the provider as the
  // source.
  const int32_t referencia = static_cast<int32_t>(StrToIntDef(Trim(Par("pClientRefer")), 0));
  if (referencia != 0) FChamador.Abrir(Report->GetParams());
}

void TnLivroRazaoGer::AbrirEmpresas(const std::string& condEmpresas) {
  // Stored before the check below, which may raise, so that Liberar can still free the list.
  curEmpresas = Nutildb::ExecutarSQL("select CODIGOEMPRESA ,NOMEEMPRESA from EMPRESA " + condEmpresas +
                                     " order by CODIGOEMPRESA");
  FChamador.VerificarEmpresas(curEmpresas, "CODIGOEMPRESA");
}

void TnLivroRazaoGer::CriarProvedor(const std::string& estab, int ordem) {
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPConsultaRazaoGer"));
  auto par = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  // The company is not set here: LinhasDaEmpresa gives it before each run of the provider.
  for (const char* n : {"pDataInicial", "pDataFinal", "pTipoMesclarPlano"}) par(n, Par(n));
  par("pCodigoCentroCusto", Trim(Par("pCodigoCentroCusto")));
  par("pContaCtb", Trim(Par("pContaCtb")));
  par("pCodigoEstab", estab);
  par("pReferReport", Report->HandleText());
  par("pOrdem", IntToStr(ordem));
  par("pListarContaSint", "1");
  par("pListarCentroSint", "1");
}

TnClientDataSet* TnLivroRazaoGer::LinhasDaEmpresa(int empresa) {
  if (FChamador.Ativo()) {
    cdsRazGer = FChamador.LinhasDaEmpresa(empresa);
    // Saved once per run, because by the second company the table may already be in the book's
    // order.
    if (!FIndiceGuardado) FIndiceChamador = cdsRazGer->GetIndexFieldNames();
    FIndiceGuardado = true;
    return cdsRazGer;
  }
  FProvedor->Param("pCodigoempresa")->SetValue(IntToStr(empresa));
  FProvedor->Executar();
  if (FProvedor->Interrompido) return nullptr;
  return cdsRazGer = FProvedor->ClientDataSet();
}

void TnLivroRazaoGer::LerPartesEmBlocos(bool filialPrimeiro) {
  // Needs CriarProvedor to have run; without a provider FEmBlocos stays false and the rows are
  // stepped with Next.
  if (!FProvedor) return;
  FProvedor->Param("pSomentePartes")->SetValue("1");
  FProvedor->Param("pFilialPrimeiro")->SetValue(filialPrimeiro ? "1" : "0");
  FEmBlocos = true;
}

void TnLivroRazaoGer::OrdenarLinhas(const std::string& campos) {
  // With blocks, sorting would order only the rows of the current block.
  if (!FEmBlocos || FChamador.Ativo()) cdsRazGer->SetIndexFieldNames(campos);
}

void TnLivroRazaoGer::ProximaLinha() {
  // The cast relies on CriarProvedor having created the provider under this class name.
  if (FEmBlocos && !FChamador.Ativo()) static_cast<TnCtbDPConsultaRazaoGer*>(FProvedor.get())->ProximaParte();
  else cdsRazGer->Next();
}

void TnLivroRazaoGer::Liberar() {
  if (FChamador.Ativo() && cdsRazGer && FIndiceGuardado) cdsRazGer->SetIndexFieldNames(FIndiceChamador);
  // This makes Ativo() false, so the row order has to be given back first.
  FChamador.Restaurar();
  FIndiceChamador.clear();
  FIndiceGuardado = false;
  FProvedor.reset();
  FEmBlocos = false;
  cdsRazGer = nullptr;
  Nutildb::DestruirSQL(curEmpresas);
  if (Report) {
    Report->OnBeforeSection = nullptr;
    Report->OnAfterSection = nullptr;
  }
}

}  // namespace nrw::livros
