// HTML escaping for everything the sandbox's pages show. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace zentu::sandbox {

// Escapes & < > " ' so the text is safe in element content and quoted attributes.
// Bytes that are not well-formed UTF-8 become U+FFFD, so any stored text renders.
std::string htmlEscape(std::string_view text);
// A complete page: title (escaped) and a body that is already HTML.
std::string htmlPage(std::string_view title, std::string_view bodyHtml);

}  // namespace zentu::sandbox
