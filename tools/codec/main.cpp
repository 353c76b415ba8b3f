// zentu-codec: turns captured request and reply bodies into JSON and back.
//
//   zentu-codec decode [--gzip] [--compact]   body on stdin -> JSON on stdout
//   zentu-codec encode [--gzip]               JSON on stdin -> body on stdout
//   zentu-codec --table                       the code table, one character per line
//
// Publisher bodies are the framed text; channel bodies (--gzip) are that text
// gzip-compressed. Another code table can be given with --table-file FILE
// (64 characters on one line, or one per line as --table prints them) or
// --table-chars CHARS. Exit status: 0 done, 1 bad input, 2 bad usage.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/BodyCoding.h"
#include "common/Gzip.h"
#include "platform/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: zentu-codec decode [--gzip] [--compact] [TABLE]\n"
    "       zentu-codec encode [--gzip] [TABLE]\n"
    "       zentu-codec --table [TABLE]\n"
    "  decode   read a coded body on standard input, write its JSON\n"
    "  encode   read JSON on standard input, write the coded body\n"
    "  --gzip   channel bodies (gzip-compressed); without it, publisher bodies\n"
    "  --table  print the code table in use, one character per line\n"
    "  TABLE    --table-file FILE or --table-chars CHARS: use another code table\n"
    "           (64 distinct printable ASCII characters)\n";

int usage(const std::string& problem) {
  std::cerr << "zentu-codec: " << problem << "\n" << kUsage;
  return 2;
}

int badInput(const std::string& problem) {
  std::cerr << "zentu-codec: " << problem << "\n";
  return 1;
}

std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

// A table file holds the 64 characters on one line, or one character per line.
std::string tableFromFile(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() == 64) {
    std::string table;
    for (const auto& line : lines) {
      if (line.size() != 1) return {};
      table += line;
    }
    return table;
  }
  return lines.size() == 1 ? lines[0] : std::string();
}

void trimTrailingSpace(std::string& s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

int decode(bool gzip, bool compact) {
  std::string input = readAll(std::cin);
  if (input.empty()) return badInput("no input: give a coded body on standard input");
  std::string framed;
  if (gzip) {
    auto text = zentu::gzip::uncompress(input);
    if (!text) return badInput("input is not a complete gzip stream (without --gzip, publisher bodies are read)");
    framed = std::move(*text);
  } else {
    framed = std::move(input);
    trimTrailingSpace(framed);  // a body pasted or echoed into the pipe often ends with a line break
  }
  auto json = zentu::body::unscramble(framed);
  if (!json) {
    return badInput(std::string("input is not a coded body: expected a framed list of numbers joined by \"_\"") +
                    " under the code table in use" + (gzip ? "" : " (channel bodies need --gzip)"));
  }
  zentu::Value value;
  try {
    value = zentu::Value::parse(*json);
  } catch (const std::exception& e) {
    return badInput(std::string("the body decodes, but not to JSON: ") + e.what());
  }
  std::string out = compact ? value.dump(-1, ' ', false, zentu::Value::error_handler_t::replace)
                            : value.dump(2, ' ', false, zentu::Value::error_handler_t::replace);
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int encode(bool gzip) {
  std::string input = readAll(std::cin);
  zentu::Value value;
  try {
    value = zentu::Value::parse(input);
  } catch (const std::exception& e) {
    return badInput(std::string("input is not JSON: ") + e.what());
  }
  std::string json;
  try {
    json = value.dump();
  } catch (const std::exception& e) {
    return badInput(std::string("input cannot be written as JSON: ") + e.what());
  }
  std::string out = zentu::body::scramble(json);
  if (gzip) {
    auto packed = zentu::gzip::compress(out);
    if (!packed) return badInput("compression failed");
    out = std::move(*packed);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The library's own log lines would only repeat what this tool says.
  zentu::setLogSink([](std::string_view) {});
  std::string command;
  bool gzip = false, compact = false, printTable = false;
  std::string table;
  bool tableGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--gzip") {
      gzip = true;
    } else if (arg == "--compact") {
      compact = true;
    } else if (arg == "--table") {
      printTable = true;
    } else if (arg == "--table-file" || arg == "--table-chars") {
      if (i + 1 >= argc) return usage(arg + " needs a value");
      std::string value = argv[++i];
      if (arg == "--table-file") {
        std::ifstream f(value, std::ios::binary);
        if (!f) return badInput("cannot read the table file " + value);
        table = tableFromFile(readAll(f));
      } else {
        table = value;
      }
      tableGiven = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if ((arg == "decode" || arg == "encode") && command.empty()) {
      command = arg;
    } else {
      return usage("unknown argument \"" + arg + "\"");
    }
  }
  if (tableGiven && !zentu::CodeTable::setShared(table))
    return badInput("the code table must be 64 distinct printable ASCII characters");
  if (printTable) {
    if (!command.empty() || gzip || compact) return usage("--table takes no command");
    for (char c : zentu::CodeTable::shared().characters()) std::cout << c << '\n';
    return 0;
  }
  if (command.empty()) return usage("say decode, encode or --table");
  if (compact && command != "decode") return usage("--compact applies to decode");
  return command == "decode" ? decode(gzip, compact) : encode(gzip);
}
