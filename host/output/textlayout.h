// Text as the printed page shows it: which characters reach the font, and how
// a text breaks into lines that fit a width. Both use the metrics of
// host/output/fontmetrics.h, the ones the PDF is drawn with.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrw {

// One line of text as it is drawn and measured: valid UTF-8 stays as it is;
// a byte that is not part of a valid UTF-8 sequence is read as Latin-1 when it
// is a Latin-1 letter or sign (0xA0..0xFF, so "Balan\xE7o" prints "Balanço")
// and becomes "?" otherwise; control characters (tab, line breaks, NUL, ...)
// become spaces. Characters the font has no glyph for keep their place and
// print as the font's missing-glyph box.
std::string PrintableText(const std::string& text);

// How many characters from `p` on are printable ASCII (0x20..0x7E), of at
// most `n`: what PrintableText keeps as it is, and what the ASCII glyph
// table lays out.
inline std::size_t PrintableAsciiRun(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && static_cast<unsigned char>(p[i]) >= 0x20 && static_cast<unsigned char>(p[i]) < 0x7F) ++i;
  return i;
}

// Breaks a text into lines no wider than `width` report units in the font.
// Lines of the text ("\n", a "\r" before it is dropped) stay separate lines,
// an empty one included. A line that fits is kept as it is; one that does not
// breaks between words (the spaces at the break are dropped), and a word
// wider than the width breaks between characters (at least one character a
// line). A width of 0 or less means no limit.
std::vector<std::string> WrapTextToWidth(const std::string& text, double width, const TPrintFont& font);

}  // namespace nrw
