#include "server/Html.h"

namespace zentu::sandbox {

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string htmlPage(std::string_view title, std::string_view bodyHtml) {
  std::string page =
      "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  page += htmlEscape(title);
  page +=
      "</title><style>body{font-family:sans-serif;margin:1em;line-height:1.5}"
      "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;vertical-align:top;font-size:13px}"
      "pre{white-space:pre-wrap;word-break:break-all;margin:0;max-width:40em}</style></head><body>";
  page += bodyHtml;
  page += "</body></html>\n";
  return page;
}

}  // namespace zentu::sandbox
