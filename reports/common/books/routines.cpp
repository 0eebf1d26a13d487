/*
 * Supplies the books and balance reports with what they need around the printing itself: the
 * companies to list, the dates a branch or company was active, the room for signatures, the text
 * of a balance and the cash accounts. The free functions keep nothing between calls; interval
 * texts become SQL conditions through FilterInterval and single keys are bound as parameters.
 * TContasCaixa does hold state: IniciarEmpresa must run for each company before Caixa, and the
 * history texts are read only after Caixa returns true, because they come from the row its search
 * stopped on.
 */
#include "reports/common/books/routines.h"

#include <algorithm>
#include <memory>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/catalogue/activecompany.h"

namespace nrw::livros {

bool DoParamChange(TnpqPowerParam* params, std::string& FOldCodEmpAtiva) {
  return catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(params, FOldCodEmpAtiva, false);
}

// The definition only supplies the names and kinds of the section's objects; the style is set on
// the report's live labels. A null report, or a section the definition does not have, changes
// nothing.
void AplicarEstiloSection(TnrwReport* report, int secao, int estilo) {
  if (!report) return;
  const auto& secoes = report->Definition().Sections;
  auto it = secoes.find(secao);
  if (it == secoes.end()) return;
  for (const TDefObject& o : it->second.Objects) {
    if (o.Kind != "label" && o.Kind != "memo") continue;
    // The name finds the report's object; one of the same name in another
    // section is not this section's and is left alone.
    TnpqLabel* l = report->LabelByName(o.Name);
    if (l && l->Section == secao) l->Font.Style = estilo;
  }
}

std::string FormatarSaldoNatureza(double valor, int natureza) {
  // The part before the semicolon formats positive values and zero, the part after it negative
  // ones, without a minus sign. With nature -1, 250 gives "250,00C" and -250 gives "250,00D".
  const char* mascara = natureza == 1 ? "#,##0.00D;#,##0.00C" : natureza == -1 ? "#,##0.00C;#,##0.00D" : "0.00";
  // Rounding comes before the mask so that the side is chosen on whole cents: -0.004 becomes zero
  // and takes the account's own side.
  return FormatFloat(mascara, Nutil::RoundValor(valor, 2));
}

std::vector<int> BlocoAssinaturas(TnControleAssinaturas& assinaturas, int codigoEmpresa) {
  const auto& p = assinaturas.Params();
  const int n = int(assinaturas.Assinantes(codigoEmpresa).size());
  // Adding 2 before dividing rounds up: 3 signers take one row, 4 take two.
  const int linhas = std::max(1, p.UmaPorLinha ? n : (n + 2) / 3);
  std::vector<int> bloco;
  // A spacer section of 0 or less means there is none, and no pair may be added for it.
  if (p.SecaoEspaco > 0) bloco.insert(bloco.end(), {p.SecaoEspaco, 1});
  bloco.insert(bloco.end(), {p.SecaoAssinaturas, linhas});
  return bloco;
}

std::string SqlEmpresasLivro(const std::string& empresas, const std::string& estabs, bool porFilial,
                             bool somenteComFilial, const std::string& colunaFilial) {
  std::string sql;
  // `estabs` and `colunaFilial` count only in the form by branch; the two statements by company do
  // not read them.
  if (!porFilial) {
    if (somenteComFilial) {
      // The join to ESTAB drops the companies without a branch, and "distinct" folds a company
      // with several branches back into one row.
      sql = "select distinct E.CODIGOEMPRESA ,E.NOMEEMPRESA ,CAST (0 as integer) CODIGOFILIAL from EMPRESA E, ESTAB A "
            " where E.CodigoEmpresa = A.CodigoEmpresa ";
      if (!empresas.empty()) sql += " and " + Nutilinclusao::FilterInterval({"E.CodigoEmpresa"}, empresas, {1}, false, 0);
      return sql + " order by E.CODIGOEMPRESA";
    }
    sql = "select CODIGOEMPRESA ,NOMEEMPRESA ,CAST (0 as integer) CODIGOFILIAL from EMPRESA ";
    if (!empresas.empty()) sql += " where " + Nutilinclusao::FilterInterval({"CodigoEmpresa"}, empresas, {1}, false, 0);
    return sql + " order by CODIGOEMPRESA";
  }
  // `colunaFilial` is written into the statement as the column's alias, so it must be a plain
  // name. The condition 0 = 0 lets either filter be appended or left out; these filters are called
  // with true, unlike those above, because no "and" is written here.
  sql = "select E.CODIGOEMPRESA ,E.NOMEEMPRESA ,F.CODIGOESTAB " + colunaFilial +
        ",CAST (0 as integer) LIVRO ,CAST (0 as integer) FOLHA ,CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F "
        "on E.CODIGOEMPRESA = F.CODIGOEMPRESA where 0 = 0 ";
  if (!empresas.empty()) sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, empresas, {1}, true, 1);
  if (!estabs.empty()) sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, estabs, {1}, true, 1);
  return sql + " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
}

// The dates are read as the rows hold them (not through MIN or MAX in the
// statement, which would compare a value not of its kind as a text and hand
// it over unnamed): a value that is not a day is refused naming its row.
TAtividadeFilial AtividadeFilial(int empresa, int estab) {
  // The values follow the order of the parameters in `w`, and both reads below share them.
  const Variant chave = VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(estab))});
  const std::string w = " where CODIGOEMPRESA = :pEmpresa and CODIGOESTAB = :pEstab";
  TAtividadeFilial a;
  std::unique_ptr<TnClientDataSet> historico = Nutildb::Query("select DATAHISTORICO from ESTABHISTORICO" + w, chave);
  for (historico->First(); !historico->Eof(); historico->Next()) {
    const Variant d = historico->Fields(0)->Value();
    // Null dates are passed over, so Inicio stays Null only when no history row has a date.
    if (!d.IsNull() && (a.Inicio.IsNull() || d.AsDateTime() < a.Inicio.AsDateTime())) a.Inicio = d;
  }
  // The first 7 characters of `w` are " where ", which PegarValorCampo is not given: it receives
  // the bare condition.
  a.Encerramento = nDMSQLDataSet::PegarValorCampo("ESTAB", "DATAENCERATIV", w.substr(7), chave);
  return a;
}

TAtividadeFilial AtividadeEmpresa(int empresa) {
  TAtividadeFilial a;
  bool todasEncerradas = true;
  std::unique_ptr<TnClientDataSet> filiais =
      Nutildb::Query("select DATAINICIOATIV, DATAENCERATIV from ESTAB where CODIGOEMPRESA = :pEmpresa",
                     Variant(static_cast<long long>(empresa)));
  for (filiais->First(); !filiais->Eof(); filiais->Next()) {
    const Variant inicio = filiais->Fields(0)->Value(), fim = filiais->Fields(1)->Value();
    if (!inicio.IsNull() && (a.Inicio.IsNull() || inicio.AsDateTime() < a.Inicio.AsDateTime())) a.Inicio = inicio;
    if (fim.IsNull()) todasEncerradas = false;
    else if (a.Encerramento.IsNull() || fim.AsDateTime() > a.Encerramento.AsDateTime()) a.Encerramento = fim;
  }
  // The latest closing date gathered in the loop is thrown away when a branch is still open.
  // Closings of 31 March and 30 June give 30 June; with a third branch that has no closing date
  // the result is Null.
  if (!todasEncerradas || filiais->IsEmpty()) a.Encerramento = Variant();
  return a;
}

bool VersoEmBrancoDevido(int empresa, int estab, int tipoLivro, int paginasDoLivro) {
  const Variant fv = nDMSQLDataSet::PegarValorCampo(
      "CONTROLELIVRO", "FRENTEVERSO", "CODIGOEMPRESA = :pEmpresa AND CODIGOESTAB = :pEstab AND TIPOLIVRO = :pTipo",
      VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(estab)),
                  Variant(static_cast<long long>(tipoLivro))}));
  // A Null FRENTEVERSO counts as one-sided. With the value 1, a book of 7 pages is due a blank
  // back, one of 8 or of 0 pages is not.
  return !fv.IsNull() && fv.AsInteger() == 1 && paginasDoLivro % 2 != 0;
}

bool TContasCaixa::IniciarEmpresa(int empresa, const std::string& empresas) {
  FEmpresa = empresa;
  // The remembered answers are keyed by account alone, so they must not outlive the company: the
  // same number can be a cash account in one and not in the next.
  FContasVistas.clear();
  const Variant v = nDMSQLDataSet::PegarValorCampo("CFGEMPRESACTB", "CONSOLIDACONTACAIXA", "CODIGOEMPRESA = :pEmp",
                                                   VarArrayOf({Variant(static_cast<long long>(empresa))}));
  FConsolida = !v.IsNull() && v.AsInteger() == 1;
  // Once loaded, the set is reused and `empresas` is not looked at again; a run over other
  // companies needs Liberar first.
  if (FConsolida && !FContas) {
    // The set covers every company of the run.
    std::string sql =
        "select DEF.CODIGOEMPRESA, DEF.CONTACTB, HD.DESCRHISTCTB DESCRDEB, HC.DESCRHISTCTB DESCRCRED from "
        "DEFPLANOESPEC DEF left join HISTORICOCTB HD on DEF.CODIGOHISTCTBDEB = HD.CODIGOHISTCTB left join "
        "HISTORICOCTB HC on DEF.CODIGOHISTCTBCRED = HC.CODIGOHISTCTB where DEF.TIPOCONTA = 3 ";
    if (!empresas.empty())
      sql += Nutilinclusao::FilterInterval({"DEF.CODIGOEMPRESA"}, empresas, {1}, true, 6) + "\r\n";
    sql += "order by DEF.CODIGOEMPRESA, DEF.CONTACTB";
    FContas = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
    // FindKey in Caixa searches by this index, so its values must come in this order, company then
    // account.
    FContas->SetIndexFieldNames("CODIGOEMPRESA;CONTACTB");
    // These fields belong to FContas and follow its current row; they are valid only as long as
    // that set lives.
    FDescrDeb = FContas->FieldByName("DESCRDEB");
    FDescrCred = FContas->FieldByName("DESCRCRED");
  }
  return FConsolida;
}

bool TContasCaixa::Caixa(long long conta) {
  if (!FConsolida || !FContas) return false;
  // A new account enters as true only provisionally; the search below stores the real answer.
  auto [it, novo] = FContasVistas.try_emplace(conta, true);
  // Only a known "no" returns early. A known cash account is searched for again, because FindKey
  // also moves the set to its row, and DescrDeb and DescrCred would otherwise give another
  // account's texts.
  if (!novo && !it->second) return false;
  it->second = FContas->FindKey({Variant(static_cast<long long>(FEmpresa)), Variant(conta)});
  return it->second;
}

// The destructor calls this too, so it also runs when nothing was loaded. The field pointers are
// cleared because they pointed into the destroyed set.
void TContasCaixa::Liberar() {
  Nutildb::DestruirSQL(FContas);
  FDescrDeb = FDescrCred = nullptr;
  FConsolida = false;
  FContasVistas.clear();
}

}  // namespace nrw::livros
