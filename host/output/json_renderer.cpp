// The print log as JSON: what the tests and other programs read. Keys keep a
// fixed order; values that are at their default for every object of a kind
// are left out only where noted, so the output stays compact:
//   {"module", "version", "title",
//    "page": {"width", "height", "landscape", "margins": {"left", "top", "right", "bottom"}},
//    "pages": [{"index", "pageNo", "sections": [{"number", "name", "top", "height",
//               "backColor" (only when not transparent), "objects": [...]}]}],
//    "messages": [{"kind", "text" (control characters left out)}], "cancelled"}
// An object: "kind", "name", "left", "top", "width", "height", "visible", then
//   labels and memos: "text", "align" ("left" | "right" | "center"), "wordWrap",
//     "font": {"name", "size", "bold", "italic", "underline", "color"},
//     "backColor" (only when not transparent); rich memos the same, then
//     "lines": [{"top", "height", "runs": [{"text", "x", "col", "size",
//     "bold", "italic", "underline"}]}];
//   shapes: "shape", "penWidth";
//   images: "imageKind", "imageBytes" (the byte count, not the bytes);
//   charts: "chartTitle" (lines), "legend", "series": [{"title", "color",
//   "active", "kind", "values", "labels"}].
// Colours are "#RRGGBB". Text that is not valid UTF-8 is written with U+FFFD
// in place of the bad bytes. Pretty-printed with a one-space indent.
// Written whole (Render) or page by page (Begin, AddPage, End) in the same
// bytes, so a long run need not hold its pages.
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "host/core/exception.h"
#include "host/core/utf8.h"
#include "host/output/renderer.h"

namespace nrw {
namespace {

using Json = nlohmann::ordered_json;

std::string ColorText(uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", unsigned(c & 0xFFFFFF));
  return buf;
}

const char* AlignText(int a) {
  switch (a) {
    case taRightJustify: return "right";
    case taCenter: return "center";
    default: return "left";
  }
}

// A rich memo's lines: top and height (units, from the memo's top) and the
// runs with their place (x in units to 0.01, col in text columns), size and
// style.
Json RichLinesJson(const std::vector<TPrintLine>& lines) {
  Json out = Json::array();
  for (const TPrintLine& l : lines) {
    Json runs = Json::array();
    for (const TPrintRun& r : l.Runs)
      runs.push_back(Json{{"text", r.Text},
                          {"x", std::round(r.X * 100) / 100},
                          {"col", r.Col},
                          {"size", r.Font.Size},
                          {"bold", r.Font.Bold},
                          {"italic", r.Font.Italic},
                          {"underline", r.Font.Underline}});
    out.push_back(Json{{"top", l.Top}, {"height", l.Height}, {"runs", std::move(runs)}});
  }
  return out;
}

Json ObjectJson(const TPrintObject& o) {
  Json j;
  j["kind"] = o.Kind;
  j["name"] = o.Name;
  j["left"] = o.Left;
  j["top"] = o.Top;
  j["width"] = o.Width;
  j["height"] = o.Height;
  j["visible"] = o.Visible;
  if (o.Kind == "label" || o.Kind == "memo" || o.Kind == "richmemo") {
    j["text"] = o.Text;
    j["align"] = AlignText(o.Alignment);
    j["wordWrap"] = o.WordWrap;
    Json f;
    f["name"] = o.Font.Name;
    f["size"] = o.Font.Size;
    f["bold"] = o.Font.Bold;
    f["italic"] = o.Font.Italic;
    f["underline"] = o.Font.Underline;
    f["color"] = ColorText(o.Font.Color);
    j["font"] = std::move(f);
    if (o.BackColor != 0xFFFFFFFF) j["backColor"] = ColorText(o.BackColor);
    if (o.Kind == "richmemo") j["lines"] = RichLinesJson(o.Lines);
  } else if (o.Kind == "shape") {
    j["shape"] = o.Shape;
    j["penWidth"] = o.PenWidth;
  } else if (o.Kind == "image") {
    j["imageKind"] = o.ImageKind;
    j["imageBytes"] = o.ImageBytes.size();
  } else if (o.Kind == "chart") {
    Json series = Json::array();
    if (o.Chart) {
      j["chartTitle"] = o.Chart->Title;
      j["legend"] = o.Chart->Legend;
      for (const TChartSeries& s : o.Chart->Series) {
        Json js;
        js["title"] = s.Title;
        js["color"] = ColorText(s.Color);
        js["active"] = s.Active;
        js["kind"] = s.Kind;
        js["values"] = s.Values;
        js["labels"] = s.Labels;
        series.push_back(std::move(js));
      }
    }
    j["series"] = std::move(series);
  }
  return j;
}

Json PageJson(const TPrintPage& p) {
  Json jp;
  jp["index"] = p.Index;
  jp["pageNo"] = p.PageNo;
  if (p.Papel)
    jp["paper"] = Json{{"width", p.Papel->Width}, {"height", p.Papel->Height}, {"landscape", p.Papel->Landscape},
                       {"margins", Json{{"left", p.Papel->MarginLeft}, {"top", p.Papel->MarginTop},
                                        {"right", p.Papel->MarginRight}, {"bottom", p.Papel->MarginBottom}}}};
  Json sections = Json::array();
  for (const TPrintSection& s : p.Sections) {
    Json js;
    js["number"] = s.Number;
    js["name"] = s.Name;
    js["top"] = s.Top;
    js["height"] = s.Height;
    if (s.BackColor != 0xFFFFFFFF) js["backColor"] = ColorText(s.BackColor);
    if (s.Heading) js["heading"] = true;
    Json objects = Json::array();
    for (const TPrintObject& o : s.Objects) objects.push_back(ObjectJson(o));
    js["objects"] = std::move(objects);
    sections.push_back(std::move(js));
  }
  jp["sections"] = std::move(sections);
  return jp;
}

// The whole document; the pages only when given.
Json RootJson(const TPrintLog& log, bool withPages) {
  Json root;
  root["module"] = log.Module;
  root["version"] = log.Version;
  root["title"] = log.Title;
  Json page;
  page["width"] = log.Page.Width;
  page["height"] = log.Page.Height;
  page["landscape"] = log.Page.Landscape;
  page["margins"] = Json{{"left", log.Page.MarginLeft},
                         {"top", log.Page.MarginTop},
                         {"right", log.Page.MarginRight},
                         {"bottom", log.Page.MarginBottom}};
  root["page"] = std::move(page);
  Json pages = Json::array();
  if (withPages)
    for (const TPrintPage& p : log.Pages) pages.push_back(PageJson(p));
  root["pages"] = std::move(pages);
  Json messages = Json::array();
  for (const TPrintMessage& m : log.Messages) messages.push_back(Json{{"kind", m.Kind}, {"text", WithoutControls(m.Text)}});
  root["messages"] = std::move(messages);
  root["cancelled"] = log.Cancelled;
  return root;
}

std::string Dump(const Json& j) { return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Where the empty page list of a dumped document lies: the key is at the
// first level (one blank of indent after a line break, which a string value
// never holds unescaped).
constexpr const char* kPagesKey = "\n \"pages\": [";

std::size_t PagesAt(const std::string& text) {
  std::size_t at = text.find(kPagesKey);
  if (at == std::string::npos) throw Exception("Log de impressão JSON sem a lista de páginas.");
  return at + std::char_traits<char>::length(kPagesKey);
}

// Render builds the whole document at once. Page by page, the document is
// written in the same bytes as it goes: the heading up to the page list at
// Begin, each page as it comes (indented as an element of the list), the
// rest at End; only the page being written is held.
class TJsonRenderer : public TRenderer {
public:
  void Render(const TPrintLog& log, std::ostream& out) override { out << Dump(RootJson(log, true)) << '\n'; }

  void Begin(const TPrintLog& head, std::ostream& out) override {
    const std::string text = Dump(RootJson(head, false));
    out.write(text.data(), std::streamsize(PagesAt(text)));
    FOut = &out;
    FPages = 0;
  }

  void AddPage(const TPrintPage& page) override {
    std::ostream& out = Out();
    const std::string text = Dump(PageJson(page));
    out << (FPages++ ? ",\n  " : "\n  ");
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
      out.write(text.data() + from, std::streamsize(nl + 1 - from));
      out << "  ";
    }
    out.write(text.data() + from, std::streamsize(text.size() - from));
  }

  void End(const TPrintLog& tail) override {
    std::ostream& out = Out();
    FOut = nullptr;
    const std::string text = Dump(RootJson(tail, false));
    if (FPages > 0) out << "\n ";
    // The rest after the empty list "[]": its closing bracket on.
    out << text.substr(PagesAt(text)) << '\n';
  }

private:
  std::ostream& Out() const {
    if (!FOut) throw Exception("Log de impressão JSON usado sem ter sido iniciado.");
    return *FOut;
  }
  std::ostream* FOut = nullptr;
  long long FPages = 0;
};

}  // namespace

std::unique_ptr<TRenderer> MakeJsonRenderer() { return std::make_unique<TJsonRenderer>(); }

}  // namespace nrw
