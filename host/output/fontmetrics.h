// Text widths from the real metrics of the fonts the PDF uses (DejaVu Sans
// and DejaVu Sans Mono), so that text wrapped or fitted by the engine is what
// the printed page shows. Deterministic: same font file, same widths.
#pragma once
#include <string>

#include "host/report/printlog.h"

namespace nrw {

// Width in report units (pixels at 96 dpi) of a UTF-8 text in the font.
double MeasureTextWidth(const std::string& text, const TPrintFont& font);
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
