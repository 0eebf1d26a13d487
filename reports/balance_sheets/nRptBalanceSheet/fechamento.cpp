// Balance sheet: the end of a group (its total line, the equity block of the
// models that present equity by sign or at the end of the liabilities),
// the company identification block and the closing block (recognition and
// signatures on one page).
#include "reports/balance_sheets/nRptBalanceSheet/balanco.h"

#include <string>
#include <vector>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw {

using namespace balanco;

namespace {

// Closes a group once the row walk leaves it and prints what belongs at its foot. FimDeGrupo gets
// the group key from PercorrerLinhas, picks that group's totals and, depending on FModelo, prints
// the two columns, the equity block or a plain total line. It then decides whether identification,
// recognition and signatures follow, and how the page ends. FGrupoImpresso, set by ImprimirLinha,
// tells it whether the group had accepted rows and is reset for the next group. Texts and amounts
// travel through report parameters, which must be filled before their section is printed.
int Sinal(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// The caller sets the label style first, since this method leaves it alone. The values are cleared
// afterwards so that the next section does not repeat the total.
void TnRptBalanceSheet::ImprimirLinhaTotal(const std::string& texto, double atual, double anterior) {
  Par("R1", "   " + texto);
  ValoresLinha(atual, anterior);
  RepPrintSection(secBranco);
  RepPrintSection(secLinha);
  LimparValores();
}

void TnRptBalanceSheet::FimDeGrupo(const std::string& chave, bool restamLinhas) {
  FPrimeiraLinha = true;
  // Totals of the group that ended (from the group key, so that a group of
  // which no row was printed never borrows the other group's totals).
  const double w = chave == FGrupoAtivo ? FTotalAtivo : (chave == FGrupoPassivo ? FTotalPassivo : 0);
  const double x = chave == FGrupoAtivo ? FTotalAtivoAnt : (chave == FGrupoPassivo ? FTotalPassivoAnt : 0);
  if (chave == FGrupoAtivo) FClassifConta = FDescrAtivo;
  else if (chave == FGrupoPassivo) FClassifConta = FDescrPassivo;

  // In the two-column model a group end prints nothing while rows remain: it opens the column for
  // the next group and returns. The last group end prints the collected columns together.
  if (FModelo == 2) {
    if (restamLinhas) {
      NovaColuna();
      FGrupoImpresso = false;
      return;
    }
    if (!FColunas.empty()) {
      ImprimirDuasColunas();
      RepPrintSection(secBranco);
    }
    FColunas.clear();
  } else if (ModeloPL(FModelo)) {
    // ImprimirBlocoPL returns false when this group gets no equity block, and then models 5 and 8
    // still need their plain total. Models 6 and 9 do without it, because the group root is
    // already among the totals below.
    bool pendente = !ImprimirBlocoPL(chave, w, x);
    if (pendente && (FModelo == 5 || FModelo == 8) && FGrupoImpresso) {
      LimparValores();
      EstiloLinha(FGrafico);
      ImprimirLinhaTotal(FGrafico ? "T O T A L  D O  " + Nrwutilapp::PorEspacosEntreLetras(FClassifConta)
                                  : "TOTAL DO " + AnsiUpperCase(FClassifConta),
                         w, x);
    }
  } else if (FModelo != 3 && FGrupoImpresso) {
    LimparValores();
    // Here the equity rows have no block of their own, so the caption of the liabilities total
    // names both parts.
    if (chave == FGrupoPassivo) FClassifConta = "PASSIVO E PATRIMÔNIO LÍQUIDO";
    EstiloLinha(FGrafico);
    ImprimirLinhaTotal("TOTAL DO " + AnsiUpperCase(FClassifConta), w, x);
  }

  bool fechado = false;
  if (FGrupoImpresso) {
    // With FImpAssAtivPass at 2, a group that had rows gets its own closing block. With other
    // values the block waits for the liabilities, and model 4 also requires the value 1, so 0
    // leaves it without one.
    bool fechar;
    if (FModelo == 2) fechar = true;
    else if (FModelo == 4) fechar = FImpAssAtivPass == 2 || (FImpAssAtivPass == 1 && chave == FGrupoPassivo);
    else fechar = FImpAssAtivPass == 2 || chave == FGrupoPassivo;
    if (fechar) {
      if (FModelo == 4) ImprimirIdentificacao();
      ImprimirBlocoFechamento(chave);
      fechado = true;
    }
  }
  FGrupoImpresso = false;

  if (FModelo != 2) {
    // With the recognition on every page, a page that the group end closes
    // gets it too (a page ended only by overflow gets it from the page events).
    if (FImprimeRecTodasFolhas && !fechado && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
      ImprimirBlocoFechamento(chave);
    if (FGrafico && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
    // Rows of another group follow, so the page is marked as ended and the next group starts on a
    // new one.
    if (restamLinhas && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

void TnRptBalanceSheet::ImprimirIdentificacao() {
  if (!Report->NativeCanPrintSection(secEspacoIdentificacao) && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
  Par("R6", FNomeEmpresa);
  Par("R7", FNomeMunic);
  Par("R9", FDescrTipoLograd + " " + FEnderecoEstab + ", " + FNumEnderEstab);
  Par("R10", FSiglaEstado);
  // The local copy keeps FTipoInscrInt unchanged whatever the formatting does with its argument.
  // The label in R11 is chosen from the copy after that call.
  int tipo = FTipoInscrInt;
  Par("R8", Zhsfuncoes_u::FormatarInscrFederal(tipo, FInscrFederal, FEmpresa, false));
  static const char* const kDescr[] = {"CPF: ", "CNPJ: ", "CEI: "};
  // The type is one-based, so 2 reads index 1, "CNPJ: ". A value outside 1 to 3 gives an empty
  // label instead of reading past the table.
  Par("R11", tipo >= 1 && tipo <= 3 ? kDescr[tipo - 1] : "");
  RepPrintSection(10);
}

void TnRptBalanceSheet::ImprimirBlocoFechamento(const std::string&) {
  // The destructor drops the flag on every way out, including an exception from a print call, so
  // later pages are not treated as part of the recognition.
  struct TFlag {
    bool& F;
    ~TFlag() { F = false; }
  } flag{FEventos->ImprimindoReconhecimento};
  FEventos->ImprimindoReconhecimento = true;
  // The recognition and the signatures that follow it stay on one page.
  std::vector<int> bloco = {secTermo, FCabecalho->QtdLinhasTermo(), secBranco, 4, secDataTermo, 2};
  const std::vector<int> assinaturas = {secEspacoAssinatura, 1, secAssinaturasBalanco, FEventos->LinhasAssinatura};
  if (FImpSocio || FImpContador) bloco.insert(bloco.end(), assinaturas.begin(), assinaturas.end());
  if (!Report->NativeCanPrintSection(bloco)) FEventos->QuebrarPagina();
  FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), secBranco, secTermo, secDataTermo,
                                    RepParam("pDataFinal"), true, FGrafico, secFechamento, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) {
    // The recognition text has used up space by now, so the signatures are measured again on their
    // own.
    if (!Report->NativeCanPrintSection(assinaturas) && !Report->CSLIsPageEnd())
      FEventos->QuebrarPagina();
    FEventos->ImprimirAssinaturasEmpresa();
  }
}

// ---------------------------------------------------------------------------
// equity block

bool TnRptBalanceSheet::ImprimirBlocoPL(const std::string& chave, double w, double x) {
  TnClientDataSet* pl = cdsPassivoDescoberto.get();
  if (!pl) return false;
  // Sorting by classification puts the root row first. Its two balances decide below on which side
  // the block appears.
  pl->SetIndexFieldNames("ClassifConta");
  pl->First();
  const double cur = pl->IsEmpty() ? 0 : pl->FieldByName("SaldoAtual")->AsFloat();
  const double prev = pl->IsEmpty() ? 0 : pl->FieldByName("SaldoAnterior")->AsFloat();

  // Which block, and how each column shows the equity rows.
  const char* kPAD = "PASSIVO A DESCOBERTO";
  const char* kPL = "PATRIMÔNIO LÍQUIDO";
  std::string legenda;
  TModoColuna modoAtual = mcNormal, modoAnt = mcNormal;
  const bool emBaixo = FModelo == 6 || FModelo == 9;
  if (FModelo == 5 || FModelo == 6) {
    if (FUsaBalancoAnt) {
      // A zero balance in one period is shown as 0 on the side of the other
      // period (both zero: on the liabilities side), so that the balance sheet
      // never loses its equity block.
      int sc = Sinal(cur), sp = Sinal(prev);
      // With cur 0 and prev -50, sc takes the value -1 from sp, so the block goes to the assets
      // side and shows 50 for the previous period.
      if (sc == 0 && sp == 0) sc = sp = 1;
      if (sc == 0) sc = sp;
      if (sp == 0) sp = sc;
      // Opposite signs give both groups a block. With cur -100 and prev 40, the assets side shows
      // 100 and 0, the liabilities side 0 and 40.
      if (chave == "1") {
        if (sc < 0 && sp < 0) modoAtual = modoAnt = mcNegativo;
        else if (sc < 0 && sp > 0) modoAtual = mcNegativo, modoAnt = mcZero;
        else if (sc > 0 && sp < 0) modoAtual = mcZero, modoAnt = mcNegativo;
        else return false;
        legenda = kPAD;
      } else if (chave == "2") {
        if (sc > 0 && sp > 0) modoAtual = modoAnt = mcNormal;
        else if (sc < 0 && sp > 0) modoAtual = mcZero, modoAnt = mcNormal;
        else if (sc > 0 && sp < 0) modoAtual = mcNormal, modoAnt = mcZero;
        else return false;
        legenda = kPL;
      } else {
        return false;
      }
    } else {
      // Without a previous column the sign of the current balance picks one side. A zero balance
      // gives no block on either side.
      if (chave == "1" && cur < 0) modoAtual = mcNegativo, legenda = kPAD;
      else if (chave == "2" && cur > 0) modoAtual = mcNormal, legenda = kPL;
      else return false;
    }
  } else {
    // Models 8 and 9 put the block at the end of the liabilities whatever the sign, and both
    // columns keep mcNormal, so amounts print with their own sign.
    if (chave != "2") return false;
    legenda = kPAD;
  }
  const bool ativo = chave == "1";
  const bool negrito = CondicaoNegrito();

  // 1. The caption replaces the root's description.
  if (!pl->IsEmpty()) {
    // The cursor still stands on the first row. The caption stays in the dataset, and a later call
    // for the other group overwrites it.
    pl->Edit();
    pl->FieldByName("DescrConta")->SetAsString(legenda);
    pl->Post();
  }
  double e = 0, p = 0;
  LimparValores();
  // 2. The block's own pending totals start empty.
  FListaTotalEmBaixoPassivoDesc.clear();
  FListaTotalEmBaixoPassivoDescAnt.clear();

  auto mostrado = [](double v, TModoColuna m) { return m == mcNegativo ? -v : (m == mcZero ? 0.0 : v); };
  TField* fc = pl->FieldByName("ClassifConta");
  TField* fd = pl->FieldByName("DescrConta");
  TField* fk = pl->FieldByName("ContaCtb");
  TField* ft = pl->FieldByName("TipoConta");
  TField* fa = pl->FieldByName("SaldoAtual");
  TField* fp = pl->FieldByName("SaldoAnterior");
  const bool negritoLinhas = FModelo == 5 && FUsaBalancoAnt && ativo && modoAtual == mcNegativo &&
                             modoAnt == mcNegativo && FGrafico;
  for (pl->First(); !pl->Eof();) {
    const std::string classif = Trim(fc->AsString());
    const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
    // A row that fails the level or balance type test is not printed but is still walked, because
    // the equity amounts for the totals may come from it.
    bool imprimivel = !(FImpNivel > 0 && niveis > FImpNivel);
    if (imprimivel && FEmitirBalanco) {
      const int codigo = balanco::TipoBalancoLinha(fk->AsFloat());
      imprimivel = codigo == Nutilctb_u::kBalancoEntra || codigo == Nutilctb_u::kBalancoResultado;
    }
    const double va = mostrado(fa->AsFloat(), modoAtual);
    const double vp = mostrado(fp->AsFloat(), modoAnt);
    const bool linhaNegrito = niveis == 2 && negrito;
    EstiloLinha(linhaNegrito);
    const std::string descr = fd->AsString();
    Par("R1", std::string(Utf8Length(classif), ' ') + (linhaNegrito ? Nrwutilapp::PorEspacosEntreLetras(descr) : descr));
    ValoresLinha(va, vp);
    if (imprimivel) {
      const bool sintetica = ft->AsInteger() == 1;
      if (!emBaixo) {
        if (sintetica) RepPrintSection(secBranco);
        if (negritoLinhas) AplicarNegritoLinha(1);
        RepPrintSection(secLinha);
      } else {
        if (sintetica) {
          // In the models with totals below, a synthetic row prints as a title without amounts.
          // They go on the pending list and print after its last descendant.
          for (const char* n : {"R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
          RepPrintSection(secBranco);
          EmpilharTotalEmBaixo(FListaTotalEmBaixoPassivoDesc, FListaTotalEmBaixoPassivoDescAnt, classif, descr, va, vp);
        }
        RepPrintSection(secLinha);
      }
    }
    // The amounts are taken as displayed, after the sign change. If no row has this
    // classification, both stay 0 and add nothing to the combined total.
    if (classif == FClassifPL) {
      e = va;
      p = vp;
    }
    pl->Next();
    // This runs after Next because it compares the pending accounts with the row that follows. At
    // the end there is no such row, and the rest is printed after the loop.
    if (emBaixo && !pl->Eof()) ImprimirTotaisEmBaixo(FListaTotalEmBaixoPassivoDesc, Trim(fc->AsString()), true);
    LimparValores();
  }

  // Total lines.
  auto total = [&](const std::string& plano, double a, double b) {
    EstiloLinha(negrito);
    ImprimirLinhaTotal(negrito ? Nrwutilapp::PorEspacosEntreLetras(plano) : plano, a, b);
  };
  const std::string grupoTexto = ativo ? "ATIVO" : "PASSIVO";
  const std::string combinado = "TOTAL DO " + grupoTexto + " + " + legenda;
  if (!emBaixo) {
    if (FModelo == 5 || !FUsaBalancoAnt) total("TOTAL DO " + legenda, e, p);
    // With assets of 1000 and a current equity balance of -200, e is 200 and the combined line
    // shows 1200.
    total(combinado, e + w, p + x);
  } else {
    if (!pl->IsEmpty()) ImprimirTotaisEmBaixoRestantes(FListaTotalEmBaixoPassivoDesc, true);
    EstiloLinha(negrito);
    // The line is built here because ImprimirLinhaTotal would put a blank section before it.
    Par("R1", "   " + (negrito ? Nrwutilapp::PorEspacosEntreLetras(combinado) : combinado));
    ValoresLinha(e + w, p + x);
    RepPrintSection(secLinha);
    LimparValores();
  }
  return true;
}

}  // namespace nrw
