// The print log as JSON: what the tests and other programs read. Keys keep a
// fixed order; values that are at their default for every object of a kind
// are left out only where noted, so the output stays compact:
//   {"module", "version", "title",
//    "page": {"width", "height", "landscape", "margins": {"left", "top", "right", "bottom"}},
//    "pages": [{"index", "pageNo", "sections": [{"number", "name", "top", "height",
//               "backColor" (only when not transparent), "objects": [...]}]}],
//    "messages": [{"kind", "text"}], "cancelled"}
// An object: "kind", "name", "left", "top", "width", "height", "visible", then
//   labels and memos: "text", "align" ("left" | "right" | "center"), "wordWrap",
//     "font": {"name", "size", "bold", "italic", "underline", "color"},
//     "backColor" (only when not transparent);
//   shapes: "shape", "penWidth";
//   images: "imageKind", "imageBytes" (the byte count, not the bytes);
//   charts: "series": [{"title", "color", "values", "labels"}].
// Colours are "#RRGGBB". Text that is not valid UTF-8 is written with U+FFFD
// in place of the bad bytes. Pretty-printed with a one-space indent.
#include <cstdio>

#include <nlohmann/json.hpp>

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

Json ObjectJson(const TPrintObject& o) {
  Json j;
  j["kind"] = o.Kind;
  j["name"] = o.Name;
  j["left"] = o.Left;
  j["top"] = o.Top;
  j["width"] = o.Width;
  j["height"] = o.Height;
  j["visible"] = o.Visible;
  if (o.Kind == "label" || o.Kind == "memo") {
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
  } else if (o.Kind == "shape") {
    j["shape"] = o.Shape;
    j["penWidth"] = o.PenWidth;
  } else if (o.Kind == "image") {
    j["imageKind"] = o.ImageKind;
    j["imageBytes"] = o.ImageBytes.size();
  } else if (o.Kind == "chart") {
    Json series = Json::array();
    for (const TChartSeries& s : o.Series) {
      Json js;
      js["title"] = s.Title;
      js["color"] = ColorText(s.Color);
      js["values"] = s.Values;
      js["labels"] = s.Labels;
      series.push_back(std::move(js));
    }
    j["series"] = std::move(series);
  }
  return j;
}

class TJsonRenderer : public TRenderer {
public:
  void Render(const TPrintLog& log, std::ostream& out) override {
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
    for (const TPrintPage& p : log.Pages) {
      Json jp;
      jp["index"] = p.Index;
      jp["pageNo"] = p.PageNo;
      Json sections = Json::array();
      for (const TPrintSection& s : p.Sections) {
        Json js;
        js["number"] = s.Number;
        js["name"] = s.Name;
        js["top"] = s.Top;
        js["height"] = s.Height;
        if (s.BackColor != 0xFFFFFFFF) js["backColor"] = ColorText(s.BackColor);
        Json objects = Json::array();
        for (const TPrintObject& o : s.Objects) objects.push_back(ObjectJson(o));
        js["objects"] = std::move(objects);
        sections.push_back(std::move(js));
      }
      jp["sections"] = std::move(sections);
      pages.push_back(std::move(jp));
    }
    root["pages"] = std::move(pages);
    Json messages = Json::array();
    for (const TPrintMessage& m : log.Messages) messages.push_back(Json{{"kind", m.Kind}, {"text", m.Text}});
    root["messages"] = std::move(messages);
    root["cancelled"] = log.Cancelled;
    out << root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
};

}  // namespace

std::unique_ptr<TRenderer> MakeJsonRenderer() { return std::make_unique<TJsonRenderer>(); }

}  // namespace nrw
