// Text widths from the real metrics of the fonts the PDF uses (DejaVu Sans
// and DejaVu Sans Mono), so that text wrapped or fitted by the engine is what
// the printed page shows. Deterministic: same font file, same widths.
#pragma once
#include <string>
#include <string_view>

#include "host/report/printlog.h"

namespace nrw {

// Width in report units (pixels at 96 dpi) of a UTF-8 text in the font.
double MeasureTextWidth(const std::string& text, const TPrintFont& font);
// Widths of one line of text built up piece by piece: the width of a text
// continued with more characters is the width so far plus theirs, added in
// the order MeasureTextWidth adds them, so Extend(Extend(0, a), b) is
// MeasureTextWidth(a + b) to the last bit. Holds for texts Continuable
// accepts (valid UTF-8 without line breaks) cut between characters.
class TTextMeasure {
public:
  explicit TTextMeasure(const TPrintFont& font);
  double Extend(double width, std::string_view piece) const;
  static bool Continuable(std::string_view text);

private:
  void* FTable;
};
// Height of one line of the font in report units (ascent + descent + leading).
double FontLineHeight(const TPrintFont& font);
// Distance from a line's top to its baseline in the font, in report units.
double FontAscent(const TPrintFont& font);

// The text output gives every character a column of this many report units:
// a text fits an object there when it has at most Width / kTextColumnUnits
// characters. The engine wraps to it as well as to the font's measure.
constexpr int kTextColumnUnits = 6;
// Characters a box `width` units wide holds in the text output (at least one).
inline int TextColumnsFor(int width) { return width / kTextColumnUnits > 1 ? width / kTextColumnUnits : 1; }

}  // namespace nrw
