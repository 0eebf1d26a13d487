/*
 * Cuts rich texts into printable pieces and prints them, followed by the tables that the
 * definition's script variables ask for. ImprimirNotas drives it row by row: it stores the
 * company, prints the text, publishes the row's key as layout variables and only then runs the
 * scripts, whose answers choose the tables. DividirRTF is a pure text function and leans on the
 * small scanning helpers at the top. The tables share the layout variables "R1" to "R6" and
 * "pParenteses", so a value set for one stays until another overwrites it. The query datasets are
 * opened at first use and refreshed for later rows and companies.
 */
#include "reports/common/statements/note_text.h"

#include <algorithm>
#include <map>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtf.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw::demonstracoes {

const char* const kMsgNotaExtensa =
    "Nota técnica muito extensa, dificultando a apresentação em forma gráfica. Gerar a mesma em texto simples no "
    "caminho: Relatórios \\ Contábeis \\ Demonstrações Contábeis (Texto)\\Demonstração Notas Explicativas.";

namespace {

enum TSecaoNota { secMemo = 8, secEspaco = 9, secPlanilha = 13, secSocio = 15, secLancamento = 19 };

// Compares with four fixed characters, so neither the locale nor the bytes of an accented UTF-8
// letter can make anything else count as blank.
bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Looks at the half-open range [de, ate), with the end clipped to the text's size. An empty range
// counts as blank.
bool TextoEmBranco(const std::string& s, std::size_t de = 0, std::size_t ate = std::string::npos) {
  ate = std::min(ate, s.size());
  for (std::size_t i = de; i < ate; ++i)
    if (!Branco(s[i])) return false;
  return true;
}

// A backslash that escapes the next character (a backslash or a brace):
// both are passed over, in every pass.
bool Escape(const std::string& s, std::size_t i) {
  // A backslash that ends the text has no partner and is not an escape, hence the bound test
  // before s[i + 1] is read.
  return s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '{' || s[i + 1] == '}');
}

bool Letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// At a backslash: the control word after it (lower case, "" when no letter
// follows), then an optional "-", digits and blanks skipped; gives the
// position after them.
std::size_t LerPalavraControle(const std::string& s, std::size_t pos, std::string& palavra) {
  // At "\fs24 abc" this gives "fs" and the position of "a". At "\'e9" it gives "" and the position
  // of the apostrophe, so the hex digits are later passed as ordinary characters.
  std::size_t i = pos + 1;
  palavra.clear();
  while (i < s.size() && Letra(s[i])) palavra += char(std::tolower(static_cast<unsigned char>(s[i++])));
  if (i < s.size() && s[i] == '-') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  while (i < s.size() && Branco(s[i])) ++i;
  return i;
}

std::string Quatro(int n) { return FormatFloat("0000", n); }

}  // namespace

// Walks the bytes by UTF-8 sequence: "aé" is three bytes and counts 2, an emoji of four bytes
// counts 2 as well.
std::size_t TamanhoUtf16(const std::string& texto) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texto.size();) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    // The top bits of the lead byte give the sequence's length: 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A continuation byte found in lead position gets 0 and is treated as invalid.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valido = len > 0 && i + len <= texto.size();
    for (std::size_t k = 1; valido && k < len; ++k)
      valido = (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80;
    // Only one byte is passed over, so that a valid sequence starting right after the bad byte is
    // still recognised.
    if (!valido) {
      ++n;
      ++i;
      continue;
    }
    // Four-byte sequences encode code points above U+FFFF, which UTF-16 stores as a surrogate
    // pair.
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

// Works in two stages: the first finds the body group and separates it from the header, the second
// walks the body once and cuts it after suitable "\par" words. When the groups do not have the
// expected shape, the text comes back uncut.
std::vector<std::string> DividirRTF(const std::string& texto) {
  // 1. The body group: the last group opened at depth 2.
  std::size_t inicioCorpo = std::string::npos;
  int nivel = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (Escape(texto, i)) {
      // Steps over the escaped character too; a literal brace in the text would otherwise shift
      // the level.
      ++i;
      continue;
    }
    if (texto[i] == '{') {
      // Each later group at this depth overwrites the position, so font and colour tables that
      // stand before the body end up in the header.
      if (++nivel == 2) inicioCorpo = i;
    } else if (texto[i] == '}') {
      --nivel;
    }
  }
  if (inicioCorpo == std::string::npos) return {texto};
  // 2. Its end.
  std::size_t fimCorpo = std::string::npos;
  // The body's own opening brace is already counted, so the level returns to 0 exactly at its
  // closing brace.
  nivel = 1;
  for (std::size_t i = inicioCorpo + 1; i < texto.size(); ++i) {
    if (Escape(texto, i)) {
      ++i;
      continue;
    }
    if (texto[i] == '{') {
      ++nivel;
    } else if (texto[i] == '}' && --nivel == 0) {
      fimCorpo = i;
      break;
    }
  }
  if (fimCorpo == std::string::npos) return {texto};
  // 3. Header and body; what follows the body group is not carried.
  const std::string cabecalho = texto.substr(0, inicioCorpo);
  // The body is kept without its braces. The header still has the outermost group open, which is
  // why each piece below is closed with "}}": one brace for the body, one for the document.
  const std::string corpo = texto.substr(inicioCorpo + 1, fimCorpo - inicioCorpo - 1);

  // 4. The pieces.
  std::vector<std::string> partes;
  // inicioParte, paragrafos, tabelaFechada and formatoDaParte describe the piece being collected;
  // fecharParte resets them together.
  std::size_t inicioParte = 0;
  int paragrafos = 0;
  bool emTabela = false, tabelaFechada = false;
  // The character formatting the body sets outside any group of its own
  // (font, size, colour, bold, italic, underline), as it stands where a
  // piece is cut: the next piece begins with it, so the text after a cut (a
  // table's end among them) keeps the font in force before it. A table's
  // own settings do not count.
  std::map<std::string, std::string> formato;
  std::string formatoDaParte;
  // Joins the stored words in the map's key order and ends with one blank, for instance
  // "\b\f1\fs20 ". The blank delimits the last word; without it, text such as "10 dias" would be
  // read as part of the number. No formatting gives "" without a blank.
  auto formatoAtual = [&]() {
    std::string f;
    for (const auto& [nome, texto] : formato) f += texto;
    return f.empty() ? f : f + " ";
  };
  int profundidade = 0;
  // Where a table ends, the formatting in force before it comes back
  // ("\plain" and the body's own words), at these places of the body.
  std::vector<std::pair<std::size_t, std::string>> restauracoes;
  std::string formatoAntesDaTabela;
  // Copies body[de, ate) and inserts each restoration at its place. The places were recorded in
  // scan order, so they rise and de can simply move forward. As the range is half-open, a
  // restoration falls into one piece only.
  auto trecho = [&](std::size_t de, std::size_t ate) {
    std::string t;
    for (const auto& [pos, texto] : restauracoes)
      if (pos >= de && pos < ate) {
        t += corpo.substr(de, pos - de) + texto;
        de = pos;
      }
    return t + corpo.substr(de, ate - de);
  };
  // Ends the current piece at pos. A piece of nothing but blanks is dropped, but the start still
  // moves on. Control words are not blanks, so a piece made of empty paragraphs is kept.
  auto fecharParte = [&](std::size_t pos) {
    if (!TextoEmBranco(corpo, inicioParte, pos)) {
      const std::string peca = trecho(inicioParte, pos);
      const std::size_t p = peca.find_first_not_of(" \t\r\n");
      // A piece that opens with a table starts from "\pard\plain" instead of the carried
      // formatting, so the font of the text before it does not reach into the table. The 9 is the
      // length of "\tblstart".
      if (p != std::string::npos && peca.compare(p, 9, "\\tblstart") == 0)
        partes.push_back(cabecalho + "{\\pard\\plain " + peca + "}}");
      else
        partes.push_back(cabecalho + "{" + formatoDaParte + peca + "}}");
    }
    inicioParte = pos;
    // Taken at the cut, after the finished piece has used the old value. Swapping the two would
    // give a piece the formatting of its end instead of that of its beginning.
    formatoDaParte = formatoAtual();
    paragrafos = 0;
    tabelaFechada = false;
  };
  std::string palavra;
  for (std::size_t i = 0; i < corpo.size();) {
    if (Escape(corpo, i)) {
      i += 2;
      continue;
    }
    // Counts groups inside the body only: 0 means directly in the body, where formatting lasts
    // beyond a cut. Formatting set in a nested group ends with that group and is not recorded.
    if (corpo[i] == '{') ++profundidade;
    else if (corpo[i] == '}') --profundidade;
    if (corpo[i] != '\\') {
      ++i;
      continue;
    }
    const std::size_t depois = LerPalavraControle(corpo, i, palavra);
    if (profundidade == 0 && !emTabela) {
      static const char* const kFormato[] = {"f", "fs", "cf", "b", "i", "ul", "ulnone"};
      if (palavra == "plain") {
        formato.clear();
      } else if (std::find(std::begin(kFormato), std::end(kFormato), palavra) != std::end(kFormato)) {
        std::string texto = corpo.substr(i, depois - i);
        // The blanks that LerPalavraControle skipped are taken off here; formatoAtual adds the
        // single one needed after the last word.
        texto.erase(texto.find_last_not_of(" \t\r\n") + 1);
        formato[palavra == "ulnone" ? "ul" : palavra] = texto;
      }
    }
    if (palavra == "tblstart") {
      // Saved only at the outer start: a second "\tblstart" before the end must not replace the
      // formatting to come back to.
      if (!emTabela) formatoAntesDaTabela = formatoAtual();
      emTabela = true;
    } else if (palavra == "tblend") {
      if (emTabela && !formatoAntesDaTabela.empty()) {
        std::string f = formatoAntesDaTabela;
        f.pop_back();  // its closing blank: the word that follows delimits it
        // The place is right after the letters of "\tblend", before any blank. With "\fs20" in
        // force, "\tblend\par" is printed as "\tblend\plain\fs20\par".
        restauracoes.emplace_back(i + 1 + palavra.size(), "\\plain" + f);
      }
      emTabela = false;
      // The cut waits for the next "\par" outside a table, so the table and the paragraph mark
      // that closes it stay in the same piece.
      tabelaFechada = true;
    } else if (palavra == "par" && !emTabela) {
      ++paragrafos;
      // The length is counted in bytes of the body, control words included, and is tested only at
      // a paragraph's end. A single long paragraph or table can therefore exceed 4000; nothing is
      // cut in its middle.
      if (tabelaFechada || paragrafos >= 12 || depois - inicioParte >= 4000) fecharParte(depois);
    }
    i = std::max(depois, i + 1);
  }
  // 5. The rest.
  if (inicioParte < corpo.size() && !TextoEmBranco(corpo, inicioParte))
    partes.push_back(cabecalho + "{" + formatoDaParte + trecho(inicioParte, corpo.size()) + "}}");
  // 6. One piece prints the text as it came.
  if (partes.size() <= 1) return {texto};
  return partes;
}

std::string RTFParaTexto(const std::string& texto) {
  if (Trim(texto).empty()) return "";
  return Nutilrtf::RTFToTXT(texto);
}

// ---------------------------------------------------------------------------

TnImpressaoNotas::TnImpressaoNotas(TnrwReport* report, TModoNota modo, TnCtbDMPlanilha* planilha)
    : FReport(report), FModo(modo), FPlanilha(planilha) {
  TnpqSchema* s = report->Schema();
  ixctbVSetEmpresa = s->RepVar("ctbVSetEmpresa");
  ixctbVReplicacao = s->RepVar("ctbReplicacao");
  ixctbVSocios = s->RepVar("ctbSocios");
  ixctbVSociosAtivos = s->RepVar("ctbSociosAtivos");
  ixctbLan = s->RepVar("ctbLan");
}

TnImpressaoNotas::~TnImpressaoNotas() = default;

// A variable the definition lacks answers "" (no table).
std::string TnImpressaoNotas::Rodar(int handle, const std::vector<std::string>& args) {
  return handle < 0 ? std::string() : FReport->Schema()->Run(handle, args);
}

// Prefixes the message with the company that ImprimirNotas stored, its code padded to four digits:
// 12 appears as "0012".
void TnImpressaoNotas::Aviso(const std::string& texto) {
  FReport->MsgMensagem(1, "Empresa: " + Quatro(FEmpresa) + " " + FNomeEmpresa + " - " + texto);
}

void TnImpressaoNotas::ImprimirNotas(TnClientDataSet* ds, TTipoNota tipo, int empresa, const std::string& nomeEmpresa) {
  if (!ds || ds->IsEmpty()) return;
  // Stored before any script or table runs, because Aviso and the table queries read the company
  // from these fields.
  FEmpresa = empresa;
  FNomeEmpresa = nomeEmpresa;
  Rodar(ixctbVSetEmpresa, {IntToStr(empresa)});
  TField* fTexto = ds->Fields(0);
  // The key fields are optional. A dataset with the text alone still prints, and its rows then
  // have an empty key.
  TField* fChave1 = ds->FieldCount() > 1 ? ds->Fields(1) : nullptr;
  TField* fChave2 = ds->FieldCount() > 2 ? ds->Fields(2) : nullptr;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    ImprimirTexto(fTexto->AsString());
    // The row the tables belong to, named for the scripts.
    std::string chave;
    if (tipo == tnGeral) {
      chave = fChave1 ? Trim(fChave1->AsString()) : "";
    } else if (fChave1 && fChave2 && !fChave1->IsNull()) {
      // A note dated 31 December 2023 with sequence 2 gets "2023-12-31/2". The fixed format keeps
      // the key independent of the regional date settings; a null date leaves it empty.
      chave = FormatDateTime("yyyy-mm-dd", fChave1->AsDateTime()) + "/" + Trim(fChave2->AsString());
    }
    Var("ctbNotaTipo", IntToStr(int(tipo)));
    Var("ctbNotaEmpresa", IntToStr(empresa));
    Var("ctbNotaChave", chave);
    ImprimirPlanilha();
    if (Rodar(ixctbVSocios, {"1"}) == "1") ImprimirSocios(false);
    if (Rodar(ixctbVSociosAtivos, {"1"}) == "1") ImprimirSocios(true);
    ImprimirLancamentos();
  }
}

// The class of the "Memo" object decides the path: anything but a rich memo gets converted plain
// text in a single band, and the length limit applies to the rich memo only.
void TnImpressaoNotas::ImprimirTexto(const std::string& texto) {
  const int ix = FReport->GetObjectNameIndex("Memo");
  TnpqObject* memo = ix >= 0 ? FReport->GetObjects(ix) : nullptr;
  if (!memo) throw Exception("O relatório não tem o objeto \"Memo\".");
  const bool rico = dynamic_cast<TnpqRichMemo*>(memo) != nullptr;
  if (!rico) {
    FReport->SetNativeObjCaption("Memo", FModo == TModoNota::Partes ? Nutilrtf::RTFToTXT(texto) : RTFParaTexto(texto));
    FReport->RepPrintSection(secEspaco);
    FReport->RepPrintSection(secMemo);
    return;
  }
  // Tested before the spacer prints, so nothing of a text that is too long reaches the page.
  // Exactly kLimiteNotaRica units still pass.
  if (TamanhoUtf16(texto) > kLimiteNotaRica) throw Exception(kMsgNotaExtensa);
  if (FModo == TModoNota::Inteiro) {
    FReport->SetNativeObjCaption("Memo", texto);
    FReport->RepPrintSection(secEspaco);
    FReport->RepPrintSection(secMemo);
    return;
  }
  // The spacer precedes the first chunk only; the others follow directly, so that the cuts do not
  // show as gaps.
  bool primeira = true;
  for (const std::string& parte : DividirRTF(texto)) {
    FReport->SetNativeObjCaption("Memo", parte);
    if (primeira) FReport->RepPrintSection(secEspaco);
    primeira = false;
    FReport->RepPrintSection(secMemo);
  }
}

// With the reference "c1.1;0;7;1", variant 1 of sheet 7 is printed using its first value column,
// for the rows whose classification begins with "1.1". A malformed reference, an absent sheet or
// an absent column gives a warning and no table; the run goes on.
void TnImpressaoNotas::ImprimirPlanilha() {
  const std::string referencia = Rodar(ixctbVReplicacao, {});
  if (referencia.empty()) return;
  const std::vector<std::string> e = Nutil::StrToStrArray(referencia, ";");
  int seletor = 0, planilha = 0, variante = 0;
  if (e.size() != 4 || !TryStrToInt(Trim(e[1]), seletor) || !TryStrToInt(Trim(e[2]), planilha) ||
      !TryStrToInt(Trim(e[3]), variante)) {
    Aviso("referência de planilha inválida '" + TextoParaMensagem(referencia) +
          "' (esperado chave;coluna;planilha;variante); a tabela não foi impressa.");
    return;
  }
  TnClientDataSet* ds = FPlanilha ? FPlanilha->PegarDS(planilha, variante, -1) : nullptr;
  if (!ds) {
    Aviso("a planilha " + IntToStr(planilha) + " (variante " + IntToStr(variante) +
          ") não existe; a tabela não foi impressa.");
    return;
  }
  // The selector is taken as an unsigned byte, 0-based.
  const unsigned sel = static_cast<unsigned char>(seletor);
  if (sel >= FPlanilha->ColunasValor().size()) {
    Aviso("a coluna " + IntToStr(seletor) + " da planilha não existe; a tabela não foi impressa.");
    return;
  }
  const int colValor = FPlanilha->ColunasValor()[sel];
  const int colDescr = FPlanilha->ColunaDescricao();
  const std::string chave = Trim(e[0]);
  if (chave.empty()) return;
  std::string prefixo;
  // A leading "c" or "C" marks the rest as a classification to use directly. Any other key is
  // looked up in the sheet for its classification, and serves as the prefix itself when no row is
  // found.
  if (std::tolower(static_cast<unsigned char>(chave[0])) == 'c') {
    prefixo = chave.substr(1);
  } else {
    int codigo = 0;
    // FindKey searches by the index in force, so this lookup has to come before the sheet is
    // re-sorted below.
    const bool achou = TryStrToInt(chave, codigo) ? ds->FindKey({Variant(codigo)}) : ds->FindKey({Variant(chave)});
    prefixo = achou ? Trim(ds->Fields(FPlanilha->ColunaClassificacao())->AsString()) : chave;
  }
  const std::string ordem = ds->GetIndexFieldNames();
  // The dataset belongs to the sheet module and is used again for later notes, so filter and order
  // are put back on every way out. Exceptions are swallowed because one leaving a destructor
  // during unwinding would end the program.
  struct TRestaurar {
    TnClientDataSet* D;
    std::string Ordem;
    ~TRestaurar() {
      try {
        D->SetFiltered(false);
        D->SetFilter("");
        D->SetIndexFieldNames(Ordem);
      } catch (...) {
      }
    }
  } restaurar{ds, ordem};
  // The match is on leading characters, not on levels: the prefix "1.1" also takes "1.10".
  ds->SetFilter("CLASSIFCONTA like '" + TnClientDataSet::QuoteFilterText(prefixo) + "%'");
  ds->SetFiltered(true);
  ds->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA");
  ds->First();
  FReport->RepPrintSection(secEspaco);
  for (; !ds->Eof(); ds->Next()) {
    TField* f = ds->Fields(colValor);
    const double valor = f->IsNull() ? 0.0 : f->AsFloat();
    // Null amounts count as zero, and zero rows are left out of the table.
    if (valor == 0) continue;
    Var("R1", ds->Fields(colDescr)->AsString());
    Var("pParenteses", valor < 0 ? ")" : "");
    // The negative half of the mask opens a bracket without closing it; "pParenteses" supplies the
    // ")" as a separate variable, so both must be set for each row.
    Var("R2", FormatFloat("#,##0.00;(#,##0.00", valor));
    FReport->RepPrintSection(secPlanilha);
  }
}

void TnImpressaoNotas::ImprimirSocios(bool ativos) {
  // A sheet printed just before may have left ")" here from a negative last row.
  Var("pParenteses", "");
  TnpqPowerParam* p = FReport->GetParams();
  // A date parameter that cannot be read becomes date 0 instead of raising an error.
  const Variant inicio = Variant::Date(StrToDateDef(p->GetValues("pDataInicial"), 0));
  const Variant fim = Variant::Date(StrToDateDef(p->GetValues("pDataFinal"), 0));
  static const std::string kSocios =
      "select s.NomeSocio, s.QuantCotas, e.ValorNominalCotas from ESTAB e inner join Socio s on s.CodigoEmpresa = "
      "e.CodigoEmpresa where e.CodigoEmpresa = :pCodigoEmpresa and e.CodigoEstab = 1 and s.DATAINICIOSOCIO <= "
      ":pDataInicial";
  // The two lists differ in their SQL and parameters, so each keeps a dataset of its own;
  // refreshing one can never run the other's query.
  std::unique_ptr<TnClientDataSet>& cds = ativos ? cdsSocioAtivo : cdsSocio;
  // The values follow the order of the parameters in the SQL, and the final date is passed only
  // where ":pDataFinal" occurs.
  const Variant valores = ativos ? VarArrayOf({Variant(FEmpresa), inicio, fim}) : VarArrayOf({Variant(FEmpresa), inicio});
  if (!cds) {
    const std::string sql = kSocios +
                            (ativos ? " and ((s.DATAFIMSOCIO >= :pDataFinal) or (s.DATAFIMSOCIO is null))" : "") +
                            " order by s.CodigoSocio";
    cds.reset(Nutildb::ExecutarSQL(sql, valores, true, true, -1, "", nullptr, true));
  } else {
    Nutildb::RefreshSQL(cds.get(), valores, true);
  }
  TField* fNome = cds->FieldByName("NomeSocio");
  TField* fQuant = cds->FieldByName("QuantCotas");
  TField* fNominal = cds->FieldByName("ValorNominalCotas");
  FReport->RepPrintSection(secEspaco);
  for (cds->First(); !cds->Eof(); cds->Next()) {
    const double quant = fQuant->IsNull() ? 0.0 : fQuant->AsFloat();
    const double nominal = fNominal->IsNull() ? 0.0 : fNominal->AsFloat();
    // Without a nominal value the quotas cannot be counted: none are shown
    // and the value is the stored amount.
    const double cotas = nominal != 0 ? quant / nominal : 0.0;
    // QuantCotas is used as an amount, not as a count: 10000 with a nominal value of 10 gives 1000
    // quotas worth 10000.
    const double valor = nominal != 0 ? cotas * nominal : quant;
    Var("R1", fNome->AsString());
    Var("R2", FormatFloat("##,###,##0", cotas) + " quotas");
    Var("R3", FormatFloat("#,##0.00", valor));
    FReport->RepPrintSection(secSocio);
  }
}

void TnImpressaoNotas::ImprimirLancamentos() {
  const std::string origem = Rodar(ixctbLan, {});
  if (origem.empty()) return;
  Var("pParenteses", "");
  TnpqPowerParam* p = FReport->GetParams();
  const Variant valores = VarArrayOf({Variant(FEmpresa), Variant(origem),
                                      Variant::Date(StrToDateDef(p->GetValues("pDataInicial"), 0)),
                                      Variant::Date(StrToDateDef(p->GetValues("pDataFinal"), 0))});
  if (!cdsLanc) {
    cdsLanc.reset(Nutildb::ExecutarSQL(
        "select L.CODIGOEMPRESA, L.DATALCTOCTB, L.CONTACTBDEB, L.CONTACTBCRED, L.VALORLCTOCTB, L.CODIGOHISTCTB, "
        "L.COMPLHIST, L.CHAVELCTOCTB from lctoctb L where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CODIGOORIGLCTOCTB = "
        ":pCodigoOrigem and L.DATALCTOCTB between :pDataInicial and :pDataFinal  order by L.DATALCTOCTB, "
        "L.CHAVELCTOCTB ",
        valores, true, true, -1, "", nullptr, true));
  } else {
    Nutildb::RefreshSQL(cdsLanc.get(), valores, true);
  }
  // Unlike the partners' table, an empty result prints nothing at all, not even the spacer.
  if (cdsLanc->IsEmpty()) return;
  FReport->RepPrintSection(secEspaco);
  TField* fData = cdsLanc->FieldByName("DATALCTOCTB");
  TField* fDeb = cdsLanc->FieldByName("CONTACTBDEB");
  TField* fCred = cdsLanc->FieldByName("CONTACTBCRED");
  TField* fValor = cdsLanc->FieldByName("VALORLCTOCTB");
  TField* fHist = cdsLanc->FieldByName("COMPLHIST");
  TField* fChave = cdsLanc->FieldByName("CHAVELCTOCTB");
  // The heading row opens the table and every page the table goes on to,
  // always with a row under it.
  const char* titulos[] = {"Data", "Débito", "Crédito", "Valor", "Histórico", "Sequência"};
  bool cabecalho = true;
  for (cdsLanc->First(); !cdsLanc->Eof(); cdsLanc->Next()) {
    // The row's texts are held apart because the heading uses the same variables "R1" to "R6" and
    // overwrites them.
    const std::string linha[] = {fData->AsString(),
                                 fDeb->AsString(),
                                 fCred->AsString(),
                                 FormatFloat("#,##0.00", fValor->IsNull() ? 0.0 : fValor->AsFloat()),
                                 fHist->AsString(),
                                 fChave->AsString()};
    for (int i = 0; i < 6; ++i) Var("R" + std::to_string(i + 1), linha[i]);
    // Measured only after the variables are set, since a long history can make the band taller.
    const int alturaLinha = FReport->AlturaAtual(secLancamento);
    // A row that does not fit ends the page and asks for a new heading, which then prints ahead of
    // it.
    if (!cabecalho && alturaLinha > FReport->RemainingHeight()) {
      cabecalho = true;
      FReport->SetCSLIsPageEnd(true);
    }
    if (cabecalho) {
      for (int i = 0; i < 6; ++i) Var("R" + std::to_string(i + 1), titulos[i]);
      // The heading needs room for itself and the row: with a heading of 12, a row of 24 and 30
      // left, 36 does not fit and the page ends first.
      if (FReport->AlturaAtual(secLancamento) + alturaLinha > FReport->RemainingHeight())
        FReport->SetCSLIsPageEnd(true);
      FReport->RepPrintSection(secLancamento);
      // Puts the row's values back after the heading has used the variables; without this the
      // titles would print twice.
      for (int i = 0; i < 6; ++i) Var("R" + std::to_string(i + 1), linha[i]);
      cabecalho = false;
    }
    FReport->RepPrintSection(secLancamento);
  }
}

}  // namespace nrw::demonstracoes
