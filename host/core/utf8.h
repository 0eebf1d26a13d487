// Writing a Unicode code point as UTF-8, reading code page 1252 (what a
// spreadsheet or an older program saves by default), and the control
// characters a text from the database may hold, shared by the text
// routines.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace nrw {

// Appends the UTF-8 bytes of the code point (at most U+10FFFF).
inline void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Code page 1252 to Unicode: 0x80..0x9F differ from Latin-1 (unassigned
// positions give the replacement character).
inline char32_t Cp1252(unsigned char b) {
  static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return k80[b - 0x80];
  return b;
}

// A text of code page 1252, written as UTF-8.
inline std::string Cp1252ParaUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) AppendCodePoint(out, Cp1252(static_cast<unsigned char>(c)));
  return out;
}

// Bytes of the character that starts at i: its lead byte says how many (a
// stray byte is a character of its own), cut at the end of the text.
inline std::size_t LeadCharBytes(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
  return std::min(len, s.size() - i);
}

// A control character (C0, DEL or C1, `len` bytes at i): a text from the
// database may hold one (an ESC, a BEL), which a terminal would obey.
inline bool IsControlChar(std::string_view s, std::size_t i, std::size_t len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (len == 1) return c < 0x20 || c == 0x7F;
  return len == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
}

// The text without its control characters, a line break kept: how every
// message of a run is written (the text output, the JSON log, nrw's stderr).
inline std::string WithoutControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
    len = LeadCharBytes(s, i);
    if (s[i] == '\n' || !IsControlChar(s, i, len)) out.append(s.data() + i, len);
  }
  return out;
}

}  // namespace nrw
