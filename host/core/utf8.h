// Writing a Unicode code point as UTF-8, and the control characters a text
// from the database may hold, shared by the text routines.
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
