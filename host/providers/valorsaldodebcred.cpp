/*
 * Fills a dataset with the differences between debits and credits that BuscarDiferencasLcto finds
 * for the current company and dates, and copies grouped detail statements into tables supplied by
 * the caller. The company, dates and kind are state kept between calls, set either directly or by
 * Executar from the parameters. The kind also decides the columns, so it has to be set before
 * AbrirDiferencaGlobal fills the rows.
 */
#include "host/providers/valorsaldodebcred.h"

#include <cmath>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/parametrosdp.h"

namespace nrw {

NRW_REGISTER_DM(TnDMValorSaldoDebCred)

TnDMValorSaldoDebCred::TnDMValorSaldoDebCred() {
  FParams.AddParam("pCodigoEmpresa", "");
  FParams.AddParam("pDataInicial", "");
  FParams.AddParam("pDataFinal", "");
  FParams.AddParam("pTipoDiferenca", "0");
  DefinirCampos();
}

TnDMValorSaldoDebCred::~TnDMValorSaldoDebCred() = default;

// CODIGOESTAB comes first and only per branch; AbrirDiferencaGlobal adds its values in this same
// order and under the same condition.
void TnDMValorSaldoDebCred::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  if (PorFilial()) r->FieldDefs().Add("CODIGOESTAB", ftInteger);
  r->FieldDefs().Add("DATASALDO", ftDate);
  r->FieldDefs().Add("VALORDEB", ftFloat);
  r->FieldDefs().Add("VALORCRED", ftFloat);
  r->FieldDefs().Add("DIFERENCA", ftFloat);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

// Any value other than 1 counts as 0, so 2 selects the whole company. The columns are rebuilt only
// when the kind really changes.
void TnDMValorSaldoDebCred::SetTipoDefirenca(int tipo) {
  const int novo = tipo == 1 ? 1 : 0;
  if (novo == FTipoDiferenca) return;
  FTipoDiferenca = novo;
  DefinirCampos();
}

// Blank text raises as well, and the previous company is then kept. The sign is not checked.
void TnDMValorSaldoDebCred::SetCodigoEmpresa(const std::string& codigo) {
  int v = 0;
  if (!TryStrToInt(Trim(codigo), v))
    throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant("pCodigoEmpresa"), Variant(TextoParaMensagem(codigo))}));
  FCodigoEmpresa = v;
}

void TnDMValorSaldoDebCred::AbrirDiferencaGlobal() {
  TnClientDataSet* r = Result();
  // Emptied first, so that calls for several companies in a row each leave only their own
  // differences.
  r->EmptyDataSet();
  std::vector<Zhsfuncoes_u::TnDiferencaLcto> dif =
      Zhsfuncoes_u::BuscarDiferencasLcto(FCodigoEmpresa, DataInicial, DataFinal, PorFilial());
  r->BeginBulkLoad();
  for (const auto& d : dif) {
    std::vector<Variant> linha;
    if (PorFilial()) linha.push_back(Variant(d.CodigoEstab));
    linha.push_back(Variant::Date(d.DataSaldo));
    linha.push_back(Variant(d.ValorDeb));
    linha.push_back(Variant(d.ValorCred));
    linha.push_back(Variant(d.Diferenca));
    r->BulkAppend(std::move(linha));
  }
  r->EndBulkLoad();
}

void TnDMValorSaldoDebCred::Executar() {
  namespace P = Nparametrosdp_u;
  Interrompido = false;
  // The company is converted first: if it is malformed, the dates and the kind keep their earlier
  // values.
  SetCodigoEmpresa(P::Texto(FParams, "pCodigoEmpresa"));
  P::TnData ini = P::Data(FParams, "pDataInicial", true), fim = P::Data(FParams, "pDataFinal", false);
  // An open side is stored as 0, which also replaces a date left by an earlier run.
  DataInicial = ini.Informada ? ini.Valor : 0;
  DataFinal = fim.Informada ? fim.Valor : 0;
  SetTipoDefirenca(P::Inteiro(FParams, "pTipoDiferenca", 0));
  AbrirDiferencaGlobal();
}

// Shared by the three detail methods: `tipo` selects the group column the statement must return
// and the wording of the label. Rows are added to what `tabela` already holds, since it is not
// emptied here.
void TnDMValorSaldoDebCred::BuscarDetalhe(TDetalhe tipo, TnClientDataSet* tabela, const std::string& campoRotulo,
                                          const std::string& sql, bool listarZero) {
  // Without a table the statement is not even sent.
  if (!tabela) return;
  auto ds = Nutildb::Query(sql);
  TField* fDeb = ds->FieldByName("VALORLCTODEB");
  TField* fCred = ds->FieldByName("VALORLCTOCRED");
  // DIFERENCA is optional in the statement; without it the difference is computed as debit minus
  // credit for each row.
  TField* fDif = ds->FindField("DIFERENCA");
  TField* fGrupo = nullptr;
  TField* fNome = nullptr;
  switch (tipo) {
    case TDetalhe::Origem: fGrupo = ds->FieldByName("CODIGOORIGLCTOCTB"); break;
    case TDetalhe::Usuario:
      fGrupo = ds->FieldByName("CODIGOUSUARIO");
      fNome = ds->FindField("NOMEUSUARIO");
      break;
    case TDetalhe::Lote: fGrupo = ds->FieldByName("CODIGOLOTECTB"); break;
  }
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const double deb = fDeb->AsFloat(), cred = fCred->AsFloat();
    const double dif = fDif ? fDif->AsFloat() : deb - cred;
    // Compared in whole cents, so floating-point residue does not count: 0.004 rounds to 0 and is
    // passed over, 0.01 gives 1 and is listed.
    if (!listarZero && std::llround(dif * 100.0) == 0) continue;
    std::string rotulo;
    switch (tipo) {
      case TDetalhe::Origem: rotulo = "Origem: " + fGrupo->AsString(); break;
      case TDetalhe::Usuario:
        // A null user is shown as 0, and the name part is left out when the column is absent or
        // null, giving for example "Usuário: 12".
        rotulo = "Usuário: " + (fGrupo->IsNull() ? std::string("0") : fGrupo->AsString()) +
                 (fNome && !fNome->IsNull() ? " - " + fNome->AsString() : std::string());
        break;
      case TDetalhe::Lote: rotulo = "Lote: " + (fGrupo->IsNull() ? std::string("0") : fGrupo->AsString()); break;
    }
    tabela->Append();
    tabela->FieldByName(campoRotulo)->SetAsString(rotulo);
    tabela->FieldByName("VALORDEB")->SetAsFloat(deb);
    tabela->FieldByName("VALORCRED")->SetAsFloat(cred);
    tabela->FieldByName("DIFERENCA")->SetAsFloat(dif);
    tabela->Post();
  }
}

// The statement must return CODIGOORIGLCTOCTB as its group column.
void TnDMValorSaldoDebCred::BuscarDiferencasOrigem(TnClientDataSet* tabela, const std::string& campoRotulo,
                                                   const std::string& sql, bool listarZero) {
  BuscarDetalhe(TDetalhe::Origem, tabela, campoRotulo, sql, listarZero);
}
// The statement must return CODIGOUSUARIO; NOMEUSUARIO is optional.
void TnDMValorSaldoDebCred::BuscarDiferencasUsuario(TnClientDataSet* tabela, const std::string& campoRotulo,
                                                    const std::string& sql, bool listarZero) {
  BuscarDetalhe(TDetalhe::Usuario, tabela, campoRotulo, sql, listarZero);
}
// The statement must return CODIGOLOTECTB as its group column.
void TnDMValorSaldoDebCred::BuscarDiferencasLote(TnClientDataSet* tabela, const std::string& campoRotulo,
                                                 const std::string& sql, bool listarZero) {
  BuscarDetalhe(TDetalhe::Lote, tabela, campoRotulo, sql, listarZero);
}

}  // namespace nrw
