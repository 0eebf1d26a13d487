// Journal: the entry queries of both models (with the zeroing entries of the
// functional currency) and their reading one calendar month at a time, a
// block of rows at a time; the cash accounts of the consolidation and the
// amount conversion.
#include "reports/books/nRptJournal/diario.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "host/books/utilmoeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"

namespace nrw {

// The amount as the book prints it, in cents: day totals and page sums add
// the printed amounts, so they always agree with their lines. An amount
// beyond what an amount column holds, as stored or converted, is refused
// naming the entry.
int64_t TnRptJournal::CentavosLcto(int empresa) {
  auto onde = [&] {
    return "lançamento de chave " + fChave->AsString() + " de " + FmtData(fData->AsDateTime()) + " da empresa " +
           std::to_string(empresa) + ", coluna " + CampoValorLcto();
  };
  double v = fValor->AsFloat();
  ValorEmCentavos(v, onde);
  if (FCodigoMoeda != 0 && !FGerarSaldoMoedaFuncional)
    v = Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetCotacao(FDataFinal).ConverterValorEmMoeda(v);
  return ValorEmCentavos(Nutil::RoundValor(v, 2), onde);
}

std::string TnRptJournal::TextoSoma(int64_t centavos, const std::string& oQue, const char* mascara) const {
  ConferirSoma(centavos, [&] { return oQue; });
  return FormatFloat(mascara, double(centavos) / 100.0);
}

std::string TnRptJournal::CondicaoFilial() const {
  if (FImpRelCadaFilial) return "and L.CODIGOESTAB   = :pCodigoEstab ";
  std::string f = Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, FCodigoEstabParam, {1}, true, 0);
  return f.empty() ? "" : f + " ";
}

std::string TnRptJournal::MontarSQLDetalhado() const {
  const std::string valor = CampoValorLcto();
  const std::string filial = CondicaoFilial();
  auto lado = [&](const char* origem, const char* conta) {
    const std::string c = conta;
    // Every side with an account, the chart's row left joined: an account
    // the chart lacks reaches the book (no classification), which refuses it
    // by name. The period's last day is read whole (before the next day), so
    // that a day stored with more after it is read, and refused, too.
    return std::string("select CAST('") + origem + "' as varChar(1)) ORIGEM, L.CHAVELCTOCTB, L.DATALCTOCTB, L." + c +
           " CONTACTB, L." + valor +
           " VALORLCTOCTB, H.DESCRHISTCTB, L.COMPLHIST, L.NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) "
           "DESCRCONTA, P.CLASSIFCONTA, E.CODIGOESTAB, E.APELIDOESTAB from LCTOCTB L left join HISTORICOCTB H on "
           "L.CODIGOHISTCTB = H.CODIGOHISTCTB left join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L." +
           c +
           " = P.CONTACTB left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = "
           "P.CONTACTB and I.CODIGOIDIOMA = :pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and "
           "L.CODIGOEMPRESA = E.CODIGOEMPRESA where L.DATALCTOCTB >= :pDataInicial and L.DATALCTOCTB < "
           ":pDiaSeguinte and L.CODIGOEMPRESA = :pCodigoEmpresa and L." +
           c + " is not null " + filial + "and L." + valor + " > 0 ";
  };
  // The two sides never hold the same row (the side letter differs, and an
  // entry is one row of a side: its key is unique in the company and every
  // join meets one row at most), so they are appended without the duplicate
  // check that makes both engines sort the rows twice. With the zeroing
  // entries the statement ends in a union that checks the whole set.
  std::string sql = lado("D", "CONTACTBDEB") + (FGerarSaldoMoedaFuncional ? "union " : "union all ") +
                    lado("C", "CONTACTBCRED");
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLZeramentoDetalhado();
  if (FOrdemDetalhado == 1)
    sql += " order by 3, 1 Desc, 2";
  else if (FOrdemDetalhado == 2)
    sql += " order by 3, 2, 1 Desc";
  else  // an account's rows of a day by entry key, debit first: the same book on every engine
    sql += " order by 3, 10, 9, 2, 1 Desc";
  return sql;
}

std::string TnRptJournal::MontarSQLZeramentoDetalhado() const {
  const std::string filial = CondicaoFilial();
  auto lado = [&](const char* origem, const char* conta) {
    const std::string c = conta;
    return std::string("select CAST('") + origem + "' as varChar(1)) Origem, L.CHAVEZERAMENTO ChaveLctoCtb, " +
           "L.DATAZERAMENTO DataLctoCtb, L." + c +
           " ContaCtb, L.VALORZERAMENTO ValorLctoCtb, H.DESCRHISTCTB, L.COMPLHIST, cast('' as varchar(20)) "
           "NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA, P.CLASSIFCONTA, E.CODIGOESTAB, "
           "E.APELIDOESTAB from ZERAMENTOCTBMOEDA L left join HISTORICOCTB H on L.CODIGOHISTCTB = "
           "H.CODIGOHISTCTB left join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L." +
           c +
           " = P.CONTACTB left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = "
           "P.CONTACTB and I.CODIGOIDIOMA = :pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and "
           "L.CODIGOEMPRESA = E.CODIGOEMPRESA where L.DATAZERAMENTO >= :pDataInicial and L.DATAZERAMENTO < "
           ":pDiaSeguinte and L.CODIGOEMPRESA = :pCodigoEmpresa and L." +
           c + " is not null " + filial;
  };
  return lado("D", "CONTACTBDEB") + "union " + lado("C", "CONTACTBCRED");
}

std::string TnRptJournal::MontarSQLSimplificado() const {
  const std::string valor = CampoValorLcto();
  const std::string filial = FImpRelCadaFilial ? "and L.CODIGOESTAB = :pCodigoEstab " : CondicaoFilial();
  std::string sql = "select L.CODIGOEMPRESA, L.DATALCTOCTB, L.CONTACTBDEB, L.CONTACTBCRED, L." + valor +
                    " VALORLCTOCTB, H.DESCRHISTCTB, L.COMPLHIST, L.CHAVELCTOCTB, E.CODIGOESTAB, E.APELIDOESTAB "
                    "from LCTOCTB L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB left join ESTAB E "
                    "on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = E.CODIGOEMPRESA where DATALCTOCTB >= "
                    ":pDataInicial and DATALCTOCTB < :pDiaSeguinte and L.CODIGOEMPRESA = :pCodigoEmpresa " +
                    filial + "and L." + valor + " > 0 ";
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLZeramentoSimplificado();
  return sql + "order by 1, 2, 8";
}

std::string TnRptJournal::MontarSQLZeramentoSimplificado() const {
  const std::string filial = FImpRelCadaFilial ? "and L.CODIGOESTAB = :pCodigoEstab " : CondicaoFilial();
  return "select L.CODIGOEMPRESA, L.DATAZERAMENTO DataLctoCtb, L.CONTACTBDEB, L.CONTACTBCRED, L.VALORZERAMENTO "
         "ValorLctoCtb, H.DESCRHISTCTB, L.COMPLHIST, L.CHAVEZERAMENTO ChaveLctoCtb, E.CODIGOESTAB, E.APELIDOESTAB "
         "from ZERAMENTOCTBMOEDA L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB left join ESTAB E "
         "on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = E.CODIGOEMPRESA where DATAZERAMENTO >= "
         ":pDataInicial and DATAZERAMENTO < :pDiaSeguinte and L.CODIGOEMPRESA = :pCodigoEmpresa " +
         filial;
}

// ---------------------------------------------------------------- reading, one month at a time

// The marker values of the entry query in the order of their first
// appearance: the detailed query names the language first; the period ends
// before the day after its last.
Variant TnRptJournal::ValoresLctos(int empresa, int filial, TDateTime ini, TDateTime fim) const {
  VariantArray v;
  if (FModelo != 2) v.push_back(Variant(static_cast<long long>(FCodigoIdioma)));
  v.push_back(Variant::Date(ini));
  v.push_back(Variant::Date(DiaSeguinte(fim)));
  v.push_back(Variant(static_cast<long long>(empresa)));
  if (FImpRelCadaFilial) v.push_back(Variant(static_cast<long long>(filial)));
  return VarArrayOf(v);
}

// The fields of the entry query, bound on the reader: a month's statement
// reads into a table of its own.
void TnRptJournal::LocalizarCamposLctos() {
  FLctos.Ligar(fData, "DataLctoCtb");
  FLctos.Ligar(fValor, "ValorLctoCtb");
  FLctos.Ligar(fDescrHist, "DescrHistCtb");
  FLctos.Ligar(fCompl, "ComplHist");
  FLctos.Ligar(fCodEstab, "CodigoEstab");
  FLctos.Ligar(fApelido, "ApelidoEstab");
  FLctos.Ligar(fChave, "ChaveLctoCtb");
  if (FModelo == 2) {
    FLctos.Ligar(fDeb, "ContaCtbDeb");
    FLctos.Ligar(fCred, "ContaCtbCred");
    return;
  }
  FLctos.Ligar(fOrigem, "Origem");
  FLctos.Ligar(fConta, "ContaCtb");
  FLctos.Ligar(fDcto, "NumeroDcto");
  FLctos.Ligar(fDescrConta, "DescrConta");
  FLctos.Ligar(fClassif, "ClassifConta");
}

// The entry query's text, built at the first run and again whenever the
// functional-currency option, the per-branch mode or the model differs from
// the one it was built with.
const std::string& TnRptJournal::SQLLctos() {
  if (FSQLLctos.empty() || FSQLMoedaFuncional != FGerarSaldoMoedaFuncional || FSQLPorFilial != FImpRelCadaFilial ||
      FSQLModelo2 != (FModelo == 2)) {
    FSQLLctos = FModelo == 2 ? MontarSQLSimplificado() : MontarSQLDetalhado();
    FSQLMoedaFuncional = FGerarSaldoMoedaFuncional;
    FSQLPorFilial = FImpRelCadaFilial;
    FSQLModelo2 = FModelo == 2;
  }
  return FSQLLctos;
}

// The rows of the entry query an entry gives: the detailed model prints its
// two sides apart, the simplified one a row.
int TnRptJournal::LinhasPorLancamento() const { return FModelo == 2 ? 1 : 2; }

// The rows of every company row of the run, estimated before the first from
// one grouped statement over the run's companies (each one's entries of the
// period, read from the company-and-date index): the progress counts the
// run's rows as one, each company row its share. A branch row
// counts its branch's entries, a company row those of the branches the
// parameters select; the clipping of a row's period by its branches'
// activity is left to the row, which fills its share whatever it holds.
void TnRptJournal::PlanejarProgresso(TDateTime inicio, TDateTime fim) {
  TField* fEmp = cdsLivroDiario->FieldByName("CODIGOEMPRESA");
  TField* fFil = cdsLivroDiario->FieldByName("CODIGOFILIAL");
  TField* fIndice = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("INDICE") : nullptr;
  std::set<int> empresas;
  for (cdsLivroDiario->First(); !cdsLivroDiario->Eof(); cdsLivroDiario->Next()) empresas.insert(fEmp->AsInteger());
  std::string lista;
  for (int e : empresas) lista += (lista.empty() ? "" : ", ") + IntToStr(e);
  // By branch only where a row reads some of a company's branches: grouped
  // by the company alone the count follows the index without a sort (0
  // stands for every branch).
  const bool porEstab = FImpRelCadaFilial || !Trim(FCodigoEstabParam).empty();
  const std::string estab = porEstab ? "CODIGOESTAB" : "0";
  std::map<std::pair<int, int>, int64_t> porFilial;
  std::unique_ptr<TnClientDataSet> contagem = Nutildb::Query(
      "select CODIGOEMPRESA, " + estab + ", count(*) from LCTOCTB where CODIGOEMPRESA in (" + lista +
          ") and DATALCTOCTB between :pDataInicial and :pDataFinal group by CODIGOEMPRESA" +
          (porEstab ? ", CODIGOESTAB" : ""),
      VarArrayOf({Variant::Date(std::floor(inicio)), Variant::Date(std::floor(fim))}));
  for (contagem->First(); !contagem->Eof(); contagem->Next())
    porFilial[{contagem->Fields(0)->AsInteger(), contagem->Fields(1)->AsInteger()}] = contagem->Fields(2)->AsLargeInt();
  // The branches a company row reads (a malformed selection is refused by
  // the row's own statement).
  std::vector<Nctbsfuncoes_u::TnFaixa> filiais;
  try {
    filiais = Nctbsfuncoes_u::LerIntervaloNumerico(FCodigoEstabParam);
  } catch (const EConvertError&) {
  }
  std::vector<int64_t> estimativas;
  for (cdsLivroDiario->First(); !cdsLivroDiario->Eof(); cdsLivroDiario->Next()) {
    const int ce = fEmp->AsInteger(), cb = fFil->AsInteger();
    int64_t n = 0;
    if (fIndice && (fIndice->AsInteger() == 0 || fIndice->AsInteger() == -1)) {
      // a row the run leaves out
    } else if (cb != 0) {
      auto it = porFilial.find({ce, cb});
      if (it != porFilial.end()) n = it->second;
    } else {
      for (auto it = porFilial.lower_bound({ce, INT_MIN}); it != porFilial.end() && it->first.first == ce; ++it)
        if (filiais.empty() || Nctbsfuncoes_u::FaixaContem(filiais, it->first.second)) n += it->second;
    }
    estimativas.push_back(n * LinhasPorLancamento());
  }
  FProgresso.Planejar(std::move(estimativas));
}

// Splits the company row's period into the calendar months that have
// entries (one query for the whole period reads the days with entries, so
// an end date typed years ahead costs nothing) and opens the reading of
// their entry queries, one month after another, on the first month that
// has rows. False when the period has none.
bool TnRptJournal::AbrirLctos(int empresa, int filial) {
  FLctos.Fechar();
  const TDateTime primeiro = std::floor(FDataInicial), ultimo = std::floor(FDataFinal);
  if (primeiro > ultimo) return false;
  VariantArray v = {Variant::Date(primeiro), Variant::Date(DiaSeguinte(ultimo)),
                    Variant(static_cast<long long>(empresa))};
  if (FImpRelCadaFilial) v.push_back(Variant(static_cast<long long>(filial)));
  const Variant valores = VarArrayOf(v);
  std::set<std::pair<int, int>> meses;
  int64_t lancamentos = 0;  // of the period, for the progress
  auto lerDias = [&](const char* tabela, const char* campo) {
    const std::string c = std::string("L.") + campo;
    std::unique_ptr<TnClientDataSet> dias = Nutildb::Query(
        "select " + c + ", count(*) from " + tabela + " L where " + c + " >= :pDataInicial and " + c +
            " < :pDiaSeguinte and " +
            "L.CODIGOEMPRESA = :pCodigoEmpresa " + CondicaoFilial() + "group by " + c,
        valores);
    TField* dia = dias->Fields(0);
    TField* quantos = dias->Fields(1);
    for (dias->First(); !dias->Eof(); dias->Next()) {
      if (dia->IsNull()) continue;
      lancamentos += quantos->AsLargeInt();
      int a, m, d;
      DecodeDate(dia->AsDateTime(), a, m, d);
      meses.insert({a, m});
    }
  };
  lerDias("LCTOCTB", "DATALCTOCTB");
  if (FGerarSaldoMoedaFuncional) lerDias("ZERAMENTOCTBMOEDA", "DATAZERAMENTO");
  FProgresso.LinhasDaParte(lancamentos * LinhasPorLancamento());
  livros::TLinhasLivro::TPeriodos janelas;
  for (const auto& [a, m] : meses)
    janelas.emplace_back(std::max(primeiro, EncodeDate(a, m, 1)), std::min(ultimo, EncodeDate(a, m, DaysInMonth(a, m))));
  if (janelas.empty()) return false;
  const bool aberto = FLctos.AbrirPeriodos(SQLLctos(), std::move(janelas), [this, empresa, filial](TDateTime ini, TDateTime fim) {
    return ValoresLctos(empresa, filial, ini, fim);
  });
  LocalizarCamposLctos();
  return aberto;
}

}  // namespace nrw
