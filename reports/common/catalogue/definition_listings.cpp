#include "reports/common/catalogue/definition_listings.h"

#include <functional>
#include <memory>
#include <string>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/statement_layout.h"

namespace nrw::catalogo {

namespace {

// Runs the clean-up of a print run however it ends.
class TAoSair {
 public:
  explicit TAoSair(std::function<void()> f) : F(std::move(f)) {}
  ~TAoSair() {
    if (F) F();
  }
  TAoSair(const TAoSair&) = delete;
  TAoSair& operator=(const TAoSair&) = delete;

 private:
  std::function<void()> F;
};

// The header object of the company listings: no logo, no book and folio,
// companies following one another on the same pages (their page numbers run
// on), first folio printed, no section list, folio and book 0.
std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalhoListagem(TnrwReport* report) {
  return std::make_unique<TnCabecalhoRelatorio>(report, false, false, false, false, true, Variant(), -1, 0, 0, "", "",
                                                false);
}

// "1101  Caixa Geral": the account of a line and its description.
std::string TextoConta(TField* conta, TField* descr, const std::string& separador) {
  return conta->AsString() + separador + descr->AsString();
}

TnpqLabel* Etiqueta(TnrwReport* report, const std::string& nome) {
  TnpqLabel* l = report->LabelByName(nome);
  if (!l)
    throw Exception("O relatório '" + report->Definition().Module + "' não tem o objeto de texto '" + nome + "'.");
  return l;
}

// The chart a standard-chart page header shows ("CabPlano"): its code and,
// when the main query has it, its description.
std::string TextoPlanoPadrao(TnClientDataSet* ds, TField* chave) {
  std::string texto = chave->AsString();
  if (TField* descr = ds->FindField("DESCRPLANO")) {
    const std::string d = Trim(descr->AsString());
    if (!d.empty()) texto += " - " + d;
  }
  return texto;
}

}  // namespace

// ---- audit rules -------------------------------------------------------------------

void ImprimirRegrasAuditoria(TnrwBaseDll* dll, TPlano plano) {
  const TPlanoDef& def = DefinicaoPlano(plano);
  TnrwReport* report = dll->Report;
  TnpqPowerParam* params = report->GetParams();
  TnClientDataSet* ds = dll->DataSet;

  // 1. The line statement, with the order the user chose mapped to fixed text;
  // the sequence decides between lines the chosen columns leave equal.
  const std::string ordem = OrdemLinhasRegra(params->GetValues("pOrdenarSeq"), def);
  const std::string chave = def.Chave;
  const std::string sqlLinhas = " select PS." + chave +
                                " ,PS.CODIGOREGRAAUDCTB ,PS.SEQ ,PS.TIPOREGRAAUDCTB ,PS.CONTACTB ,PS.TIPOSALDO "
                                ",PS.OPERACAO ,PL.DESCRCONTA from " +
                                std::string(def.Prefixo) + "REGRAAUDCTBSEQ PS join " + def.TabelaPlano + " PL on PS." +
                                chave + " = PL." + chave + " and PS.CONTACTB = PL.CONTACTB where PS." + chave + " = " +
                                def.Marcador + " order by PS.CODIGOREGRAAUDCTB, " + ordem + ", PS.SEQ";
  const std::string sqlContas = " select CONTACTB, DESCRCONTA, CTRLSALDO, NATURSALDO from " +
                                std::string(def.TabelaPlano) + " where " + chave + " = " + def.Marcador +
                                " and CTRLSALDO <> 3 order by CONTACTB ";
  if (!ds || ds->IsEmpty()) return;

  // 2. First rule, progress total, appendix flag (strict), field positions.
  int tipoCabecalho = 1;
  ds->First();
  const int total = ds->RecordCount();
  int contador = 0;
  const bool contasSaldo = StrToInt(params->GetValues("pImpContasSaldo")) == 1;
  const bool linhaBranco = params->GetValues("pLinhaBranco") == "1";
  TField* fldChave = ds->FieldByName(chave);
  TField* fldRegra = ds->FieldByName("CODIGOREGRAAUDCTB");
  TField* fldOrigem = def.Empresa() ? ds->FieldByName("ORIGEMDADO") : nullptr;

  TLinhasDefinicao linhas(sqlLinhas, "CODIGOREGRAAUDCTB");
  TnClientDataSet* contas = nullptr;
  std::unique_ptr<TnCabecalhoRelatorio> cabecalho;
  TAoSair liberar([&] {
    Nutildb::DestruirSQL(contas);
    if (def.Empresa()) report->OnAfterSection = nullptr;
    cabecalho.reset();
  });

  // 3. Company charts: the column heads below every page header, the header
  // object on the first rule's company, the origin filter.
  if (def.Empresa()) {
    report->OnAfterSection = [report, &tipoCabecalho](TObject*, int section) {
      if (section == 1) report->RepPrintSection(tipoCabecalho == 1 ? 11 : 12);
    };
    cabecalho = CriarCabecalhoListagem(report);
    cabecalho->Executar(fldChave->AsInteger());
  }
  const TFiltroOrigem filtro("pFiltrarRegras", def.Empresa() ? params->GetValues("pFiltrarRegras") : "");

  // The chart's accounts with balance control, after its last rule.
  auto imprimirContasSaldo = [&](int codigoPlano) {
    if (!contas)
      contas = Nutildb::ExecutarSQL(sqlContas, Variant(codigoPlano), false, true, 10, "", nullptr, true);
    else
      Nutildb::RefreshSQL(contas, Variant(codigoPlano), true);
    if (contas->IsEmpty()) return;
    TField* fConta = contas->FieldByName("CONTACTB");
    TField* fDescr = contas->FieldByName("DESCRCONTA");
    TField* fCtrl = contas->FieldByName("CTRLSALDO");
    TField* fNatur = contas->FieldByName("NATURSALDO");
    for (const char* r : {"R11", "R12", "R13", "R14", "R15"}) params->SetValues(r, "");
    TnpqLabel* step1 = nullptr;
    TnpqLabel* step2 = nullptr;
    TnpqLabel* step4 = nullptr;
    TnpqLabel* step5 = nullptr;
    if (def.Empresa()) {
      tipoCabecalho = 2;
      // The heading inside the page; when it would stand alone at the foot of
      // the page, the next page header brings the appendix heads instead.
      if (!report->CSLIsPageEnd()) {
        if (report->NativeCanPrintSection({13, 1, 9, 1}))
          dll->RepPrintSection(13);
        else
          dll->RepEndOfPage(true);
      }
    } else {
      step1 = Etiqueta(report, "Step1");
      step2 = Etiqueta(report, "Step2");
      step4 = Etiqueta(report, "Step4");
      step5 = Etiqueta(report, "Step5");
      step1->Visible = step2->Visible = step4->Visible = step5->Visible = false;
      dll->RepObjCaption("Step3", "Contas Contábeis com Controle de Saldo");
      dll->RepObjCaption("Step6", "Conta");
      dll->RepObjCaption("Step7", "Controle");
      dll->RepObjCaption("Step8", "Natureza");
      // Section 1 printed here is the appendix heading; when it does not fit
      // with a line, the next page header (chart shown) heads the appendix.
      if (!report->CSLIsPageEnd()) {
        if (report->NativeCanPrintSection({1, 1, 9, 1}))
          dll->RepPrintSection(1);
        else
          dll->RepEndOfPage(true);
      }
      step1->Visible = step2->Visible = true;
    }
    for (contas->First(); !contas->Eof(); contas->Next()) {
      params->SetValues("R13", TextoConta(fConta, fDescr, "  "));
      params->SetValues("R14", TextoControleSaldo(fCtrl->AsInteger()));
      params->SetValues("R15", TextoNaturezaSaldo(fNatur->AsInteger()));
      dll->RepPrintSection(9);
    }
    if (def.Empresa()) {
      tipoCabecalho = 1;
    } else {
      step4->Visible = step5->Visible = true;
      dll->RepObjCaption("Step3", "Regras de Auditoria Plano Padrão");
      dll->RepObjCaption("Step7", "Saldo");
      dll->RepObjCaption("Step8", "Operação");
    }
  };

  // 4. The rules.
  while (!ds->Eof()) {
    const int codigoPlano = fldChave->AsInteger();
    if (!def.Empresa()) params->SetValues("CabPlano", TextoPlanoPadrao(ds, fldChave));
    const bool mostrar = !fldOrigem || filtro.Mostra(fldOrigem->AsInteger());
    if (mostrar) {
      dll->RepPrintSection(8);
      TnClientDataSet* l = linhas.Selecionar(codigoPlano, fldRegra->AsInteger());
      TField* fSeq = l->FieldByName("SEQ");
      TField* fTipo = l->FieldByName("TIPOREGRAAUDCTB");
      TField* fConta = l->FieldByName("CONTACTB");
      TField* fDescr = l->FieldByName("DESCRCONTA");
      TField* fSaldo = l->FieldByName("TIPOSALDO");
      TField* fOper = l->FieldByName("OPERACAO");
      for (; !l->Eof(); l->Next()) {
        params->SetValues("R11", fSeq->AsString());
        params->SetValues("R12", TextoTipoRegra(fTipo->AsInteger()));
        params->SetValues("R13", TextoConta(fConta, fDescr, "  "));
        params->SetValues("R14", TextoTipoSaldo(fSaldo->AsInteger(), false));
        params->SetValues("R15", DescricaoOperacao(fOper->AsInteger()));
        dll->RepPrintSection(9);
      }
      if (linhaBranco) dll->RepPrintSection(10);
    }
    ++contador;
    report->CSLShowProgress(contador, total);  // a cancel is not honoured here

    ds->Next();
    const bool fim = ds->Eof();
    const bool novoPlano = !fim && fldChave->AsInteger() != codigoPlano;
    if ((novoPlano || fim) && contasSaldo) imprimirContasSaldo(codigoPlano);
    if (novoPlano) {
      if (cabecalho) cabecalho->Executar(fldChave->AsInteger());
      report->SetPageNo(0);
      dll->RepEndOfPage(true);
    }
  }
}

// ---- ratios ---------------------------------------------------------------------------

void ImprimirIndices(TnrwBaseDll* dll, TPlano plano) {
  const TPlanoDef& def = DefinicaoPlano(plano);
  TnrwReport* report = dll->Report;
  TnpqPowerParam* params = report->GetParams();
  TnClientDataSet* ds = dll->DataSet;
  if (!ds || ds->IsEmpty()) return;

  const std::string chave = def.Chave;
  const std::string sqlLinhas =
      "select I.CODIGOINDICE ,I.CONTACTB ,P.DESCRCONTA ,I.TIPOSALDO ,I.OPERACAO ,I.TIPOINDICE from " +
      std::string(def.Prefixo) + "INDICESEQ I join " + def.TabelaPlano + " P on I." + chave + " = P." + chave +
      " and I.CONTACTB = P.CONTACTB where I." + chave + " = " + def.Marcador +
      " order by I.CODIGOINDICE, I.TIPOINDICE desc, I.SEQ, I.CONTACTB ";

  // 1. First ratio, progress total, observation flag, field positions.
  ds->First();
  const int total = ds->RecordCount();
  int contador = 0;
  const bool imprimirObservacao = StrToIntDef(params->GetValues("pImpObservacao"), 0) == 1;
  TField* fldChave = ds->FieldByName(chave);
  TField* fldIndice = ds->FieldByName("CODIGOINDICE");
  TField* fldObservacao = ds->FieldByName("OBSERVACAO");
  TField* fldDescricao = ds->FieldByName("DESCRINDICE");
  TField* fldResultado = ds->FieldByName("TIPORESULTADO");
  TField* fldOrigem = def.Empresa() ? ds->FieldByName("ORIGEMDADO") : nullptr;
  const TFiltroOrigem filtro("pFiltrarIndices", def.Empresa() ? params->GetValues("pFiltrarIndices") : "");

  TLinhasDefinicao linhas(sqlLinhas, "CODIGOINDICE");
  std::unique_ptr<TnCabecalhoRelatorio> cabecalho;
  TAoSair liberar([&] {
    if (!def.Empresa()) report->OnBeforeSection = nullptr;
    cabecalho.reset();
  });
  if (def.Empresa()) {
    cabecalho = CriarCabecalhoListagem(report);
    cabecalho->Executar(fldChave->AsInteger());
  } else {
    report->OnBeforeSection = [report](TObject*, int section) {
      if (section == 1) report->SetPageHeaderHeight(112);
    };
  }

  // 2. The ratios.
  while (!ds->Eof()) {
    const int codigoPlano = fldChave->AsInteger();
    if (!def.Empresa()) params->SetValues("CabPlano", TextoPlanoPadrao(ds, fldChave));
    // A ratio left out by the origin filter prints nothing, its observation
    // included: printed alone it would read as part of the ratio above it.
    if (!fldOrigem || filtro.Mostra(fldOrigem->AsInteger())) {
      // A ratio is a group: kept on one page when it fits, its heading
      // repeated on a page it goes on to.
      const std::string titulo = "Índice " + fldIndice->AsString() + " - " + fldDescricao->AsString();
      params->SetValues("TituloIndice", titulo);
      report->AbrirGrupo(1, {8, "TituloIndice", titulo});
      dll->RepPrintSection(8);
      TnClientDataSet* l = linhas.Selecionar(codigoPlano, fldIndice->AsInteger());
      TField* fConta = l->FieldByName("CONTACTB");
      TField* fDescr = l->FieldByName("DESCRCONTA");
      TField* fSaldo = l->FieldByName("TIPOSALDO");
      TField* fOper = l->FieldByName("OPERACAO");
      TField* fTipo = l->FieldByName("TIPOINDICE");
      // Upper part first; a separator with the result kind before each change of part.
      int parte = l->Eof() ? 0 : fTipo->AsInteger();
      for (; !l->Eof(); l->Next()) {
        if (fTipo->AsInteger() != parte) {
          params->SetValues("R1", TextoTipoResultado(fldResultado->AsInteger()));
          dll->RepPrintSection(10);
        }
        params->SetValues("R1", TextoConta(fConta, fDescr, "     "));
        params->SetValues("R2", TextoTipoSaldo(fSaldo->AsInteger(), true));
        params->SetValues("R3", DescricaoOperacao(fOper->AsInteger()));
        dll->RepPrintSection(9);
        parte = fTipo->AsInteger();
      }
      const std::string observacao = fldObservacao->AsString();
      if (imprimirObservacao && !Trim(observacao).empty()) {
        params->SetValues("R4", observacao);
        dll->RepPrintSection(11);
      }
      dll->RepPrintSection(12);
      report->FecharGrupo(1);
    }
    ++contador;
    report->CSLShowProgress(contador, total);  // a cancel is not honoured here

    ds->Next();
    if (!ds->Eof() && fldChave->AsInteger() != codigoPlano) {
      if (cabecalho) {
        cabecalho->Executar(fldChave->AsInteger());
      } else {
        report->SetPageNo(0);
        dll->RepEndOfPage(true);
      }
    }
  }
}

// ---- revenues -------------------------------------------------------------------------

void ImprimirReceitas(TnrwBaseDll* dll, TPlano plano) {
  const TPlanoDef& def = DefinicaoPlano(plano);
  TnrwReport* report = dll->Report;
  TnpqPowerParam* params = report->GetParams();
  TnClientDataSet* ds = dll->DataSet;
  // 1. Nothing to list: nothing printed, nothing created.
  if (!ds || ds->IsEmpty()) return;

  const std::string chave = def.Chave;
  const std::string sqlLinhas =
      " select PS." + chave +
      " ,PS.CODIGORECEITA ,PS.SEQ ,PS.CONTACTB ,PS.TIPOSALDO ,PS.OPERACAO ,PL.DESCRCONTA from " +
      std::string(def.Prefixo) + "RECEITASEQ PS join " + def.TabelaPlano + " PL on PS." + chave + " = PL." + chave +
      " and PS.CONTACTB = PL.CONTACTB where PS." + chave + " = " + def.Marcador +
      " order by PS.CODIGORECEITA, PS.SEQ, PS.CONTACTB";

  // 2. First revenue, progress total, field positions, header and filter.
  ds->First();
  const int total = ds->RecordCount();
  int contador = 0;
  const bool linhaBranco = params->GetValues("pLinhaBranco") == "1";
  TField* fldChave = ds->FieldByName(chave);
  TField* fldReceita = ds->FieldByName("CODIGORECEITA");
  TField* fldOrigem = def.Empresa() ? ds->FieldByName("ORIGEMDADO") : nullptr;

  TLinhasDefinicao linhas(sqlLinhas, "CODIGORECEITA");
  std::unique_ptr<TnCabecalhoRelatorio> cabecalho;
  TAoSair liberar([&] { cabecalho.reset(); });
  if (def.Empresa()) {
    cabecalho = CriarCabecalhoListagem(report);
    cabecalho->Executar(fldChave->AsInteger());
  }
  const TFiltroOrigem filtro("pFiltrarReceitas", def.Empresa() ? params->GetValues("pFiltrarReceitas") : "");

  // 3. The revenues.
  while (!ds->Eof()) {
    const int codigoPlano = fldChave->AsInteger();
    if (!fldOrigem || filtro.Mostra(fldOrigem->AsInteger())) {
      dll->RepPrintSection(8);
      TnClientDataSet* l = linhas.Selecionar(codigoPlano, fldReceita->AsInteger());
      TField* fSeq = l->FieldByName("SEQ");
      TField* fConta = l->FieldByName("CONTACTB");
      TField* fDescr = l->FieldByName("DESCRCONTA");
      TField* fSaldo = l->FieldByName("TIPOSALDO");
      TField* fOper = l->FieldByName("OPERACAO");
      for (; !l->Eof(); l->Next()) {
        params->SetValues("R1", fSeq->AsString());
        params->SetValues("R2", TextoConta(fConta, fDescr, "     "));
        params->SetValues("R3", TextoTipoSaldo(fSaldo->AsInteger(), false));
        params->SetValues("R4", DescricaoOperacao(fOper->AsInteger()));
        dll->RepPrintSection(9);
      }
      if (linhaBranco) dll->RepPrintSection(10);
    }
    ++contador;
    report->CSLShowProgress(contador, total);  // a cancel is not honoured here

    ds->Next();
    // A new company's header applies from the next page; the page goes on.
    if (cabecalho && !ds->Eof() && fldChave->AsInteger() != codigoPlano) cabecalho->Executar(fldChave->AsInteger());
  }
}

}  // namespace nrw::catalogo
