// Journal: the label layout of the entry lines and the lines of both models:
// the detailed model (account headings, lines grouped by account and day or
// one per entry, cash consolidation, day totals) and the simplified model
// (one line per entry under its date heading), with an export row for every
// printed line; an entry's text columns broken into the lines that fit.
#include "reports/books/nRptJournal/diario.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/common/books/pages.h"

namespace nrw {

namespace {


// An account code as FloatToStr writes it, whole codes without the
// conversion's digit texts.
std::string TextoConta(double conta) {
  if (conta == std::floor(conta) && std::fabs(conta) < 1e15) return IntToStr(static_cast<long long>(conta));
  return FloatToStr(conta);
}

}  // namespace

// A date as the book prints it; the entries come in date order, so the
// text of the last date asked for is kept by the report object.
std::string TnRptJournal::FmtData(TDateTime d) {
  if (FTextoData.empty() || d != FUltimaData) {
    FTextoData = FormatDateTime("dd/mm/yyyy", d);
    FUltimaData = d;
  }
  return FTextoData;
}

void TnRptJournal::QuebrarTextoLancamento() {
  auto linhas = [](const std::string& t, std::vector<std::string>& v) { livros::DividirLinhas(t, v, false); };
  std::vector<std::string>&l1 = FColunas[0], &l2 = FColunas[1], &l3 = FColunas[2], &l5 = FColunas[3];
  linhas(Par("R1"), l1);
  linhas(Par("R2"), l2);
  linhas(Par("R3"), l3);
  linhas(Par("R5"), l5);
  // Every text column of the entry line is broken into lines that fit its
  // label: the history always, and the columns whose texts can be long (the
  // document column, the accounts with their descriptions). A text that
  // fits stays one line.
  auto quebrar = [&](std::vector<std::string>& v, const char* nome) {
    TnpqLabel* l = Etq(nome);
    if (l && l->Visible) livros::QuebrarNaLargura(v, l);
  };
  if (FModelo == 1) {
    quebrar(l1, "Memorando1");
    quebrar(l5, "Etiqueta2");
  } else {
    const bool var1 = FIncSimplificado == 1;
    quebrar(l1, var1 ? "EtqDebS1" : "EtqDebS2");
    quebrar(l2, var1 ? "EtqCredS1" : "EtqCredS2");
    quebrar(l3, FGrafico == 1 ? (var1 ? "Etiqueta18" : "Etiqueta41") : (var1 ? "Memorando2" : "Memorando3"));
  }
  // Every line of every column prints: the entry takes as many lines as its
  // longest column.
  const std::size_t n = std::max({l1.size(), l2.size(), l3.size(), l5.size()});
  const int secao = FModelo == 1 ? 9 : (FIncSimplificado == 1 ? 14 : 22);
  static const std::string vazio;
  auto at = [](const std::vector<std::string>& v, std::size_t i) -> const std::string& {
    return i < v.size() ? v[i] : vazio;
  };
  // The lines before the last show no amount and no branch (an entry of one
  // line, as most are, has none of those).
  const std::string r4 = Par("R4"), r10 = Par("R10");
  if (n > 1) {
    Par("R4", "");
    Par("R10", "");
    if (FGrafico != 1) {
      // The page's foot is kept free for the carried lines (or the
      // recognition), tested before every section: an entry whose lines and
      // that foot do not fit in the room left, and fit a page, begins the
      // next page, so that its lines are never cut.
      std::vector<int> bloco{secao, int(n)};
      const std::vector<int> pe = ReconhecimentoNoRodape() ? BlocoRodape() : std::vector<int>{25, 3};
      bloco.insert(bloco.end(), pe.begin(), pe.end());
      if (Report->PageCount() > 0 && !Report->CSLIsPageEnd() && !Report->NativeCanPrintSection(bloco) &&
          livros::ParesCabemEmFolhaVazia(Report, bloco))
        QuebrarFolha(true);
      // And one group the engine keeps whole (closed after its last line).
      if (!ReconhecimentoNoRodape()) Report->AbrirGrupo(1, {});
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    Par("R1", at(l1, i));
    Par("R2", at(l2, i));
    Par("R3", at(l3, i));
    Par("R5", at(l5, i));
    if (i + 1 < n) RepPrintSection(secao);
  }
  Par("R4", r4);
  Par("R10", r10);
}

// ---------------------------------------------------------------- label layout

void TnRptJournal::SetLeft(const std::string& nome, int left) {
  if (TnpqLabel* l = Report->LabelByName(nome)) l->Left = left;
}

void TnRptJournal::SetWidth(const std::string& nome, int width) {
  if (TnpqLabel* l = Report->LabelByName(nome)) l->Width = width;
}

namespace {

// Column geometry of the entry lines, in report units. Every position and
// width is a multiple of the text output's 6-unit character column, so that
// the plain layout prints on whole characters; neighbouring columns keep one
// character of gap. The text columns of the detailed model are placed from
// right to left, ending before the debit column (460): the sequence or
// document column, the branch column when the company has one, the date; the
// history takes the rest of the line. Each column holds its content: a date
// needs 10 characters (60 units) and, in the page font, a little more.
constexpr int kGapColuna = 6;
constexpr int kFimColunasTexto = 454;
constexpr int kLargData = 66;       // "dd/mm/yyyy"
constexpr int kLargColuna5 = 72;    // sequence or document: 12 characters
constexpr int kLargFilial = 96;     // "code - nickname": 16 characters
constexpr int kLargTitulo = 90;     // "Totais do Dia", right-aligned before the date
// The amount columns hold the largest amount ("9.999.999.999.999,99", 20
// characters) and its negative. The day totals may pass it (several of the
// largest amounts in a day): their date ends early enough to leave the two
// totals room for more digits and a blank column each, right of it.
constexpr int kFimDataTotalDia = 424;
// Simplified model: the history ends before the branch column (490, 96 wide)
// or, without it, before the amount column (592).
constexpr int kFimHistSimplificado = 586;
constexpr int kLeftFilialSimplificado = 490;

}  // namespace

// Places the entry-line labels for the model, variant and branch column. The
// plain and graphic layouts share the geometry: both must hold their texts in
// the page font and in the text output.
void TnRptJournal::AjustarEtiquetas(bool grafico, bool mostrarFilial, int incDetalhado, int) {
  // Detailed model, from the right edge of the text columns.
  int x = kFimColunasTexto;
  const bool coluna5 = FModelo != 1 || incDetalhado != 3;
  if (coluna5) {
    x -= kLargColuna5;
    for (const char* n : {"Etiqueta5", "Etiqueta2"}) {
      SetLeft(n, x);
      SetWidth(n, kLargColuna5);
    }
    x -= kGapColuna;
  }
  if (mostrarFilial) {
    x -= kLargFilial;
    for (const char* n : {"LblFilialD0", "EtqValorFilialD0"}) {
      SetLeft(n, x);
      SetWidth(n, kLargFilial);
    }
    x -= kGapColuna;
  }
  const int dataLeft = x - kLargData;
  for (const char* n : {"Etiqueta36", "Etiqueta17", "Etiqueta32"}) {
    SetLeft(n, dataLeft);
    SetWidth(n, kLargData);
  }
  const int tituloLeft = dataLeft - kGapColuna - kLargTitulo;
  SetLeft("Etiqueta35", tituloLeft);
  const int dataTotalLeft = std::min(dataLeft, kFimDataTotalDia - kLargData);
  SetLeft("Etiqueta32", dataTotalLeft);
  SetLeft("Etiqueta14", dataTotalLeft - kGapColuna - kLargTitulo);
  SetWidth("Memorando1", dataLeft - kGapColuna);
  SetWidth("TitHistorico", dataLeft - kGapColuna);

  // Simplified model: the history label of the layout shows, the other hides;
  // it widens when there is no branch column.
  for (const char* n : {"Etiqueta18", "Etiqueta41"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = grafico;
  for (const char* n : {"Memorando2", "Memorando3"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = !grafico;
  const int fimHist = mostrarFilial ? kLeftFilialSimplificado - kGapColuna : kFimHistSimplificado;
  for (const char* n : {"Memorando2", "Etiqueta18", "Memorando3", "Etiqueta41"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Width = fimHist - l->Left;
}

void TnRptJournal::AjustarEtiquetasGrafico(bool mostrarFilial, int incDetalhado, int incSimplificado) {
  AjustarEtiquetas(true, mostrarFilial, incDetalhado, incSimplificado);
}

void TnRptJournal::AjustarEtiquetasPadrao(bool mostrarFilial, int incDetalhado, int incSimplificado) {
  AjustarEtiquetas(false, mostrarFilial, incDetalhado, incSimplificado);
}

// ---------------------------------------------------------------- detailed model

void TnRptJournal::ExportarLinhaDetalhado(const std::string& historico, const std::string& classificacao,
                                          const std::string& codigo, const std::string& data,
                                          const std::string& documento, const std::string& debito,
                                          const std::string& credito) {
  if (!Report->ExportRequested()) return;
  try {
    DataSet->Append();
    DataSet->FieldByName("Historico")->SetAsString(historico);
    DataSet->FieldByName("Classificacao")->SetAsString(classificacao);
    DataSet->FieldByName("Codigo")->SetAsString(codigo);
    DataSet->FieldByName("Data")->SetAsString(data);
    DataSet->FieldByName("Documento")->SetAsString(documento);
    DataSet->FieldByName("Debito")->SetAsString(debito.empty() ? "0" : debito);
    DataSet->FieldByName("Credito")->SetAsString(credito.empty() ? "0" : credito);
    DataSet->Post();
  } catch (const std::exception&) {
    throw Exception("Problema ao carregar Dados para Exportação.");
  }
  Report->ExportRowPosted();
}

bool TnRptJournal::ImprimirDetalhado(int empresa, int filial) {
  FContinuacao = false;
  // In cents, summed whole (SomarCentavos refuses a sum past 64 bits).
  int64_t diaDeb = 0, diaCred = 0;            // ordinary lines of the day
  int64_t diaConsDeb = 0, diaConsCred = 0;    // consolidated cash lines of the day
  int64_t caixaDeb = 0, caixaCred = 0;        // the cash run under way
  auto somar = [&](int64_t& soma, int64_t parcela) {
    SomarCentavos(soma, parcela, [&] { return "soma do dia " + FmtData(fData->AsDateTime()) + " da empresa " +
                                              std::to_string(empresa); });
  };
  // The branch of the cash run: shown only when every summed entry has it.
  std::string caixaFilial;
  bool caixaIniciada = false, caixaFilialUnica = true;
  if (!AbrirLctos(empresa, filial)) return true;
  FCabecalho->Executar(empresa);

  // Cash consolidation: the company asks for it and the row's account is
  // one of its cash accounts (whose histories are then current).
  FCaixas.IniciarEmpresa(empresa, Trim(Par("pCodigoEmpresa")));
  auto contaCaixa = [&] { return FCaixas.Caixa(fConta->AsInteger()); };
  // The nature of an account's group, asked once per account of the company.
  FNaturezas.clear();
  auto devedora = [&](double conta, const std::string& classif) {
    auto [it, novo] = FNaturezas.try_emplace(static_cast<long long>(conta), 0);
    if (novo) it->second = Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(curNaturezaGrupo, empresa, conta, classif, false);
    return it->second == 1;
  };

  // One work row of the order that prints an account's debits and credits apart.
  struct TLinha {
    std::string Filial, Historico, Documento;
    TDateTime Data = 0;
    int64_t Valor = 0;  // cents
    int Chave = 0;
  };
  std::vector<TLinha> debitos, creditos;

  auto coluna5 = [&](int chave, const std::string& dcto, TDateTime data) {
    if (FIncDetalhado == 1)
      Par("R5", IntToStr(chave));
    else if (FIncDetalhado == 2)
      Par("R5", dcto);
    else if (FIncDetalhado == 3)
      Par("R5", FmtData(data));
  };
  auto etiqueta2 = [&] {
    if (TnpqLabel* e = Etq("Etiqueta2")) e->Visible = FIncDetalhado != 3;
  };
  // The account's heading; a description longer than its column goes on in
  // the lines of section 24 under it (the export keeps it whole).
  // An account's description is broken once per company: the headings of
  // one account repeat all through the book.
  FDescricoesQuebradas.clear();
  TnpqLabel* etqDescr = Etq("EtqContaDescr");
  auto cabecalhoConta = [&] {
    // Each run of an account's rows opens with its heading: an account the
    // chart lacks (the chart's row joined gives no classification, and the
    // chart holds no such account) stops the book there, named, rather than
    // print a side without its account.
    if (fClassif->IsNull() &&
        nDMSQLDataSet::PegarQtdRegistro("PLANOESPEC", "", "CODIGOEMPRESA = :pEmpresa and CONTACTB = :pConta",
                                        VarArrayOf({Variant(static_cast<long long>(empresa)),
                                                    Variant(static_cast<long long>(fConta->AsLargeInt()))})) == 0)
      Zhsfuncoes_u::RecusarContaForaDoPlano(empresa, fConta->AsLargeInt(), fChave->AsLargeInt());
    const std::string texto = fDescrConta->AsString();
    Par("R2", fClassif->AsString());
    Par("R3", fConta->AsString());
    if (Report->ExportRequested()) ExportarLinhaDetalhado(texto, Par("R2"), Par("R3"), "", "", "", "");
    auto [quebrada, nova] = FDescricoesQuebradas.try_emplace(texto);
    std::vector<std::string>& descricao = quebrada->second;
    if (nova) {
      descricao.push_back(texto);
      if (etqDescr) livros::QuebrarNaLargura(descricao, etqDescr);
    }
    Par("R1", descricao.front());
    ManterComPrimeiraLinha(10, 9, {24, int(descricao.size()) - 1});
    RepPrintSection(10);
    for (std::size_t i = 1; i < descricao.size(); ++i) {
      Par("R1", descricao[i]);
      RepPrintSection(24);
    }
  };
  auto proximoCabecalho = [&] {
    FContinuacao = false;
    cabecalhoConta();
  };
  TDateTime diaLembrado = 0;
  auto totaisDia = [&] {
    Par("R1", FmtData(diaLembrado));
    const std::string dia = " do dia " + FmtData(diaLembrado) + " da empresa " + std::to_string(empresa);
    somar(diaDeb, diaConsDeb);
    somar(diaCred, diaConsCred);
    Par("R2", TextoSoma(diaDeb, "total a débito" + dia));
    Par("R3", TextoSoma(diaCred, "total a crédito" + dia));
    diaDeb = diaCred = diaConsDeb = diaConsCred = 0;
    FSaldoDebPag = FSaldoCredPag = 0;
    TnpqLabel* e3 = Etq("Etiqueta3");
    TnpqLabel* fonte = Report->LabelByName(FIncDetalhado == 3 ? "Et_OptDet" : "Etiqueta2");
    if (e3 && fonte) {
      e3->Left = fonte->Left;
      e3->Width = fonte->Width;
      e3->Alignment = fonte->Alignment;
    }
    FContinuacao = false;
    ExportarLinhaDetalhado("Totais do Dia ", "", "", Par("R1"), "", Par("R2"), Par("R3"));
    RepPrintSection(12);
    if (FGrafico == 0 && Report->NativeCanPrintSection(11)) RepPrintSection(11);
    for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
  };
  // Prints the current line variables (section 9), feeding the page sums.
  // The amount enters the page sums with the section that shows it
  // (DoAfterSection).
  auto imprimirLinha = [&](int64_t valor, bool credito) {
    if (FGrafico == 1) (credito ? FCredPendente : FDebPendente) = valor;
    QuebrarTextoLancamento();
    RepPrintSection(9);
    Report->FecharGrupos();
  };
  auto continuacao = [&](const std::string& descr, const std::string& classif, const std::string& conta) {
    FContinuacao = true;
    Par("C1", descr);
    Par("C2", classif);
    Par("C3", conta);
  };

  cabecalhoConta();
  if (FOrdemDetalhado == 2) continuacao(fDescrConta->AsString(), fClassif->AsString(), fConta->AsString());
  std::string descr, classif, contaTxt;  // the texts of the run's account

  while (!FLctos.Eof()) {
    if (FProgresso.Contar(Report)) return false;
    const bool credito = fOrigem->AsString() == "C";
    const int64_t valor = CentavosLcto(empresa);
    const double conta = fConta->AsFloat();
    const TDateTime data = fData->AsDateTime();
    std::string estab = fCodEstab->AsString() + " - " + fApelido->AsString();
    // The account's texts, read at the first row of a run of its rows (the
    // rows of a run share the account).
    auto lerConta = [&] {
      descr = fDescrConta->AsString();
      classif = fClassif->AsString();
      contaTxt = fConta->AsString();
    };

    if (contaCaixa()) {
      if (!caixaIniciada) lerConta();
      // Cash step: the consecutive rows of a cash account on one day become
      // one debit line and one credit line with the account's histories.
      const std::string descrDeb = FCaixas.DescrDeb(), descrCred = FCaixas.DescrCred();
      somar(credito ? caixaCred : caixaDeb, valor);
      if (!caixaIniciada) {
        caixaIniciada = true;
        caixaFilial = estab;
      } else if (estab != caixaFilial) {
        caixaFilialUnica = false;
      }
      diaLembrado = data;
      FLctos.Proxima();
      if (!FLctos.Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
      continuacao(descr, classif, contaTxt);
      const bool naturezaDevedora = devedora(conta, classif);
      auto linhaCaixa = [&](bool ladoCredito) {
        const int64_t soma = ladoCredito ? caixaCred : caixaDeb;
        const std::string texto = TextoSoma(soma, std::string(ladoCredito ? "crédito" : "débito") + " de " +
                                                      descr + " do dia " + FmtData(data) + " da empresa " +
                                                      std::to_string(empresa), "###,##0.00");
        Par("R1", Nutil::MontarHist(ladoCredito ? descrCred : descrDeb, ""));
        Par("R2", FmtData(data));
        Par("R3", ladoCredito ? " " : texto);
        Par("R4", ladoCredito ? texto : " ");
        ParFilial(caixaFilialUnica ? caixaFilial : std::string());
        if (TnpqLabel* e = Etq("Etiqueta2")) e->Visible = FIncDetalhado != 3;
        Par("R5", FIncDetalhado == 3 ? FmtData(data) : "");
        if (soma != 0) {
          const std::string historico = Par("R1");
          if (FGrafico == 1) (ladoCredito ? FCredPendente : FDebPendente) = soma;
          QuebrarTextoLancamento();
          RepPrintSection(9);
          Report->FecharGrupos();
          ExportarLinhaDetalhado(historico, "", "", FmtData(data), "", ladoCredito ? " " : texto,
                                 ladoCredito ? texto : " ");
        }
        for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
      };
      linhaCaixa(!naturezaDevedora);
      linhaCaixa(naturezaDevedora);
      somar(diaConsDeb, caixaDeb);
      somar(diaConsCred, caixaCred);
      caixaDeb = caixaCred = 0;
      caixaIniciada = false;
      caixaFilialUnica = true;
      caixaFilial.clear();
      if (FLctos.Eof() || fData->AsDateTime() != data) totaisDia();
      if (!FLctos.Eof()) proximoCabecalho();
      continue;
    }

    std::string hist = Nutil::MontarHist(Trim(fDescrHist->AsString()), Trim(fCompl->AsString()));
    if (FOrdemDetalhado == 1) {
      // Grouping step: gather the rows of one account on one day.
      if (debitos.empty() && creditos.empty()) lerConta();
      (credito ? creditos : debitos)
          .push_back({std::move(estab), std::move(hist), fDcto->AsString(), data, valor, fChave->AsInteger()});
      somar(credito ? diaCred : diaDeb, valor);
      diaLembrado = data;
      FLctos.Proxima();
      if (!FLctos.Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
      continuacao(descr, classif, TextoConta(conta));
      const bool naturezaDevedora = devedora(conta, classif);
      auto imprimirTabela = [&](std::vector<TLinha>& t, bool tabelaCredito) {
        std::stable_sort(t.begin(), t.end(), [](const TLinha& a, const TLinha& b) { return a.Chave < b.Chave; });
        for (const TLinha& l : t) {
          ParFilial(l.Filial);
          Par("R1", Nutil::MontarHist(l.Historico, ""));
          Par("R2", FmtData(l.Data));
          etiqueta2();
          const std::string deb = tabelaCredito ? " " : TextoValor(l.Valor);
          const std::string cred = tabelaCredito ? TextoValor(l.Valor) : " ";
          Par("R3", deb);
          Par("R4", cred);
          coluna5(l.Chave, l.Documento, l.Data);
          if (!Report->ExportRequested()) {
            imprimirLinha(l.Valor, tabelaCredito);
            continue;
          }
          const std::string historico = Par("R1"), dataTxt = Par("R2"), col5 = Par("R5");
          imprimirLinha(l.Valor, tabelaCredito);
          // The document or key column is exported for both natures.
          ExportarLinhaDetalhado(historico, "", "", dataTxt, col5, deb, cred);
        }
      };
      if (naturezaDevedora) {
        imprimirTabela(debitos, false);
        imprimirTabela(creditos, true);
      } else {
        imprimirTabela(creditos, true);
        imprimirTabela(debitos, false);
      }
      debitos.clear();
      creditos.clear();
      if (FLctos.Eof() || fData->AsDateTime() != data) totaisDia();
      if (!FLctos.Eof()) proximoCabecalho();
      continue;
    }

    // Line step (orders 2 and 3): one printed line per row.
    Par("R1", hist);
    ParFilial(estab);
    Par("R2", FmtData(data));
    etiqueta2();
    const std::string texto = TextoValor(valor);
    const std::string deb = credito ? " " : texto, cred = credito ? texto : " ";
    Par("R3", deb);
    Par("R4", cred);
    coluna5(fChave->AsInteger(), fDcto->AsString(), data);
    const std::string col5 = Par("R5");
    imprimirLinha(valor, credito);
    ExportarLinhaDetalhado(hist, "", "", FmtData(data), col5, deb, cred);
    somar(credito ? diaCred : diaDeb, valor);
    diaLembrado = data;
    FLctos.Proxima();
    if (!FLctos.Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
    if (FLctos.Eof() || fData->AsDateTime() != data) totaisDia();
    if (!FLctos.Eof()) {
      proximoCabecalho();
      continuacao(fDescrConta->AsString(), fClassif->AsString(), fConta->AsString());
    }
  }
  return false;
}

// ---------------------------------------------------------------- simplified model

void TnRptJournal::ExportarLinhaSimplificado(const std::string& debito, const std::string& credito,
                                             const std::string& historico, const std::string& valor,
                                             const std::string& data) {
  if (!Report->ExportRequested()) return;
  try {
    DataSet->Append();
    DataSet->FieldByName("Debito")->SetAsString(debito);
    DataSet->FieldByName("Credito")->SetAsString(credito);
    DataSet->FieldByName("Historico")->SetAsString(historico);
    DataSet->FieldByName("ValorLancamento")->SetAsString(valor);
    DataSet->FieldByName("Data")->SetAsString(data);
    DataSet->Post();
  } catch (const std::exception&) {
    throw Exception("Problema ao carregar Dados para Exportação.");
  }
  Report->ExportRowPosted();
}

bool TnRptJournal::ImprimirSimplificado(int empresa, int filial) {
  FSaldoCredPag = FSaldoDebPag = 0;
  FCorZebra = 0xFFFFFF;
  int64_t totalDia = 0;  // cents
  if (!AbrirLctos(empresa, filial)) return true;
  // Variant 2 (and any value other than 1) shows the accounts' descriptions.
  const bool descricoes = FIncSimplificado != 1;
  // The chart's accounts, for the descriptions and so that an account the
  // chart lacks stops the book, named, rather than print it unexplained.
  const Variant v = VarArrayOf({Variant(static_cast<long long>(FCodigoIdioma)),
                                Variant(static_cast<long long>(empresa))});
  if (curPlanoEspec) {
    Nutildb::RefreshSQL(curPlanoEspec, v, true);
  } else {
    curPlanoEspec = Nutildb::ExecutarSQL(
        " select P.CONTACTB, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA from PLANOESPEC P  left join "
        "PLANOESPECIDIOMA I  on I.CODIGOEMPRESA = P.CODIGOEMPRESA  and I.CONTACTB = P.CONTACTB  and "
        "I.CODIGOIDIOMA = :pCodigoidioma where P.CODIGOEMPRESA = :pCodigoEmpresa order by P.CONTACTB ",
        v, true, true, -1, "", nullptr, true);
    curPlanoEspec->SetIndexFieldNames("CONTACTB");
  }
  TField* fPlanoDescr = curPlanoEspec->FieldByName("DESCRCONTA");
  auto contaTexto = [&](TField* f) -> std::string {
    if (f->IsNull()) return descricoes ? std::string() : f->AsString();
    if (!curPlanoEspec->FindKey({Variant(static_cast<long long>(f->AsLargeInt()))}))
      Zhsfuncoes_u::RecusarContaForaDoPlano(empresa, f->AsLargeInt(), fChave->AsLargeInt());
    if (!descricoes) return f->AsString();
    return f->AsString() + "  " + fPlanoDescr->AsString();
  };
  FCabecalho->Executar(empresa);
  TDateTime dataLembrada = fData->AsDateTime();
  Par("R1", FmtData(dataLembrada));
  RepPrintSection(15);
  ExportarLinhaSimplificado("", "", "", "", "Data: " + FmtData(dataLembrada));

  auto totaisDia = [&] {
    Par("R1", FmtData(dataLembrada));
    Par("R2", "");
    Par("R3", TextoSoma(totalDia, "total do dia " + FmtData(dataLembrada) + " da empresa " + std::to_string(empresa)));
    totalDia = 0;
    FSaldoCredPag = 0;
    FContinuacao = false;
    ExportarLinhaSimplificado("", Par("R3"), "Totais do Dia ", "", FmtData(dataLembrada));
    RepPrintSection(12);
  };
  const int secaoLinha = FIncSimplificado == 1 ? 14 : 22;
  while (!FLctos.Eof()) {
    for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
    Par("R1", contaTexto(fDeb));
    Par("R2", contaTexto(fCred));
    ParFilial(fCodEstab->AsString() + " - " + fApelido->AsString());
    Par("R3", Nutil::MontarHist(Trim(fDescrHist->AsString()), Trim(fCompl->AsString())));
    const int64_t valor = CentavosLcto(empresa);
    Par("R4", TextoValor(valor));
    const TDateTime data = fData->AsDateTime();
    FContinuacao = true;
    Par("C1", FmtData(data));
    const std::string deb = Par("R1"), cred = Par("R2"), hist = Par("R3"), valorTxt = Par("R4");
    QuebrarTextoLancamento();
    RepPrintSection(secaoLinha);
    Report->FecharGrupos();
    ExportarLinhaSimplificado(deb, cred, hist, valorTxt, "");
    auto onde = [&] { return "soma do dia " + FmtData(data) + " da empresa " + std::to_string(empresa); };
    SomarCentavos(totalDia, valor, onde);
    SomarCentavos(FSaldoCredPag, valor, onde);
    dataLembrada = data;
    FLctos.Proxima();
    if (!FLctos.Eof() && fData->AsDateTime() != dataLembrada) {
      const TDateTime nova = fData->AsDateTime();
      if (FGrafico == 1) totaisDia();
      FContinuacao = false;
      Par("R1", FmtData(nova));
      if (descricoes) {
        if (FGrafico != 1 || Report->NativeCanPrintSection(std::vector<int>{23, 10}))
          RepPrintSection(23);
        else
          Report->SetCSLIsPageEnd(true);
      }
      if (FGrafico == 1) {
        // A day that starts on a new page gets its date heading there.
        if (!Report->NativeCanPrintSection(std::vector<int>{15, 5})) Report->SetCSLIsPageEnd(true);
        ManterComPrimeiraLinha(15, secaoLinha);
        RepPrintSection(15);
      } else {
        ManterComPrimeiraLinha(15, secaoLinha);
        RepPrintSection(15);
        ExportarLinhaSimplificado("", "", "", "", "Data: " + FmtData(nova));
      }
    }
    if (FProgresso.Contar(Report)) break;
  }
  if (FGrafico == 1) totaisDia();
  return false;
}

}  // namespace nrw
