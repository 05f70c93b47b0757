/*
 * Parses the goldens file into cases and renders a case back into the bytes a test expects.
 * ReadGoldens works line by line: "case" opens a case, "in", "out" and "err" add to it, and "exit"
 * or "signal" closes it, so only one case is open at a time. GoldenText then picks the lines of
 * one stream or both and puts in the timestamp. Malformed input throws with the path and, where
 * one line is to blame, its number.
 */
#include "tools/varnlet/testing_support/goldens.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace tools::varnlet::testing_support {
namespace {

// Splits the words of a "case" line: separated by one blank, a word in
// single quotes taken whole.
std::vector<std::string> SplitWords(std::string_view text, const std::string& where) {
  // For example, -a '' 'x y' gives three words: -a, an empty one and x y. Quotes count only at the
  // start of a word.
  std::vector<std::string> words;
  while (!text.empty()) {
    std::size_t end = 0;
    if (text.front() == '\'') {
      end = text.find('\'', 1);
      if (end == std::string_view::npos) throw std::runtime_error(where + ": unclosed quote");
      words.emplace_back(text.substr(1, end - 1));
      ++end;
    } else {
      // With no further blank, find returns npos and min cuts the word at the end of the text.
      end = std::min(text.find(' '), text.size());
      words.emplace_back(text.substr(0, end));
    }
    text.remove_prefix(end);
    if (!text.empty()) {
      if (text.front() != ' ') throw std::runtime_error(where + ": no blank after a word");
      // Just one blank is dropped, so two blanks in a row yield an empty word between them.
      text.remove_prefix(1);
    }
  }
  return words;
}

int ParseStatus(const std::string& text, const std::string& where) {
  // The limit of three digits keeps the value at 999 or less, well within what stoi can hold.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error(where + ": " + text + " is not a status or signal number");
  }
  return std::stoi(text);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Uppercase hex digits end up here too and are rejected.
  return -1;
}

// A line's text: a backslash, x and two hex digits stand for that byte, and
// a final backslash and c take the line feed away.
GoldenLine ParseLine(int fd, std::string_view text, const std::string& where) {
  GoldenLine line{.fd = fd, .text = {}, .line_feed = true};
  // Taken off before the escapes are read, so a \c anywhere else is an error. A literal backslash
  // is written \x5c.
  if (text.ends_with("\\c")) {
    line.line_feed = false;
    text.remove_suffix(2);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      line.text += text[i];
      continue;
    }
    const bool escape = i + 3 < text.size() && text[i + 1] == 'x';
    const int high = escape ? HexDigit(text[i + 2]) : -1;
    const int low = escape ? HexDigit(text[i + 3]) : -1;
    if (high < 0 || low < 0)
      throw std::runtime_error(where + ": a backslash not of the form \\xhh");
    // \x1b gives 1 * 16 + 11 = 27. The index then moves three on, and the loop's own step passes
    // the fourth character.
    line.text += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return line;
}

}  // namespace

std::vector<GoldenCase> ReadGoldens(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::vector<GoldenCase> cases;
  bool open = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number);
    // The number has already been counted for skipped lines, so messages match the line in the
    // file.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    // A key standing alone has empty text: a bare "out" expects an empty line with its line feed.
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "case") {
      if (open) throw std::runtime_error(where + ": case before the last one's exit");
      cases.push_back({.args = SplitWords(rest, where),
                       .input = {},
                       .lines = {},
                       .exit_status = 0,
                       .signal = 0});
      open = true;
    } else if (!open) {
      throw std::runtime_error(where + ": " + key + " outside a case");
    } else if (key == "in") {
      const GoldenLine input = ParseLine(0, rest, where);
      cases.back().input += input.text + (input.line_feed ? "\n" : "");
    } else if (key == "out" || key == "err") {
      // Both streams share one list, which keeps their relative order for GoldenText with fd 0.
      cases.back().lines.push_back(ParseLine(key == "out" ? 1 : 2, rest, where));
    } else if (key == "exit") {
      cases.back().exit_status = ParseStatus(rest, where);
      open = false;
    } else if (key == "signal") {
      cases.back().signal = ParseStatus(rest, where);
      open = false;
    } else {
      throw std::runtime_error(where + ": unknown line " + line);
    }
  }
  if (open) throw std::runtime_error(path + ": the last case has no exit line");
  if (cases.empty()) throw std::runtime_error(path + ": no cases");
  return cases;
}

std::string GoldenText(const GoldenCase& c, int fd, std::string_view stamp) {
  std::string text;
  for (const GoldenLine& l : c.lines) {
    if (fd != 0 && l.fd != fd) continue;
    for (std::size_t from = 0;;) {
      const std::size_t ts = l.text.find("\"TS\"", from);
      if (ts == std::string::npos) {
        text.append(l.text, from);
        break;
      }
      // Copies up to and including the opening quote, then the stamp and a closing quote. Only TS
      // in quotes is replaced, and the search resumes after it, so the stamp itself is never
      // searched.
      text.append(l.text, from, ts + 1 - from).append(stamp).append("\"");
      from = ts + 4;
    }
    if (l.line_feed) text += '\n';
  }
  return text;
}

std::string GoldenArgs(const GoldenCase& c) {
  std::string text;
  for (const std::string& a : c.args) {
    if (!text.empty()) text += ' ';
    // Quotes the words that SplitWords would otherwise split or lose sight of in a message.
    text += a.empty() || a.find(' ') != std::string::npos ? "'" + a + "'" : a;
  }
  return text;
}

std::string GoldenScript(const std::string& goldens_path) {
  const std::size_t slash = goldens_path.rfind('/');
  // A bare file name has no directory part and gives ./replay.jsonl.
  const std::string dir = slash == std::string::npos ? "." : goldens_path.substr(0, slash);
  return dir + "/replay.jsonl";
}

}  // namespace tools::varnlet::testing_support
