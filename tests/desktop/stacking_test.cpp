// SPDX-License-Identifier: GPL-3.0-or-later
// The add-in's windows on a real X display with a window manager (Xvfb and openbox, started and
// stopped by this program): they are transient for the window they work over, so the window
// manager keeps them above it when the user clicks into the sheet; the range prompt is transient
// for the main window and opens beside it; the main window opens beside the sheet's data. Over
// another program's window (Calc's frame window; here a stand-in window of another process, since
// the headless Calc of the tests has no window on any display) the add-in's windows, and its
// message boxes, are transient for that window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "data/frmMain.h"
#include "dialogs/dialogs.h"
#include "qt_run.h"
#include "run_command.h"

// Leaks that are the X platform's libraries' own (caches kept for the life of the process), so that
// the sanitized build reports only ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libfreetype\n"
         "leak:libglib\n"
         "leak:libdbus\n"
         "leak:libxcb\n"
         "leak:libX11\n";
}

namespace {

// What a command printed.
std::string Output(const std::string& command) { return dvtest::RunCommand(command + " 2>/dev/null").out; }

// The window ids an X property of the root window or of a window lists (hex ids).
std::vector<unsigned long> Ids(const std::string& xpropOutput) {
  std::vector<unsigned long> ids;
  for (std::size_t at = xpropOutput.find("0x"); at != std::string::npos; at = xpropOutput.find("0x", at + 2))
    ids.push_back(std::strtoul(xpropOutput.c_str() + at, nullptr, 16));
  return ids;
}

// The client windows from bottom to top, as the window manager stacks them.
std::vector<unsigned long> Stacking() { return Ids(Output("xprop -root _NET_CLIENT_LIST_STACKING")); }
unsigned long ActiveWindow() {
  auto ids = Ids(Output("xprop -root _NET_ACTIVE_WINDOW"));
  return ids.empty() ? 0 : ids[0];
}
unsigned long TransientFor(WId window) {
  auto ids = Ids(Output("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR"));
  return ids.empty() ? 0 : ids[0];
}
int Level(WId window) {
  const auto s = Stacking();
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == window) return static_cast<int>(i);
  return -1;
}

// A real click at a point of the screen, through the X server (the window manager sees it).
void ClickScreen(QPoint at) {
  std::system(("xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1")
                  .c_str());
  QTest::qWait(400);   // the window manager restacks, the application hears of it
}

using dvtest::QtRun;

class Stacking : public QtRun {};

TEST_F(Stacking, TheMainWindowAndThePromptStayAboveTheSheetThatTakesTheFocus) {
  Survey(20);
  view = std::make_shared<dvq::QtView>();
  window = std::make_unique<dvq::SheetWindow>(excel, view.get());
  window->setGeometry(40, 60, 1300, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTest::qWait(300);
  dvp::ui::SetView(view);
  bool checked = false;
  dvtest::UiDriver driver(*view, {"answer range B:D", "click hovSet", "click hovCancel"}, window.get());
  driver.SetRangePick([&](QWidget* prompt, const std::string&) {
    QWidget* form = view->WindowOf(*view->ActiveForm());
    QTest::qWait(300);
    // The main window opened beside the data (columns A to E), not over them.
    QHeaderView* header = window->Grid()->horizontalHeader();
    const int dataRight = header->mapToGlobal(QPoint(header->sectionViewportPosition(4) + header->sectionSize(4), 0)).x();
    EXPECT_GE(form->frameGeometry().left(), dataRight);
    // The prompt opened beside the main window, hiding none of it.
    EXPECT_FALSE(prompt->frameGeometry().intersects(form->frameGeometry()))
        << "prompt " << prompt->frameGeometry().x() << "," << prompt->frameGeometry().y() << " form "
        << form->frameGeometry().x() << "," << form->frameGeometry().y();
    EXPECT_EQ(TransientFor(form->winId()), window->winId());
    EXPECT_EQ(TransientFor(prompt->winId()), form->winId());
    // The user clicks a cell of the sheet: the sheet window takes the focus, and still the main
    // window and the prompt stand above it.
    const QModelIndex cell = window->Grid()->model()->index(8, 1);
    ClickScreen(window->Grid()->viewport()->mapToGlobal(window->Grid()->visualRect(cell).center()));
    EXPECT_EQ(ActiveWindow(), window->winId());
    EXPECT_GT(Level(form->winId()), Level(window->winId()));
    EXPECT_GT(Level(prompt->winId()), Level(form->winId()));
    EXPECT_TRUE(prompt->isVisible());
    checked = true;
    return false;   // then the columns are picked and OK pressed, as a user does
  });
  driver.Start();
  dv::Process();
  dvp::ui::SetView(nullptr);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(driver.Problems().empty()) << driver.Problems().front();
}

// Another process's window, as Calc's frame window is to the add-in.
class StandIn {
 public:
  explicit StandIn(const char* self) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(fds[1], 1);
      ::execl(self, self, "--stand-in", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    FILE* in = ::fdopen(fds[0], "r");
    unsigned long id = 0;
    if (in && std::fscanf(in, "%lu", &id) == 1) id_ = id;
    if (in) std::fclose(in);
  }
  ~StandIn() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  unsigned long Id() const { return id_; }

 private:
  pid_t pid_ = -1;
  unsigned long id_ = 0;
};

const char* g_self = nullptr;

TEST_F(Stacking, OverAnotherProgramsWindowTheAddinsWindowsAreTransientForIt) {
  StandIn calc(g_self);
  ASSERT_NE(calc.Id(), 0u) << "the stand-in window did not start";
  QTest::qWait(500);
  const QRect frame(30, 40, 1200, 800);
  view = std::make_shared<dvq::QtView>();
  view->SetOwnerWindow(calc.Id(), frame);
  dvp::ui::SetView(view);
  dv::frmMain& form = dv::CreateMainForm();
  form.ShowModeless();
  QWidget* shown = view->WindowOf(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
  QTest::qWait(300);
  EXPECT_EQ(TransientFor(shown->winId()), calc.Id());
  // Beside the document's cells, at the right of Calc's window.
  EXPECT_GT(shown->frameGeometry().left(), frame.center().x());
  // The user clicks into Calc: it takes the focus, and the add-in's window stays above it.
  ClickScreen(frame.topLeft() + QPoint(200, 300));
  EXPECT_EQ(ActiveWindow(), calc.Id());
  EXPECT_GT(Level(shown->winId()), Level(calc.Id()));
  // A message box with no window of ours under it stands over Calc too.
  unsigned long boxOwner = 0;
  QTimer::singleShot(300, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxOwner = TransientFor(box->winId());
      box->accept();
    }
  });
  dvq::MessageBox(nullptr, "Finished", dvp::ui::vbOKOnly, "Dorvane");
  EXPECT_EQ(boxOwner, calc.Id());
  form.Unload();
  dvp::ui::SetView(nullptr);
  view->SetOwnerWindow(0);
}

// Starts a program and gives its process id; it ends with this process.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (keepFd < 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  g_self = argv[0];
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--stand-in") {
    // The stand-in for Calc's window: a plain window of its own process.
    static int n = 1;
    QApplication app(n, argv);
    QWidget w;
    w.setWindowTitle("Calc stand-in");
    w.setGeometry(30, 40, 1200, 800);
    w.show();
    std::printf("%lu\n", static_cast<unsigned long>(w.winId()));
    std::fflush(stdout);
    return app.exec();
  }
  // A display of our own with a window manager, whatever display the caller has.
  int fds[2];
  if (::pipe(fds) != 0) return 1;
  const pid_t xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24",
                            "-nolisten", "tcp"},
                           fds[1]);
  ::close(fds[1]);
  char display[32] = {};
  const ssize_t got = ::read(fds[0], display, sizeof display - 1);
  ::close(fds[0]);
  if (got <= 0) {
    std::cerr << "stacking_test: Xvfb did not start (scripts/setup.sh installs xvfb)\n";
    Stop(xvfb);
    return 1;
  }
  for (char& c : display)
    if (c == '\n') c = '\0';
  ::setenv("DISPLAY", (std::string(":") + display).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const pid_t wm = Spawn({"openbox", "--sm-disable"});
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    ready = Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("0x") != std::string::npos;
    if (!ready) ::usleep(100000);
  }
  int status = 1;
  if (!ready) {
    std::cerr << "stacking_test: openbox did not start (scripts/setup.sh installs openbox and x11-utils)\n";
  } else {
    int n = 1;
    auto* app = new QApplication(n, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    status = RUN_ALL_TESTS();
    delete app;
  }
  Stop(wm);
  Stop(xvfb);
  return status;
}
