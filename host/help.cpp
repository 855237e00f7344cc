// SPDX-License-Identifier: GPL-3.0-or-later
// --version, --help and the manual page, from the commands' declarations and the program's own
// texts below.
#include "help.h"

#include <sstream>

#include "dv/product.h"
#include "dvp/product_files.h"

namespace host {

namespace {

// Wrap breaks lines so that none is longer than this, unless a single word is.
constexpr std::size_t kWidth = 79;      // the terminal's width the help is wrapped to
// The column where option and command help starts in Entry.
constexpr std::size_t kOptionColumn = 24;

constexpr const char* kSummary = "bring survey point lists into CAD drawings (DXF)";

constexpr const char* kDescription =
    "Dorvane Rori brings survey point lists (ID, X, Y, Z, description) from a spreadsheet or a "
    "text file into a CAD drawing (DXF): points in a chosen style and size, labels, an optional "
    "3-D polyline, new numbered coloured layers, and the 3-D Delaunay triangulation of the points "
    "as one polyface mesh. The program stands where the spreadsheet application stands: it opens "
    "the add-in's windows over a workbook (gui, run), over the document open in LibreOffice Calc "
    "(run --calc), or does an export in one command (export).\n\n"
    "Everything the program keeps for a user lives in one per-user folder (see FILES). It is "
    "prepared when a command first needs it; 'dorvane-rori install' prepares it again, keeping "
    "the settings, and repairs it.";

struct EnvironmentEntry {
  const char* name;
  const char* help;
};

constexpr EnvironmentEntry kEnvironment[] = {
    {"DORVANE_HOME", "The per-user folder; set it to keep a second, separate set of settings."},
    {"XDG_DATA_HOME", "Without DORVANE_HOME the per-user folder is $XDG_DATA_HOME/dorvane-rori "
                      "(default ~/.local/share/dorvane-rori)."},
    {"DORVANE_ENGINE", "The triangulation program that install copies into the installation "
                       "folder, in place of the installed one."},
    {"DORVANE_ADDIN", "The add-in library that install registers, in place of the installed one."},
    {"DORVANE_CALC_EXTENSION", "The Calc extension that install --calc adds, in place of the "
                               "installed one."},
    {"DORVANE_GUIDE", "The user guide that the Help button opens, in place of the installed one."},
    {"DORVANE_SOFFICE", "The office program that run --calc starts when no Calc listens on the "
                        "pipe (default LibreOffice's soffice.bin)."},
    {"DORVANE_CALC_TIMEOUT", "Seconds every call to Calc may take before the add-in reports that "
                             "Calc is no longer reachable (default 30)."},
    {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM", "Where the windows open; QT_QPA_PLATFORM=offscreen "
                                                  "runs them without a display."},
};

constexpr EnvironmentEntry kExitStatus[] = {
    {"0", "The command did what was asked."},
    {"1", "It was refused or failed, or the add-in showed a message; the reason is printed."},
    {"2", "The command line was not usable, or the windows have no display."},
};

// `text` wrapped to kWidth, every line indented by `indent` (the first by `first`).
std::string Wrap(const std::string& text, std::size_t first, std::size_t indent) {
  // `first` spaces start the first line; later lines start with `indent`. The input is split at
  // any whitespace, so line breaks inside `text` become spaces.
  std::string out, line(first, ' ');
  std::size_t lineStart = first;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    // A line breaks only when it already holds a word, so a word longer than the width sits alone
    // on a line rather than being split.
    if (line.size() > lineStart && line.size() + 1 + w.size() > kWidth) {
      out += line + "\n";
      line.assign(indent, ' ');
      lineStart = indent;
    }
    if (line.size() > lineStart) line += ' ';
    line += w;
  }
  // Every result ends in "\n"; empty text gives one line of `first` spaces.
  return out + line + "\n";
}

// The paragraphs of a text, separated by blank lines ("\n\n").
std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  std::size_t start = 0;
  // The `<=` makes empty text yield one empty paragraph, and text that ends in "\n\n" yields a
  // trailing empty one. After the last paragraph, `start` becomes size + 2 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find("\n\n", start);
    if (end == std::string::npos) end = text.size();
    paragraphs.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return paragraphs;
}

// Paragraphs separated by blank lines, each wrapped.
std::string Paragraphs(const std::string& text, std::size_t indent) {
  std::string out;
  for (const std::string& p : SplitParagraphs(text)) {
    // Each Wrap ends in "\n", so this extra "\n" leaves a blank line between paragraphs.
    if (!out.empty()) out += "\n";
    out += Wrap(p, indent, indent);
  }
  return out;
}

// "  NAME    help", the help wrapped in its column (or starting on the next line after a long name).
std::string Entry(const std::string& name, const std::string& help) {
  std::string head = "  " + name;
  // A name longer than 22 characters (with the two leading spaces) leaves no gap before column 24,
  // so its help starts on the next line, indented to column 24.
  if (head.size() + 2 > kOptionColumn) return head + "\n" + Wrap(help, kOptionColumn, kOptionColumn);
  head.resize(kOptionColumn, ' ');
  std::string body = Wrap(help, kOptionColumn, kOptionColumn);
  // The padded name takes the place of the body's first 24 spaces. For example, "  export" is
  // padded to 24 characters and the help follows on the same line.
  return head + body.substr(kOptionColumn);
}

// A summary as a sentence: a capital first letter and a full stop.
std::string Sentence(std::string text) {
  // Only an ASCII lowercase first letter is capitalised; empty text stays empty and gets no full
  // stop.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// An example command line, indented, broken with " \\" between words so it can be pasted into a
// shell as it stands.
std::string CommandLine(const std::string& line) {
  std::string out, cur = "  ";
  std::istringstream words(line);
  for (std::string w; words >> w;) {
    // The extra 2 leaves room for the " \" that ends a broken line. A word longer than the room
    // still goes on a line of its own.
    if (cur.size() > 2 && cur.size() + 1 + w.size() + 2 > kWidth) {
      out += cur + " \\\n";
      cur = "      ";
    } else if (cur.size() > 2 && cur != "      ") {
      cur += ' ';
    }
    cur += w;
  }
  return out + cur + "\n";
}

std::string OptionName(const OptionSpec& o) {
  std::string s = o.shortName.empty() ? "" : o.shortName + ", ";
  s += o.name;
  // For example "--calc [PIPE]", "--drawing OUT.dxf", or "-h, --help" with the short name first.
  if (!o.value.empty()) s += o.valueOptional ? " [" + o.value + "]" : " " + o.value;
  return s;
}

// Listed after every command's own options in CommandHelpText; it is not part of any command's
// option list.
const OptionSpec kHelpOption{"--help", "", "show this help and exit", false, "-h"};

std::filesystem::path InstalledGuide() {
  return std::filesystem::path(dv::product::kPackagePrefix) / dv::product::kDocDir / "guide" / "index.html";
}

// --- roff ---------------------------------------------------------------------------------------

// Text for roff: backslashes and minus signs escaped, no line starting as a request.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // A line starting with '.' or "'" would be read by roff as a request; "\&" in front makes it
    // text. The first character of every string counts as a line start.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // "\e" prints a backslash, and "\-" a minus sign rather than a hyphen, so options stay
    // copyable.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    lineStart = c == '\n';
  }
  return out;
}

std::string RoffParagraphs(const std::string& text) {
  std::string out;
  // Each paragraph starts with its own .PP, so roff separates them.
  for (const std::string& p : SplitParagraphs(text)) out += ".PP\n" + Roff(p) + "\n";
  return out;
}

std::string RoffOptionName(const OptionSpec& o) {
  // Names in bold, the value in italics, and an optional value in brackets, as OptionName lays
  // them out for --help.
  std::string s = o.shortName.empty() ? "" : "\\fB" + Roff(o.shortName) + "\\fR, ";
  s += "\\fB" + Roff(o.name) + "\\fR";
  if (!o.value.empty())
    s += o.valueOptional ? " [\\fI" + Roff(o.value) + "\\fR]" : " \\fI" + Roff(o.value) + "\\fR";
  return s;
}

}  // namespace

std::string VersionText() {
  std::string s = std::string(dv::product::kProgram) + " " + dv::product::kVersion + "\n";
  s += "Licence " + std::string(dv::product::kLicence) +
       ": GNU General Public License, version 3 or any later version.\n"
       "This is free software: you are free to change and redistribute it.\n"
       "There is NO WARRANTY, to the extent permitted by law.\n";
  return s;
}

std::string ProgramHelpText(const std::vector<Command>& commands) {
  std::string s = "Usage: dorvane-rori COMMAND [ARGUMENTS...]\n"
                  "       dorvane-rori COMMAND --help\n"
                  "       dorvane-rori --version\n\n";
  // With kWidth at 79 and no indent, this wraps like the rest of the help text.
  s += Wrap(std::string("Dorvane Rori ") + dv::product::kVersion + ": " + kSummary + ".", 0, 0);
  s += "\nCommands:\n";
  for (const Command& c : commands) s += Entry(c.name, c.help.summary);
  s += "\nOptions:\n";
  // The program's own options are written out here rather than taken from kHelpOption, because
  // they follow the Commands list.
  s += Entry("-h, --help", "show this help and exit");
  s += Entry("--version", "show the version and the licence, and exit");
  s += "\n";
  s += Wrap("'dorvane-rori COMMAND --help' shows a command's options and an example; "
                   "'man dorvane-rori' shows them all.", 0, 0);
  s += Wrap("The user guide: " + dvp::product::FilePath(dvp::product::File::UserGuide).string(), 0, 0);
  return s;
}

std::string CommandHelpText(const Command& c) {
  const CommandHelp& h = c.help;
  std::string s;
  for (std::size_t i = 0; i < h.synopsis.size(); ++i)
    s += Wrap(std::string(i == 0 ? "Usage: " : "   or: ") + "dorvane-rori " + c.name + " " + h.synopsis[i], 0,
              std::string("Usage: dorvane-rori ").size() + c.name.size() + 1);
  // A command without synopsis forms still gets a bare usage line.
  if (h.synopsis.empty()) s += "Usage: dorvane-rori " + c.name + "\n";
  s += "\n";
  s += Wrap(Sentence(h.summary), 0, 0);
  if (!h.description.empty()) {
    s += "\n";
    s += Paragraphs(h.description, 0);
  }
  if (!h.operands.empty()) {
    s += "\nArguments:\n";
    for (const OperandSpec& o : h.operands) s += Entry(o.name, o.help);
  }
  s += "\nOptions:\n";
  for (const OptionSpec& o : h.options) s += Entry(OptionName(o), o.help);
  s += Entry(OptionName(kHelpOption), kHelpOption.help);
  s += "\n";
  s += Wrap("'--' ends the options: the arguments after it are taken as they are, also those "
            "that begin with '-'.", 0, 0);
  if (!h.examples.empty()) {
    // "Example" or "Examples", depending on the count; each example can be pasted into a shell as
    // it stands.
    s += h.examples.size() == 1 ? "\nExample:\n" : "\nExamples:\n";
    for (const std::string& e : h.examples) s += CommandLine(e);
  }
  return s;
}

std::string ManPage(const std::vector<Command>& commands) {
  std::ostringstream m;
  // A line starting with `.\"` is a roff comment. The .TH date field is left empty, and .nh with
  // .ad l turns off hyphenation and justification.
  m << ".\\\" The manual page of dorvane-rori, made by 'dorvane-rori help --man' when the program is built.\n"
    << ".TH DORVANE\\-RORI 1 \"\" \"" << Roff(std::string(dv::product::kName) + " " + dv::product::kVersion)
    << "\" \"User Commands\"\n"
    << ".nh\n.ad l\n"
    << ".SH NAME\n" << "dorvane\\-rori \\- " << Roff(kSummary) << "\n"
    << ".SH SYNOPSIS\n";
  // Every form of every command is listed, each on its own line via .br.
  for (const Command& c : commands)
    for (const std::string& form : c.help.synopsis)
      m << ".br\n\\fBdorvane\\-rori " << Roff(c.name) << "\\fR " << Roff(form) << "\n";
  m << ".br\n\\fBdorvane\\-rori\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR\n"
    << ".br\n\\fBdorvane\\-rori \\-\\-version\\fR\n"
    << ".SH DESCRIPTION\n" << RoffParagraphs(kDescription)
    << ".PP\n" << Roff("Every command answers --help with its usage, options and an example. '--' "
                       "ends a command's options, so a file named '-pts.txt' can be given after it.")
    << "\n.SH COMMANDS\n";
  for (const Command& c : commands) {
    const CommandHelp& h = c.help;
    m << ".SS \"" << Roff(c.name) << "\"\n";
    for (const std::string& form : h.synopsis)
      m << ".br\n\\fBdorvane\\-rori " << Roff(c.name) << "\\fR " << Roff(form) << "\n";
    m << ".PP\n" << Roff(Sentence(h.summary)) << "\n";
    if (!h.description.empty()) m << RoffParagraphs(h.description);
    for (const OperandSpec& o : h.operands) m << ".TP\n\\fI" << Roff(o.name) << "\\fR\n" << Roff(o.help) << "\n";
    for (const OptionSpec& o : h.options) m << ".TP\n" << RoffOptionName(o) << "\n" << Roff(o.help) << "\n";
    if (!h.examples.empty()) {
      // .nf keeps the example lines as written, without filling, and .RS indents them until .RE.
      m << ".PP\n" << (h.examples.size() == 1 ? "Example:" : "Examples:") << "\n.RS\n.nf\n";
      for (const std::string& e : h.examples) m << Roff(e) << "\n";
      m << ".fi\n.RE\n";
    }
  }
  m << ".SH ENVIRONMENT\n";
  for (const EnvironmentEntry& e : kEnvironment) m << ".TP\n\\fB" << Roff(e.name) << "\\fR\n" << Roff(e.help) << "\n";
  m << ".SH FILES\n"
    << ".TP\n\\fI~/.local/share/dorvane\\-rori/\\fR\n"
    << Roff("The per-user folder: the registry files (registry/), the installation folder with the "
            "triangulation program (drive_c/Program Files/Dorvane/), the spreadsheet application's "
            "folder with the uninstall log (excel/).")
    << "\n.TP\n\\fI" << Roff(InstalledGuide().string()) << "\\fR\n"
    << Roff("The user guide, which the Help button of the main window opens.") << "\n"
    << ".SH \"EXIT STATUS\"\n";
  // The exit codes are plain digits, so they are written without Roff.
  for (const EnvironmentEntry& e : kExitStatus) m << ".TP\n\\fB" << e.name << "\\fR\n" << Roff(e.help) << "\n";
  m << ".SH \"SEE ALSO\"\n"
    << Roff("The user guide " + InstalledGuide().string() + ", with every window and option.") << "\n";
  return m.str();
}

}  // namespace host
