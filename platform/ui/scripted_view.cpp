// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted view: prompts, dialogs and windows answered from a script, and what a user would
// see printed one line each.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "dvp/ascii.h"
#include "dvp/error.h"
#include "ui/scripted_view_impl.h"
#include "ui/live_forms.h"
#include "ui/shown_text.h"
#include "xlsx/a1_address.h"

namespace dvp::ui {

using detail::OneLine;

namespace {

// Forms sit at a fixed screen origin, so CursorPos and ScreenToClient give repeatable pixels.
constexpr int kFormLeft = 100, kFormTop = 100;   // screen pixels of every form's client origin
// Control positions and sizes are in twips, and fifteen of them make one pixel here.
constexpr int kTwipsPerPixel = 15;
// Reported when the pointer is on no control: far from every form, so hover checks see it outside.
constexpr Point kPointerAway{-10000, -10000};

// Button names and their return codes share the same index.
struct ButtonSet {
  std::vector<const char*> names;
  std::vector<int> codes;
};

// The low three bits of the MsgBox style choose the buttons; any other value gives OK alone.
ButtonSet ButtonsOf(int buttons) {
  switch (buttons & 7) {
    case vbOKCancel: return {{"OK", "Cancel"}, {vbOK, vbCancel}};
    case vbAbortRetryIgnore: return {{"Abort", "Retry", "Ignore"}, {vbAbort, vbRetry, vbIgnore}};
    case vbYesNoCancel: return {{"Yes", "No", "Cancel"}, {vbYes, vbNo, vbCancel}};
    case vbYesNo: return {{"Yes", "No"}, {vbYes, vbNo}};
    case vbRetryCancel: return {{"Retry", "Cancel"}, {vbRetry, vbCancel}};
    default: return {{"OK"}, {vbOK}};
  }
}

// Bits 0x70 of the style choose the icon named in the message line.
const char* IconOf(int buttons) {
  switch (buttons & 0x70) {
    case vbCritical: return "critical";
    case vbQuestion: return "question";
    case vbExclamation: return "exclamation";
    case vbInformation: return "information";
    default: return "none";
  }
}

// The colour value holds red in its low byte and blue in its third, so the bytes print low to high
// to read as RRGGBB; e.g. 33023 (0x0080FF) prints FF8000.
std::string Hex(std::int32_t rgb) {
  const auto v = static_cast<std::uint32_t>(rgb);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", v & 0xFFu, (v >> 8) & 0xFFu, (v >> 16) & 0xFFu);
  return buf;
}

// The test ignores case, so "Cancel" and "CANCEL" both cancel.
bool IsCancel(const std::string& s) { return AsciiLower(s) == "cancel"; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Script bookkeeping

void ScriptedView::Impl::Error(std::size_t line, const std::string& problem) {
  // Each problem counts toward Errors and prints at once, with the script line it concerns.
  ++errors;
  out << "[script] line " << line << ": " << problem << '\n';
}

// Finds the next line that is neither blank nor a comment without consuming it; the caller
// advances pos when it takes the line.
bool ScriptedView::Impl::NextAction(std::size_t& index) {
  while (pos < lines.size()) {
    const std::string t = script::Trim(lines[pos]);
    if (!t.empty() && t[0] != '#') {
      index = pos;
      return true;
    }
    ++pos;
  }
  return false;
}

// An answer may be written just before the prompt that uses it. While this kind's queue is empty,
// consecutive answer lines are read from the script (answers of other kinds join their own
// queues). Reading stops at the first other action, which stays for the open window.
bool ScriptedView::Impl::TakeAnswer(AnswerKind kind, Answer& answer) {
  std::size_t i = 0;
  while (answers[kind].empty() && NextAction(i)) {
    const auto words = script::Words(lines[i]);
    if (AsciiLower(words[0]) != "answer") break;
    ++pos;
    QueueAnswer(words, script::Trim(script::AfterWords(lines[i], 2)), i + 1);
  }
  if (answers[kind].empty()) return false;
  answer = std::move(answers[kind].front());
  answers[kind].pop_front();
  return true;
}

// Percentages are keyed "form/bar"; dropping a form's keys makes its bars print again the next
// time it is shown.
void ScriptedView::Impl::ForgetBars(const Form& form) {
  const std::string prefix = form.Name() + "/";
  for (auto it = barPercent.begin(); it != barPercent.end();)
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? barPercent.erase(it) : std::next(it);
}

void ScriptedView::Impl::TickTimers(Form& form) {
  // The flag stops a Tick handler that clicks or calls DoEvents from ticking the same timers again
  // inside itself.
  if (ticking) return;
  ticking = true;
  // A copy, since a Tick handler may add or remove controls of the form.
  const std::vector<Control*> controls = form.Controls();
  for (Control* c : controls) {
    // A tick may remove controls; only tick those still on the form.
    const auto& now = form.Controls();
    if (std::find(now.begin(), now.end(), c) == now.end()) continue;
    auto* timer = dynamic_cast<Timer*>(c);
    if (timer && timer->Enabled && timer->Tick) timer->Tick();
  }
  ticking = false;
}

// ---------------------------------------------------------------------------------------------
// ScriptedView

ScriptedView::ScriptedView(std::ostream& out, std::vector<std::string> scriptLines)
    : impl_(std::make_unique<Impl>(out, std::move(scriptLines))) {
  // A file read in binary keeps a Windows line end's carriage return; dropping it keeps that
  // character out of the values read from the line.
  for (auto& line : impl_->lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::shared_ptr<ScriptedView> ScriptedView::FromFile(std::ostream& out, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file and a failed read both raise the file-not-found error number.
  if (!in) throw PlatformError("Cannot read the script file " + path, errnum::kFileNotFound);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) throw PlatformError("Cannot read the script file " + path, errnum::kFileNotFound);
  return std::make_shared<ScriptedView>(out, std::move(lines));
}

ScriptedView::~ScriptedView() {
  // Forms still open keep no pointer to this view, but they must not count as shown by it.
  for (const auto* list : {&impl_->modal, &impl_->modeless})
    for (Form* f : *list)
      if (detail::IsLiveForm(f)) f->MarkShown(false);
}

// Counts the actions not yet run, answers included, skipping blank and comment lines.
std::size_t ScriptedView::Remaining() const {
  std::size_t n = 0;
  for (std::size_t i = impl_->pos; i < impl_->lines.size(); ++i) {
    const std::string t = script::Trim(impl_->lines[i]);
    if (!t.empty() && t[0] != '#') ++n;
  }
  return n;
}

int ScriptedView::Errors() const { return impl_->errors; }

std::size_t ScriptedView::PendingAnswers() const {
  std::size_t n = 0;
  for (const auto& q : impl_->answers) n += q.size();
  return n;
}

// Lists every queued answer that no prompt took, in script line order, as "line N: answer kind
// value".
std::vector<std::string> ScriptedView::UnusedAnswers() const {
  static const char* const kKindNames[Impl::kAnswerKinds] = {"range", "file", "color", "message"};
  std::vector<std::pair<std::size_t, std::string>> found;
  for (int k = 0; k < Impl::kAnswerKinds; ++k)
    for (const auto& a : impl_->answers[static_cast<std::size_t>(k)])
      found.emplace_back(a.line, "line " + std::to_string(a.line) + ": answer " + kKindNames[k] + " " + a.value);
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::size_t ScriptedView::WindowsShown() const { return impl_->windowsShown; }

void ScriptedView::SetSheetLookup(std::function<bool(const std::string&)> hasSheet) {
  impl_->hasSheet = std::move(hasSheet);
}

void ScriptedView::SetSelectionSource(std::function<std::optional<std::string>()> selection) {
  impl_->selection = std::move(selection);
}

void ScriptedView::SetPathResolver(
    std::function<std::filesystem::path(const std::string&)> resolver) {
  impl_->resolver = std::move(resolver);
}

int ScriptedView::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  const ButtonSet set = ButtonsOf(buttons);
  // (buttons >> 8) & 3 is the default button's index; e.g. 0x100 picks the second button, and an
  // index past the last button falls back to the first.
  std::size_t chosen = static_cast<std::size_t>((buttons >> 8) & 3);
  if (chosen >= set.names.size()) chosen = 0;   // a default beyond the buttons: the first

  Impl::Answer a;
  if (impl_->TakeAnswer(Impl::kMessage, a)) {
    std::size_t i = 0;
    while (i < set.names.size() && AsciiLower(set.names[i]) != AsciiLower(a.value)) ++i;
    if (i < set.names.size()) {
      chosen = i;
    } else {
      std::string offered;
      for (const char* n : set.names) offered += std::string(offered.empty() ? "" : " ") + n;
      // An answer naming a button the box lacks is an error, and the default button is taken
      // instead.
      impl_->Error(a.line, "answer " + a.value + " does not fit a message box with " + offered);
    }
  }
  impl_->out << "[message] " << OneLine(title) << " | " << IconOf(buttons) << " | "
             << OneLine(prompt) << " -> " << set.names[chosen] << '\n';
  return set.codes[chosen];
}

// The prompt text is not printed; only the title and the outcome are.
std::optional<std::string> ScriptedView::InputRange(const std::string& /*prompt*/,
                                                    const std::string& title) {
  Impl::Answer a;
  std::optional<std::string> result;
  // With no answer queued, or a cancel answer, the prompt returns nullopt and prints cancel.
  if (impl_->TakeAnswer(Impl::kRange, a) && !IsCancel(a.value)) {
    // "selection": what the user has selected in the spreadsheet by now, as the prompt shows it.
    if (AsciiLower(a.value) == "selection") {
      std::optional<std::string> picked;
      if (impl_->selection) picked = impl_->selection();
      // With no selection source, or one that reports nothing selected, the prompt is cancelled
      // after an error.
      if (!picked) {
        impl_->Error(a.line, impl_->selection ? "answer range selection: no cells are selected in the spreadsheet"
                                              : "answer range selection: this run has no spreadsheet to select in");
        impl_->out << "[prompt] " << OneLine(title) << ": cancel\n";
        return std::nullopt;
      }
      a.value = *picked;
    }
    // The spreadsheet's prompt takes only a reference it can find; anything else is a mistake
    // in the script, not a Cancel.
    const auto q = xl::SplitSheetName(a.value);
    std::string problem;
    if (!q || !xl::ParseA1(q->reference))
      problem = "is no reference of one block of cells (as B:D, $B$2:$D$300 or Sheet2!B:D)";
    else if (!q->sheet.empty() && impl_->hasSheet && !impl_->hasSheet(q->sheet))
      problem = "names no sheet of the workbook (" + q->sheet + ")";
    if (problem.empty()) result = a.value;
    else impl_->Error(a.line, "answer range " + a.value + " " + problem);
  }
  impl_->out << "[prompt] " << OneLine(title) << ": " << (result ? *result : "cancel") << '\n';
  return result;
}

bool ScriptedView::GetOpenFileName(OpenFileName& ofn) {
  const std::string title = ofn.lpstrTitle.empty() ? "Open" : OneLine(ofn.lpstrTitle);
  auto cancel = [&] {
    impl_->out << "[file] " << title << ": cancel\n";
    return false;
  };
  Impl::Answer a;
  if (!impl_->TakeAnswer(Impl::kFile, a) || IsCancel(a.value)) return cancel();

  const std::string& path = a.value;
  // nMaxFile counts the terminating NUL, so a buffer of 260 takes a path of at most 259
  // characters.
  if (path.size() + 1 > ofn.nMaxFile) {
    impl_->Error(a.line, "the path is longer than the dialog takes (" +
                             std::to_string(ofn.nMaxFile ? ofn.nMaxFile - 1 : 0) + " characters)");
    return cancel();
  }
  // The resolver, when set, maps the script's path into the file system; the dialog still returns
  // the script's own spelling.
  const std::filesystem::path native =
      impl_->resolver ? impl_->resolver(path) : std::filesystem::path(path);
  std::error_code ec;
  // When the file must exist, a directory does not count. When only the folder must exist, a bare
  // file name with no folder passes.
  if (ofn.Flags & OFN_FILEMUSTEXIST) {
    if (!std::filesystem::exists(native, ec) || std::filesystem::is_directory(native, ec)) {
      impl_->Error(a.line, "file not found: " + path);
      return cancel();
    }
  } else if (ofn.Flags & OFN_PATHMUSTEXIST) {
    const auto folder = native.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      impl_->Error(a.line, "path not found: " + path);
      return cancel();
    }
  }
  // The buffer holds nMaxFile + 1 characters: the path, then NULs.
  ofn.lpstrFile = path + std::string(ofn.nMaxFile + 1 - path.size(), '\0');
  impl_->out << "[file] " << title << ": " << path << '\n';
  return true;
}

bool ScriptedView::ChooseColor(ChooseColorRecord& cc) {
  // The starting colour is shown only when the caller set CC_RGBINIT; otherwise it prints 000000.
  const std::string initial = Hex((cc.Flags & CC_RGBINIT) ? cc.rgbResult : 0);
  Impl::Answer a;
  if (!impl_->TakeAnswer(Impl::kColor, a) || IsCancel(a.value)) {
    impl_->out << "[color] " << initial << ": cancel\n";
    return false;
  }
  // QueueAnswer accepted only six hex digits or cancel, and cancel has already returned, so this
  // parse cannot fail.
  const auto v = static_cast<std::uint32_t>(std::stoul(a.value, nullptr, 16));   // checked hex
  const std::uint32_t r = (v >> 16) & 0xFFu, g = (v >> 8) & 0xFFu, b = v & 0xFFu;
  // Stored with red lowest and blue highest; e.g. the answer FF8000 gives 255 + 256 * 128 = 33023.
  cc.rgbResult = static_cast<std::int32_t>(r + 256u * g + 65536u * b);
  impl_->out << "[color] " << initial << ": " << Hex(cc.rgbResult) << '\n';
  return true;
}

void ScriptedView::ShowModal(Form& form) {
  // Showing a form that is already open, modal or modeless, raises error 400.
  if (form.IsShown()) throw PlatformError("Form already displayed; can't show modally", 400);
  auto& modal = impl_->modal;
  form.MarkShown(true);
  modal.push_back(&form);
  impl_->ForgetBars(form);
  ++impl_->windowsShown;
  impl_->out << "[show] " << OneLine(form.Caption) << '\n';

  // The window stays open while it is on the modal list and still marked shown; when either ends,
  // the loop stops.
  auto open = [&] { return std::find(modal.begin(), modal.end(), &form) != modal.end(); };
  // Its close line prints only if Closed has not already taken the form off the modal list, so a
  // form closes once in the output.
  struct Leave {   // also when a handler's error ends the window's loop
    ScriptedView::Impl& impl;
    Form* form;
    ~Leave() {
      auto& m = impl.modal;
      auto it = std::find(m.begin(), m.end(), form);
      if (it != m.end()) {
        m.erase(it);
        form->MarkShown(false);
        impl.out << "[close] " << form->Name() << '\n';
      }
    }
  } leave{*impl_, &form};

  std::size_t index = 0;
  while (open() && form.IsShown()) {
    if (!impl_->NextAction(index)) {
      // When the script runs out, the form is unloaded, and Closed prints its close line.
      form.Unload();   // the script ends: the user closes the window
      break;
    }
    // The line is taken before it runs, so a modal form that a handler opens reads the lines after
    // it.
    ++impl_->pos;
    impl_->Execute(form, index);
  }
}

void ScriptedView::ShowModeless(Form& form) {
  // Showing an open modeless form again does nothing, unlike ShowModal.
  if (form.IsShown()) return;
  form.MarkShown(true);
  impl_->modeless.push_back(&form);
  impl_->ForgetBars(form);
  ++impl_->windowsShown;
  impl_->out << "[show] " << OneLine(form.Caption) << '\n';
}

void ScriptedView::Closed(Form& form) {
  // Every window this view showed says when it closes, whoever closed it: the user, its own
  // buttons, or the program.
  bool shown = false;
  // Removes the form from both lists. The close line prints only if this view had it open, but the
  // form is marked hidden and its bars are forgotten either way.
  for (auto* list : {&impl_->modal, &impl_->modeless}) {
    auto end = std::remove(list->begin(), list->end(), &form);
    shown = shown || end != list->end();
    list->erase(end, list->end());
  }
  if (shown) impl_->out << "[close] " << form.Name() << '\n';
  form.MarkShown(false);
  impl_->ForgetBars(form);
}

void ScriptedView::ShowPopup(Form& /*form*/, PopupMenu& menu) {
  std::size_t index = 0;
  // A pop-up takes the next action only when it is a menu line; otherwise the menu is dismissed
  // and the line stays for the form.
  const bool picked = impl_->NextAction(index) &&
                      AsciiLower(script::Words(impl_->lines[index])[0]) == "menu";
  if (!picked) {
    impl_->out << "[menu] " << menu.Name() << " dismissed\n";
    return;
  }
  ++impl_->pos;
  const auto words = script::Words(impl_->lines[index]);
  MenuItem* item = nullptr;
  if (words.size() != 2) {
    impl_->Error(index + 1, "menu takes one item name");
  } else {
    // The loop has no early exit, so when two items share a name, the last one is picked.
    for (MenuItem* m : menu.Items)
      if (m->Name() == words[1]) item = m;
    if (!item)
      impl_->Error(index + 1, "no item " + words[1] + " in the menu " + menu.Name());
    else if (!item->Enabled || !item->Visible)
      impl_->Error(index + 1, "the menu item " + words[1] + " cannot be picked"), item = nullptr;
  }
  // An unusable menu line is still consumed and reported, and the menu is dismissed, so it never
  // reaches the form as an action.
  if (!item) {
    impl_->out << "[menu] " << menu.Name() << " dismissed\n";
    return;
  }
  impl_->out << "[menu] " << menu.Name() << " -> " << item->Name() << '\n';
  item->UserClick();
}

void ScriptedView::Repaint(Control& control) {
  const std::string& formName = control.Owner().Name();
  if (auto* bar = dynamic_cast<ProgressBar*>(&control)) {
    const int pct = bar->Percent();
    // A bar's first repaint always prints; later ones print only when the whole percentage
    // changed, so a loop of small steps prints few lines.
    auto [it, fresh] = impl_->barPercent.try_emplace(formName + "/" + bar->Name(), pct);
    if (!fresh && it->second == pct) return;
    it->second = pct;
    impl_->out << '[' << formName << "] " << bar->Name() << ": " << pct << '\n';
    return;
  }
  const auto* box = dynamic_cast<TextBox*>(&control);
  // A text box prints its text; every other control prints its caption.
  impl_->out << '[' << formName << "] " << control.Name() << ": "
             << OneLine(box ? box->Text() : control.Caption) << '\n';
}

void ScriptedView::DoEvents() {
  // Pending messages of a window without a user: the timers of the open windows tick once.
  std::vector<Form*> forms = impl_->modal;
  forms.insert(forms.end(), impl_->modeless.begin(), impl_->modeless.end());
  for (Form* f : forms) {
    const bool stillOpen =
        std::find(impl_->modal.begin(), impl_->modal.end(), f) != impl_->modal.end() ||
        std::find(impl_->modeless.begin(), impl_->modeless.end(), f) != impl_->modeless.end();
    if (stillOpen) impl_->TickTimers(*f);
  }
}

Point ScriptedView::CursorPos() {
  const Control* c = impl_->pointerOn;
  if (!c) return kPointerAway;
  // The pointer sits at the control's centre; e.g. Left 1500 and Width 600 give 100 + (1500 + 300)
  // / 15 = 220.
  return {kFormLeft + (c->Left + c->Width / 2) / kTwipsPerPixel,
          kFormTop + (c->Top + c->Height / 2) / kTwipsPerPixel};
}

Point ScriptedView::ScreenToClient(const Control& control, Point screen) {
  // Subtracts the form origin and the control's own left and top in pixels, giving coordinates
  // from the control's corner.
  return {screen.x - (kFormLeft + control.Left / kTwipsPerPixel),
          screen.y - (kFormTop + control.Top / kTwipsPerPixel)};
}

}  // namespace dvp::ui
