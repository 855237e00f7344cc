// SPDX-License-Identifier: GPL-3.0-or-later
// The user guide agrees with the program: every command has its section, every option a command
// accepts is in its section, and every command and option the guide names exists, in the command
// lines it shows as in the options it names.
#include <gtest/gtest.h>

#include <fstream>

#include "host_program.h"
#include "read_file.h"

namespace {

namespace fs = std::filesystem;

std::string Unescape(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {   // markup inside code (<var>, <b>) is not text
      i = s.find('>', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s[i] == '&') {
      const std::size_t end = s.find(';', i);
      const std::string name = s.substr(i + 1, end - i - 1);
      out += name == "lt" ? "<" : name == "gt" ? ">" : name == "amp" ? "&" : name == "quot" ? "\"" : "?";
      i = end;
      continue;
    }
    out += s[i];
  }
  return out;
}

struct Code {
  std::string page, section, text;   // section: the command of an id="cmd-NAME" section, or ""
};

// The text of every <code> and <pre> element of the guide's pages, with the command section it
// stands in.
std::vector<Code> CodeOf(const fs::path& folder, std::set<std::string>& sections) {
  std::vector<Code> codes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    const std::string html = dvtest::ReadFile(entry.path());
    // Command sections: <section id="cmd-NAME"> ... </section>.
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> spans;
    for (std::size_t at = html.find("<section id=\"cmd-"); at != std::string::npos;
         at = html.find("<section id=\"cmd-", at + 1)) {
      const std::size_t nameStart = at + 17, nameEnd = html.find('"', nameStart);
      const std::string name = html.substr(nameStart, nameEnd - nameStart);
      sections.insert(name);
      spans.emplace_back(at, html.find("</section>", at), name);
    }
    for (const char* tag : {"code", "pre"}) {
      const std::string open = std::string("<") + tag, close = std::string("</") + tag + ">";
      for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        const char after = html[at + open.size()];
        if (after != '>' && after != ' ') continue;
        const std::size_t start = html.find('>', at) + 1, end = html.find(close, start);
        std::string section;
        for (const auto& [from, to, name] : spans)
          if (at > from && at < to) section = name;
        codes.push_back({entry.path().filename().string(), section, Unescape(html.substr(start, end - start))});
      }
    }
  }
  return codes;
}

// The words of a text as a shell would split them, with usage brackets and bars taken off.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\t' || c == '|' || c == '[' || c == ']') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return words;
}

std::string OptionName(const std::string& word) { return word.substr(0, word.find('=')); }

TEST(Guide, AgreesWithTheCommands) {
  const char* src = std::getenv("DV_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const fs::path folder = fs::path(src) / "docs" / "guide";
  std::set<std::string> sections;
  const std::vector<Code> codes = CodeOf(folder, sections);
  ASSERT_FALSE(codes.empty());

  std::map<std::string, std::set<std::string>> options;   // by command
  std::set<std::string> any = {"--help", "-h", "--version"};
  for (const std::string& c : dvtest::Commands()) {
    options[c] = dvtest::Options(c);
    any.insert(options[c].begin(), options[c].end());
  }
  ASSERT_GE(options.size(), 8u);

  std::map<std::string, std::set<std::string>> named;   // options named in each command's section
  for (const Code& code : codes) {
    SCOPED_TRACE(code.page + ": " + code.text);
    // A command line: the command and each of its options must exist. Lines continued with "\"
    // are one line.
    std::string text = code.text;
    for (std::size_t at; (at = text.find("\\\n")) != std::string::npos;) {
      text[at] = ' ';
      text[at + 1] = ' ';
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> words = Words(line);
      if (!words.empty() && words[0] == "$") words.erase(words.begin());
      if (words.empty()) continue;
      if (words[0] == "dorvane-rori") {
        if (words.size() < 2) continue;
        std::string command = words[1];
        if (command.back() == ':') {   // a message of the program: "dorvane-rori export: ..."
          EXPECT_TRUE(options.count(command.substr(0, command.size() - 1))) << "no command " << command;
          continue;
        }
        if (command == "--help" || command == "-h" || command == "--version" || command == "COMMAND") continue;
        ASSERT_TRUE(options.count(command)) << "no command '" << command << "'";
        bool ended = false;
        for (std::size_t i = 2; i < words.size() && words[i] != "#"; ++i) {
          if (words[i] == "--") ended = true;
          if (ended || words[i].size() < 2 || words[i][0] != '-') continue;
          EXPECT_TRUE(options[command].count(OptionName(words[i])) || OptionName(words[i]) == "--help")
              << command << " has no option " << words[i];
          if (code.section == command) named[command].insert(OptionName(words[i]));
        }
      } else if (words[0].size() > 1 && words[0][0] == '-') {
        // An option named on its own: one of this section's command, or of some command.
        for (const std::string& w : words) {
          if (w.size() < 2 || w[0] != '-' || w == "--") continue;   // "--" ends the options
          const std::string name = OptionName(w);
          if (!code.section.empty()) {
            EXPECT_TRUE(options[code.section].count(name) || name == "--help")
                << code.section << " has no option " << name;
            named[code.section].insert(name);
          } else {
            EXPECT_TRUE(any.count(name)) << "no command has the option " << name;
          }
        }
      }
    }
  }
  // Every command has its section, naming every option it accepts.
  for (const auto& [command, accepted] : options) {
    EXPECT_TRUE(sections.count(command)) << "no section id=\"cmd-" << command << "\" in the guide";
    for (const std::string& o : accepted) {
      if (o == "--help" || o == "-h" || o.size() == 2) continue;   // -y stands beside --yes
      EXPECT_TRUE(named[command].count(o)) << "the guide's section on " << command << " does not name " << o;
    }
  }
  for (const std::string& s : sections) EXPECT_TRUE(options.count(s)) << "a section for no command: " << s;
}

// Every page the guide links to and every picture it shows is there.
TEST(Guide, LinksAndPicturesAreThere) {
  const fs::path folder = fs::path(std::getenv("DV_SOURCE_DIR")) / "docs" / "guide";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    const std::string html = dvtest::ReadFile(entry.path());
    for (const char* attr : {"href=\"", "src=\""}) {
      for (std::size_t at = html.find(attr); at != std::string::npos; at = html.find(attr, at + 1)) {
        const std::size_t start = at + std::string(attr).size();
        std::string target = html.substr(start, html.find('"', start) - start);
        if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
        const std::string anchor = target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
        target = target.substr(0, target.find('#'));
        const fs::path file = target.empty() ? entry.path() : folder / target;
        EXPECT_TRUE(fs::is_regular_file(file)) << entry.path().filename() << " links to " << target;
        if (!anchor.empty() && fs::is_regular_file(file)) {
          EXPECT_NE(dvtest::ReadFile(file).find("id=\"" + anchor + "\""), std::string::npos)
              << entry.path().filename() << " links to " << target << "#" << anchor;
        }
      }
    }
  }
}

}  // namespace
