/*
 * Holds totals back until the accounts under them have printed, and prints account lines whose
 * description may need several lines. Pending rows wait in a table ordered by classification.
 * Before a new line, one walk compares the last printed classification with the new one, then
 * prints and deletes the totals that ended; at the end another walk prints what is left. Both
 * walks position the table and call a printer, which reads the current row. TListaSomaAbaixo joins
 * such a table with a printer for reports that keep one amount per row.
 */
#include "reports/common/trial_balances/totals_below.h"

#include <algorithm>
#include <vector>

#include "host/core/rtl.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/core/nutil.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/pages.h"

namespace nrw::balancetes {

// The table must be on its CLASSIFCONTA index on entry and is on it again at every return. With
// "1.1.02" printed last and "1.2" coming, the keys 1.1.02 and 1.1 are tried and the walk stops at
// 1, which still contains "1.2".
void ImprimirTotaisFechados(TnClientDataSet* t, std::string chave, const std::string& atual, int tipoAtual,
                            int modoFiliais, int ixTipo, const TImprimirTotal& imprimir) {
  if (!t) return;
  bool primeiro = true;
  // The walk goes up from the last printed line while the key's subtree has
  // ended: it stops at the current row's own classification or an account
  // above it, whose totals still wait.
  auto aberta = [&](const std::string& k) { return atual == k || atual.rfind(k + ".", 0) == 0; };
  // The dot in the test keeps "1.10" from counting as an account under "1.1".
  while (!chave.empty() && !aberta(chave)) {
    // A key without a pending row is passed over; a hit makes that row current for the printer.
    if (t->FindKey({Variant(chave)})) {
      std::string recuo = chave;
      if (modoFiliais == 2 || modoFiliais == 3) {
        // The lookups below move the cursor, so the row found here is marked to return to it.
        const TnClientDataSet::TBookmark achada = t->GetBookmark();
        if (modoFiliais == 2 && tipoAtual == 1) {
          // A pending consolidated analytic row of this key prints with an
          // indentation two characters longer.
          t->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA");
          const bool analitica = t->FindKey({Variant(chave), Variant(2LL)});
          const TnClientDataSet::TBookmark linha = analitica ? t->GetBookmark() : achada;
          if (analitica) recuo += ".1";
          // The one-column index has to be back before the next single-value FindKey.
          t->SetIndexFieldNames("CLASSIFCONTA");
          t->GotoBookmark(linha);
        } else if (tipoAtual == 2 && t->Fields(ixTipo)->AsInteger() == 1) {
          // An analytic row waits for the title totals above it while their
          // key has no pending analytic row.
          t->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA");
          const bool analitica = t->FindKey({Variant(chave), Variant(2LL)});
          t->SetIndexFieldNames("CLASSIFCONTA");
          t->GotoBookmark(achada);
          // Leaves the whole walk, so the totals of the levels above stay pending too.
          if (!analitica) return;
        }
      }
      imprimir(recuo, primeiro);
      // Deletes the current row, so the printer must not move the table's cursor.
      t->Delete();
      // A consolidated analytic row printed under its key: the title of the
      // same key may still be pending.
      if (recuo != chave) continue;
    }
    chave = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(chave);
  }
}

// Needs the table in classification order: read backwards, "1.1.02" comes before "1.1", so totals
// print from the inside out.
void ImprimirTotaisRestantes(TnClientDataSet* t, int ixClassif, const TImprimirTotal& imprimir) {
  if (!t || t->IsEmpty()) return;
  bool primeiro = true;
  for (t->Last(); !t->Bof(); t->Prior()) {
    imprimir(t->Fields(ixClassif)->AsString(), primeiro);
    if (t->RecNo() == 1) break;
  }
}

TListaSomaAbaixo::TListaSomaAbaixo() : Totais(std::make_unique<TnClientDataSet>()) {
  Totais->FieldDefs().Add("CLASSIFCONTA", ftString, 60);
  Totais->FieldDefs().Add("TIPOCONTA", ftInteger);
  Totais->FieldDefs().Add("DESCRCONTA", ftString, 200);
  Totais->FieldDefs().Add("VALOR", ftFloat);
  Totais->CreateDataSet();
  Totais->SetIndexFieldNames("CLASSIFCONTA");
}

// Only the movement is stored; the unnamed amounts are ignored. The values follow the order of the
// field definitions in the constructor.
void IncluirListaSomaAbaixoRelacaoFiliais(TListaSomaAbaixo& lista, const std::string& classif,
                                          const std::string& descricao, double, double, double, double movimento,
                                          double, bool sintetica) {
  // Trimmed like the current row's classification in ImprimirListaSomaAbaixo, so that keys compare
  // equal.
  lista.Totais->AppendRecord({Variant(Trim(classif)), Variant(sintetica ? 1LL : 2LL), Variant(descricao),
                              Variant(movimento)});
}

void IncluirListaSomaAbaixo(TListaSomaAbaixo& lista, TnClientDataSet* saldos, bool somenteSintetica) {
  const int tipo = saldos->FieldByName("TIPOCONTA")->AsInteger();
  if (somenteSintetica && tipo != 1) return;
  IncluirListaSomaAbaixoRelacaoFiliais(lista, saldos->FieldByName("CLASSIFCONTA")->AsString(),
                                       saldos->FieldByName("DESCRCONTA")->AsString(), 0, 0, 0,
                                       saldos->FieldByName("MOVIMENTO")->AsFloat(), 0, tipo == 1);
}

namespace {

// The printer keeps a reference to `lista`, which must outlive it; the names are copied.
TImprimirTotal ImpressorSomaAbaixo(TListaSomaAbaixo& lista, TnrwReport* report, const std::string& valores,
                                   const std::string& descricao, int secLinha) {
  return [&lista, report, valores, descricao, secLinha](const std::string& chave, bool& primeiro) {
    TnClientDataSet* t = lista.Totais.get();
    TnpqPowerParam* p = report->GetParams();
    // Both parameters are lists split at ";". Clearing their variables first keeps amounts of the
    // previous line out of the total.
    for (const std::string& par : {valores, descricao})
      for (const std::string& n : Nutil::StrToStrArray(par, ";")) p->SetValues(Trim(n), "");
    // Four blanks per level: a key of three levels is indented by 12.
    p->SetValues(descricao, std::string(std::size_t(4 * Nrwutilapp::QtdNiveis(chave)), ' ') + "*** Total de " +
                                t->FieldByName("DESCRCONTA")->AsString());
    Nrwutilapp::FormatarValoresComParenteses(report, valores, t->FieldByName("VALOR")->AsFloat());
    report->RepPrintSection(secLinha);
    primeiro = false;
    lista.FImpTotalBaixo = true;
  };
}

}  // namespace

// Does nothing until a last classification is set. UltimaClassif is only read here, so the caller
// has to keep it current.
void ImprimirListaSomaAbaixo(TListaSomaAbaixo& lista, TnClientDataSet* saldos, TnrwReport* report,
                             const std::string& valores, const std::string& descricao, int secLinha) {
  if (lista.Totais->IsEmpty() || lista.UltimaClassif.empty()) return;
  TnClientDataSet* t = lista.Totais.get();
  ImprimirTotaisFechados(t, lista.UltimaClassif, Trim(saldos->FieldByName("CLASSIFCONTA")->AsString()),
                         saldos->FieldByName("TIPOCONTA")->AsInteger(), 0, t->FieldByName("TIPOCONTA")->Index(),
                         ImpressorSomaAbaixo(lista, report, valores, descricao, secLinha));
}

void ImprimirRestoDaLista(TListaSomaAbaixo& lista, TnrwReport* report, const std::string& valores,
                          const std::string& descricao, int secLinha) {
  TnClientDataSet* t = lista.Totais.get();
  ImprimirTotaisRestantes(t, t->FieldByName("CLASSIFCONTA")->Index(),
                          ImpressorSomaAbaixo(lista, report, valores, descricao, secLinha));
  // The walk leaves its rows in place; without this they would print again with the next use of
  // the list. UltimaClassif and FImpTotalBaixo keep their values.
  t->EmptyDataSet();
}

// R3 must be filled beforehand. Without the description label the text prints unbroken on one
// line.
void ImprimirLinhaDescricao(TnrwReport* report, TPaginaBalancete& pagina) {
  TnpqPowerParam* params = report->GetParams();
  TnpqLabel* descr = report->LabelByName("EdtDescrDIS");
  std::vector<std::string> partes{params->GetValues("R3")};
  if (descr) {
    // The text after its indentation is broken to what the indentation
    // leaves of the column; every part keeps the indentation.
    const std::string original = partes[0];
    const std::string texto = TrimRight(original);
    // A blank text gives npos, which the minimum turns into an indentation of 0.
    const std::size_t n = std::min(texto.find_first_not_of(' '), texto.size());
    const std::string recuo = texto.substr(0, n);
    TnpqLabel coluna;
    coluna.Font = descr->Font;
    // The indentation takes its measured width plus 1, but at least 6 per blank: 12 blanks take at
    // least 72, leaving at most 228 of a column of 300.
    coluna.Width = descr->Width - std::max(TnrwReport::TextWidth(recuo, descr->Font) + 1, int(n) * 6);
    if (coluna.Width < 60) {  // an indentation that leaves no room: the whole width
      coluna.Width = descr->Width;
      // The indentation stays part of the text here and is not added again to the parts.
      partes = {texto};
      livros::QuebrarNaLargura(partes, &coluna);
    } else {
      partes = {texto.substr(n)};
      livros::QuebrarNaLargura(partes, &coluna);
      for (std::string& p : partes) p = recuo + p;
    }
  }
  const int continuacoes = int(partes.size()) - 1;
  if (continuacoes > 0) {
    // Asked before anything prints, for the line and all its continuations together: three parts
    // ask for one section 10 and two sections 17. If they don't fit, the page ends first.
    if (!report->NativeCanPrintSection(std::vector<int>{10, 1, 17, continuacoes})) pagina.FinalizarPagina();
    params->SetValues("R3", partes[0]);
  } else if (descr) {
    // One line: the text as built, unless its trailing blanks (an empty
    // nickname) would pass the column.
    const std::string original = params->GetValues("R3");
    // Either measure is enough to use the trimmed text: 40 characters count as 240, even where the
    // font runs narrower.
    if (Utf8Length(original) * 6 > descr->Width || TnrwReport::TextWidth(original, descr->Font) > descr->Width)
      params->SetValues("R3", partes[0]);
  }
  report->RepPrintSection(10);
  if (continuacoes > 0) {
    TnpqSection* linha = report->GetSections(10);
    TnpqSection* cont = report->GetSections(17);
    TnpqLabel* etq = report->LabelByName("EdtDescrCont");
    if (cont && etq && descr) {
      // Position, width, font and background are taken from the main line each time, so the
      // continuations line up with it and share its shading.
      etq->Left = descr->Left;
      etq->Width = descr->Width;
      etq->Font = descr->Font;
      cont->BackColor = linha ? linha->BackColor : cont->BackColor;
      for (int i = 1; i <= continuacoes; ++i) {
        params->SetValues("pDescrCont", partes[std::size_t(i)]);
        report->RepPrintSection(17);
      }
      params->SetValues("pDescrCont", "");
    }
  }
}

}  // namespace nrw::balancetes
