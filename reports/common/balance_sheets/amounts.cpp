#include "reports/common/balance_sheets/amounts.h"

#include <cmath>
#include <vector>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw::balanco {

std::string FormatarValor(double valor, TnpqParamItem* parenteses) {
  double centavos = Nutil::RoundValor(valor, 2);
  if (centavos < 0) {
    if (parenteses) parenteses->SetValue(")");
    return "(" + FormatFloat(kMascaraValor, std::fabs(centavos));
  }
  if (parenteses) parenteses->SetValue("");
  // A negative amount that rounds to zero prints as a plain zero.
  return FormatFloat(kMascaraValor, centavos == 0 ? 0.0 : centavos);
}

// ---- explanatory-note references ----

TnNotasExplicativas::~TnNotasExplicativas() { Nutildb::DestruirSQL(FTabela); }

void TnNotasExplicativas::CarregarIndicesNotas(int empresa, const std::string& intervalo) {
  if (Trim(intervalo).empty()) return;
  Variant valores(VariantArray{Variant(static_cast<long long>(empresa))});
  if (FTabela) {
    Nutildb::RefreshSQL(FTabela, valores);
  } else {
    // The interval is checked and quoted by FilterInterval before any query runs.
    std::string faixa =
        Nutilinclusao::FilterInterval({"SEQUENCIA"}, intervalo, {1}, true, 1);
    FTabela = Nutildb::ExecutarSQL(
        "select CONTACTB, SEQINDICE from RELACNOTAEXPLINDICEPLESPEC where CODIGOEMPRESA = "
        ":pCODIGOEMPRESA " + faixa + " order by CONTACTB, SEQINDICE",
        valores, true, false, -1, "", nullptr, true);
  }
  FTabela->SetIndexFieldNames("CONTACTB;SEQINDICE");
  FCampoConta = FTabela->FieldByName("CONTACTB");
  FCampoIndice = FTabela->FieldByName("SEQINDICE");
  FTabela->First();
}

std::string TnNotasExplicativas::DescricaoComNotas(const std::string& descricao,
                                                   double contaCtb) const {
  std::string resultado = descricao;
  if (!FTabela || !FCampoConta || !FCampoIndice) return resultado;
  Variant conta(static_cast<long long>(std::llround(contaCtb)));
  struct Faixa {
    TnClientDataSet* T;
    ~Faixa() { T->CancelRange(); }
  } faixa{FTabela};
  FTabela->SetRange({conta}, {conta});
  bool primeira = true;
  for (FTabela->First(); !FTabela->Eof(); FTabela->Next()) {
    resultado += primeira ? " (" : "(";
    resultado += FCampoIndice->AsString() + ")";
    primeira = false;
  }
  return resultado;
}

// ---- asset and liability groups ----

TnGruposBalanco::~TnGruposBalanco() { Nutildb::DestruirSQL(FContasAtivoPassivo); }

std::string TnGruposBalanco::FiltroGruposBalanco(const std::string& filtro, int empresa) {
  Variant valores(VariantArray{Variant(static_cast<long long>(empresa))});
  if (FContasAtivoPassivo) {
    Nutildb::RefreshSQL(FContasAtivoPassivo, valores);
  } else {
    std::string sql = " select ";
    for (int n = 1; n <= 9; ++n) {
      std::string g = IntToStr(n);
      if (n > 1) sql += ", ";
      sql += "case when (TipoGrupo" + g + " = 3) then null else TipoGrupo" + g + " end as G" + g;
    }
    sql += " from CfgPlanoEspec where CodigoEmpresa = :pCodigoEmpresa order by CodigoEmpresa ";
    FContasAtivoPassivo = Nutildb::ExecutarSQL(sql, valores, false, true, -1, "", nullptr, true);
  }
  FContasAtivoPassivo->First();
  std::string resultado;
  if (!FContasAtivoPassivo->Eof()) {
    for (int n = 1; n <= 9; ++n) {
      std::string g = IntToStr(n);
      if (Trim(FContasAtivoPassivo->FieldByName("G" + g)->AsString()).empty()) continue;
      if (!resultado.empty()) resultado += " or ";
      resultado += "ClassifConta like '" + g + "%'";
    }
  }
  std::string f = filtro.empty() ? "0 = 0" : filtro;
  if (resultado.empty()) return "(1=2) and (" + f + ")";
  return "(" + resultado + ") and (" + f + ")";
}

// ---- synthetic rows ----

void ZerarContasSinteticas(TnClientDataSet* dados) {
  dados->SetFiltered(false);
  dados->SetFilter("TIPOCONTA = 1");
  dados->SetFiltered(true);
  TField* campos[] = {dados->FieldByName("Movimento"), dados->FieldByName("SaldoAnterior"),
                      dados->FieldByName("SaldoAtual"), dados->FieldByName("Debito"),
                      dados->FieldByName("Credito")};
  // The rows are marked first: a table sorted on an amount moves a row when
  // it is posted, and a plain walk would then skip or repeat rows.
  std::vector<TnClientDataSet::TBookmark> linhas;
  linhas.reserve(dados->RecordCount());
  for (dados->First(); !dados->Eof(); dados->Next()) linhas.push_back(dados->GetBookmark());
  for (TnClientDataSet::TBookmark b : linhas) {
    if (!dados->GotoBookmark(b)) continue;
    dados->Edit();
    for (TField* c : campos) c->SetAsFloat(0);
    dados->Post();
  }
  dados->First();
}

bool TemDescendenteComSaldo(TnClientDataSet* dados, TField* classif, TField* saldo) {
  dados->SetSavePoint();
  struct TVolta {
    TnClientDataSet* D;
    ~TVolta() { D->RestoreSavePoint(); }
  } volta{dados};
  const std::string raiz = Trim(classif->AsString());
  for (dados->Next(); !dados->Eof(); dados->Next()) {
    if (!StartsText(raiz, Trim(classif->AsString()))) return false;
    if (saldo->AsFloat() != 0) return true;
  }
  return false;
}

}  // namespace nrw::balanco
