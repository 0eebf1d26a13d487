// The demo's explanatory notes and declarations, with the small encoders
// they need: an RTF body, a PNG logo, a two-byte text.
#include "db/demo_internal.h"

namespace nrw::demogen {

// ---- small encoders: an RTF body and a PNG logo ---------------------------------

// Plain text (UTF-8) as an RTF document; letters beyond ASCII as \'xx (cp1252
// agrees with Latin-1 for the Portuguese letters), paragraphs at "\n".
std::string Rtf(const std::string& text) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\par ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", cp & 0xFFu);
      out += buf;
    } else {
      out += '?';
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out + "\\par }";
}

// The practices note as the notes' editor saves it: the text in a body
// group of its own after the font table, more than twelve paragraphs with
// bold, italic and underlined runs, accented letters as \'xx, and a table
// of the useful lives between the editor's marks "\tblstart" and "\tblend".
std::string PracticesNote() {
  std::string b;
  auto par = [&](const std::string& rtf) { b += rtf + "\\par\n"; };
  par("{\\b 1. Base de prepara\\'e7\\'e3o}");
  par("As demonstra\\'e7\\'f5es cont\\'e1beis foram elaboradas de acordo com as pr\\'e1ticas cont\\'e1beis "
      "adotadas no Brasil, aplic\\'e1veis \\'e0s pequenas e m\\'e9dias empresas ({\\i NBC TG 1000}).");
  par("{\\b 2. Apura\\'e7\\'e3o do resultado}");
  par("O resultado \\'e9 apurado pelo {\\ul regime de compet\\'eancia}: receitas e despesas s\\'e3o reconhecidas "
      "no per\\'edodo em que ocorrem, independentemente de recebimento ou pagamento.");
  par("{\\b 3. Caixa e equivalentes de caixa}");
  par("Incluem saldos de caixa, dep\\'f3sitos banc\\'e1rios e aplica\\'e7\\'f5es de liquidez imediata, com risco "
      "insignificante de mudan\\'e7a de valor.");
  par("{\\b 4. Contas a receber}");
  par("Registradas pelo valor faturado, deduzidas da {\\i perda estimada com cr\\'e9ditos de liquida\\'e7\\'e3o "
      "duvidosa}, constitu\\'edda em montante considerado suficiente pela administra\\'e7\\'e3o.");
  par("{\\b 5. Estoques}");
  par("Avaliados pelo custo m\\'e9dio de aquisi\\'e7\\'e3o ou produ\\'e7\\'e3o, inferior ao valor de "
      "realiza\\'e7\\'e3o.");
  par("{\\b 6. Imobilizado}");
  par("Registrado pelo custo de aquisi\\'e7\\'e3o, deduzido da deprecia\\'e7\\'e3o acumulada, calculada pelo "
      "m\\'e9todo linear \\'e0s taxas que consideram a vida \\'fatil dos bens:");
  b += "\\tblstart\n";
  const char* rows[][2] = {{"{\\b Classe de bens}", "{\\b Vida \\'fatil}"},
                           {"Edifica\\'e7\\'f5es", "25 anos"},
                           {"M\\'e1quinas e equipamentos", "10 anos"},
                           {"Ve\\'edculos", "5 anos"}};
  for (const auto& r : rows)
    b += std::string("\\trowd\\cellx4500\\cellx7000 \\intbl ") + r[0] + "\\cell " + r[1] + "\\cell\\row\n";
  b += "\\tblend\\pard\n";
  par("{\\b 7. Fornecedores e empr\\'e9stimos}");
  par("Demonstrados pelos valores conhecidos ou calcul\\'e1veis, acrescidos dos encargos e varia\\'e7\\'f5es "
      "incorridos at\\'e9 a data do balan\\'e7o.");
  par("{\\b 8. Provis\\'f5es}");
  par("Reconhecidas quando h\\'e1 obriga\\'e7\\'e3o presente resultante de evento passado e a sa\\'edda de "
      "recursos \\'e9 {\\b\\i prov\\'e1vel} e mensur\\'e1vel com seguran\\'e7a.");
  par("{\\b 9. Tributos sobre o lucro}");
  par("O imposto de renda e a contribui\\'e7\\'e3o social s\\'e3o calculados pelas al\\'edquotas vigentes sobre o "
      "lucro tribut\\'e1vel do exerc\\'edcio.");
  par("{\\b 10. Uso de estimativas}");
  par("A prepara\\'e7\\'e3o das demonstra\\'e7\\'f5es requer estimativas da administra\\'e7\\'e3o; os "
      "resultados efetivos podem divergir delas.");
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\f0\\fs20 " + b + "}}";
}

uint32_t Crc32(const std::string& data, std::size_t from = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, Crc32(body));
}

// A small square logo: a coloured field with a white diagonal band,
// written as a PNG with stored (uncompressed) deflate blocks.
std::string LogoPng(unsigned char r, unsigned char g, unsigned char b) {
  const int size = 48;
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += char(0);  // filter: none
    for (int x = 0; x < size; ++x) {
      bool band = std::abs(x - y) < 6;
      raw += char(band ? 255 : r);
      raw += char(band ? 255 : g);
      raw += char(band ? 255 : b);
    }
  }
  std::string z = "\x78\x01";
  z += char(1);  // final stored block
  uint16_t len = uint16_t(raw.size());
  z += char(len & 0xFF);
  z += char(len >> 8);
  z += char(~len & 0xFF);
  z += char((~len >> 8) & 0xFF);
  z += raw;
  uint32_t a = 1, bsum = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    bsum = (bsum + a) % 65521;
  }
  Put32(z, (bsum << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(ihdr, size);
  Put32(ihdr, size);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", "");
  return png;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

void TGenerator::Notes(const TCompanyDef& co) {
  const int y1 = kDemoFirstYear;
  auto& nota = Ins("NOTAEXPLICA", "CODIGOEMPRESA, CODIGONOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA, SITUACNOTAEXPLICA");
  const std::vector<std::pair<const char*, std::string>> notes = {
      {"Contexto Operacional", co.Name + " tem por objeto social as atividades descritas em seu contrato social e atua no mercado nacional."},
      {"Apresentação das Demonstrações Contábeis",
       "As demonstrações contábeis foram elaboradas de acordo com as práticas contábeis adotadas no Brasil."},
      {"Principais Práticas Contábeis", "O resultado é apurado pelo regime de competência.\nOs estoques são avaliados pelo custo médio."},
      {"Imobilizado", "O imobilizado é registrado pelo custo de aquisição, deduzido da depreciação acumulada pelo método linear."},
      {"Patrimônio Líquido", "O capital social está totalmente subscrito e integralizado."},
      {"Eventos Subsequentes", "Não houve eventos subsequentes relevantes."},
  };
  for (std::size_t i = 0; i < notes.size(); ++i)
    nota({VInt(co.Code), VInt(int(i) + 1), notes[i].first, i == 2 ? PracticesNote() : Rtf(notes[i].second),
          VInt(i + 1 == notes.size() ? 2 : 1)});
  auto& periodo = Ins("NOTAEXPLICAPERIODO", "CODIGOEMPRESA, DATANOTAEXPLICA, SEQNOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA");
  for (int y = y1; y <= y1 + 1; ++y) {
    periodo({VInt(co.Code), VDate(y, 12, 31), VInt(1), "Resultado do Exercício de " + std::to_string(y),
             Rtf("O resultado do exercício de " + std::to_string(y) + " reflete as operações normais da entidade.")});
    periodo({VInt(co.Code), VDate(y, 12, 31), VInt(2), "Continuidade Operacional",
             Rtf("A administração não identificou incertezas relevantes sobre a continuidade operacional.")});
  }
  auto& indice = Ins("NOTAEXPLICAINDICE", "CODIGOEMPRESA, SEQUENCIA, DESCRICAO");
  indice({VInt(co.Code), VInt(1), "Notas Explicativas às Demonstrações Contábeis"});
  indice({VInt(co.Code), VInt(2), "Notas Explicativas do Período"});
  auto& det = Ins("NOTAEXPLICAINDICEDET",
                  "CODIGOEMPRESA, SEQUENCIA, SEQINDICE, CODIGONOTAEXPLGERAL, DATANOTAEXPLICA, CODIGONOTAEXPLPERIODO, ATIVO");
  for (int i = 1; i <= 6; ++i) det({VInt(co.Code), VInt(1), VInt(i), VInt(i), Variant(), Variant(), i == 6 ? "0" : "1"});
  det({VInt(co.Code), VInt(2), VInt(1), Variant(), VDate(y1 + 1, 12, 31), VInt(1), "1"});
  det({VInt(co.Code), VInt(2), VInt(2), Variant(), VDate(y1 + 1, 12, 31), VInt(2), "1"});
  auto& rel = Ins("RELACNOTAEXPLINDICEPLESPEC", "CODIGOEMPRESA, SEQUENCIA, CONTACTB, SEQINDICE");
  rel({VInt(co.Code), VInt(1), VInt(Code("1.1.01")), VInt(3)});
  rel({VInt(co.Code), VInt(1), VInt(Code("1.2.03")), VInt(4)});
  rel({VInt(co.Code), VInt(1), VInt(Code("2.3")), VInt(5)});
  // Income-statement lines referring to notes (by line number): the sales
  // line to notes 1 and 3, the administrative expenses to note 4.
  rel({VInt(co.Code), VInt(1), VInt(2), VInt(1)});
  rel({VInt(co.Code), VInt(1), VInt(2), VInt(3)});
  rel({VInt(co.Code), VInt(1), VInt(10), VInt(4)});
  // Tax regimes: the first company under Lucro Real, the building company
  // under Simples Nacional; the others have none (only the statement lines
  // for every regime print for them).
  auto& regime = Ins("EMPRESAREGIMETRIBUTARIO", "CODIGOEMPRESA, DATAINICIOREGIME, REGIMETRIBUTARIO");
  if (co.Code == 1) regime({VInt(co.Code), VDate(y1, 1, 1), VInt(1)});
  if (co.Code == 4) regime({VInt(co.Code), VDate(y1, 1, 1), VInt(3)});
  auto& decl = Ins("DECLARACAONBCTG1002", "CODIGOEMPRESA, DATADECLARACAO, SEQDECLARACAO, DETALHEDECLARACAO");
  for (int y = y1; y <= y1 + 1; ++y) {
    std::string text = Rtf("Declaramos, para os fins da NBC TG 1002, que as demonstrações contábeis de " + std::to_string(y) +
                           " representam adequadamente a posição patrimonial e financeira da entidade.");
    // The second company's last declaration was saved in a two-byte
    // encoding, the kind of text the declaration report corrects; the
    // editor broke its lines, so more than half of its bytes lie outside
    // the printable range.
    bool wide = co.Code == 2 && y == y1 + 1;
    if (wide) {
      std::string lines;
      for (char c : text) lines += c == ' ' ? std::string(" \r\n") : std::string(1, c);
      text = lines;
    }
    decl({VInt(co.Code), VDate(y, 12, 31), VInt(1), Variant::Blob(wide ? Utf16Le(text) : text)});
  }
  // The first company keeps a second declaration on the last date, on the
  // management's responsibility, which asks for the active partners.
  if (co.Code == 1)
    decl({VInt(co.Code), VDate(y1 + 1, 12, 31), VInt(2),
          Variant::Blob(Rtf("A administração declara que é responsável pela elaboração das demonstrações contábeis de " +
                            std::to_string(y1 + 1) + " e pelos controles internos necessários.\nOs sócios em atividade no "
                            "período subscrevem esta declaração."))});

  // What each note asks printed after its text (TIPONOTA 1 general note by
  // code, 2 note of a date by "yyyy-mm-dd/sequence", 3 declaration alike):
  // the balances under 1.1 (current balance), the partners, the active
  // partners, the entries imported from a spreadsheet.
  auto& tabela = Ins("NOTAEXPLICATABELA",
                     "CODIGOEMPRESA, TIPONOTA, CHAVENOTA, REFPLANILHA, SOCIOS, SOCIOSATIVOS, ORIGEMLCTO");
  tabela({VInt(co.Code), VInt(1), "2", "c1.1;4;1;0", VInt(0), VInt(0), Variant()});
  tabela({VInt(co.Code), VInt(1), "5", Variant(), VInt(1), VInt(1), Variant()});
  tabela({VInt(co.Code), VInt(2), std::to_string(y1 + 1) + "-12-31/1", Variant(), VInt(0), VInt(0), "1"});
  if (co.Code == 1) tabela({VInt(co.Code), VInt(3), std::to_string(y1 + 1) + "-12-31/2", Variant(), VInt(0), VInt(1), Variant()});
}

}  // namespace nrw::demogen
