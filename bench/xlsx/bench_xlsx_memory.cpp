// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of reading a large workbook: a survey sheet of ROWS rows (ID, X, Y, Z, and a
// description in every seventh row), written as a spreadsheet program writes it (texts as shared
// strings, or inline with --inline). Each run reads it in a child process of its own, so that
// the peak resident size is the reader's alone. Prints the medians of time and peak, the cells
// read and the bytes per cell, and, side by side, the same for openpyxl (read-only mode, every
// value kept) when /usr/bin/python3 has it.
// Usage: bench_xlsx_memory [ROWS=1048576] [RUNS=3] [--inline] [--no-peer] [--keep PATH]
// (--keep saves the workbook at PATH, to measure other programs on it.)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvp/workbook_app.h"
#include "xlsx/workbook_model.h"
#include "bench_timing.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Clock;
using dvbench::Median;

// The SpreadsheetML main namespace is used by the worksheet, shared-strings and workbook parts.
// kRel is the relationships namespace, joined into each Type attribute and bound to the r: prefix
// in the workbook.
const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes the workbook part by part through files, so that making it takes little memory.
void MakeWorkbook(const fs::path& dir, const std::string& path, int rows, bool shared) {
  // Both files are written in every mode. With inline texts the shared-strings part is just an
  // empty sst element, but it is still zipped and listed.
  std::ofstream sheet(dir / "sheet1.xml"), sst(dir / "sharedStrings.xml");
  sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" << kMain
        << "\"><sheetData>";
  sst << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" << kMain << "\">";
  // Counts the shared strings written so far. Each text cell stores this index, so the order of
  // the si entries and the indices stay in step. Repeated texts get an si entry each.
  int strings = 0;
  // Writes one text cell, either inline or as an index into the shared strings. In shared mode the
  // heading takes indices 0 to 4 (A1 to E1), so A2's "P1" gets index 5.
  auto text = [&](const std::string& cell, const std::string& t) {
    if (!shared) {
      sheet << "<c r=\"" << cell << "\" t=\"inlineStr\"><is><t>" << t << "</t></is></c>";
      return;
    }
    sst << "<si><t>" << t << "</t></si>";
    sheet << "<c r=\"" << cell << "\" t=\"s\"><v>" << strings++ << "</v></c>";
  };
  // Holds one number printed with %.3f. For r = 2 the values are 481001.462, 5411002.234 (2 % 977
  // = 2, times 1.117) and 100.026; even the largest X fits easily.
  char buf[64];
  // Row 1 is the heading and rows 2 to ROWS hold points P1 to P(ROWS-1), which is why main keeps
  // ROWS at least 2.
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    sheet << "<row r=\"" << n << "\">";
    if (r == 1) {
      text("A1", "ID"), text("B1", "X"), text("C1", "Y"), text("D1", "Z"), text("E1", "Description");
    } else {
      std::string id = std::to_string(r - 1);
      id.insert(0, 1, 'P');
      text(std::string("A") + n, id);
      std::snprintf(buf, sizeof buf, "%.3f", 481000 + r * 0.731);
      sheet << "<c r=\"B" << n << "\"><v>" << buf << "</v></c>";
      std::snprintf(buf, sizeof buf, "%.3f", 5411000 + (r % 977) * 1.117);
      sheet << "<c r=\"C" << n << "\"><v>" << buf << "</v></c>";
      std::snprintf(buf, sizeof buf, "%.3f", 100 + (r % 131) * 0.013);
      sheet << "<c r=\"D" << n << "\"><v>" << buf << "</v></c>";
      // The suffix r % 50 gives 50 distinct descriptions: r = 7 gives "kerb stone 7" and r = 56
      // gives "kerb stone 6".
      if (r % 7 == 0) {
        std::string description = "kerb stone ";
        text(std::string("E") + n, description.append(std::to_string(r % 50)));
      }
    }
    sheet << "</row>";
  }
  sheet << "</sheetData></worksheet>";
  sst << "</sst>";
  // Closing flushes both files to disk before libzip reads them.
  sheet.close();
  sst.close();

  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A deque keeps earlier elements at their addresses as it grows, and zip_source_buffer holds
  // pointers into them until zip_close. A vector could move them.
  std::deque<std::string> kept;   // the small parts' text, until zip_close has written it
  auto add = [&](const char* name, const std::string& content) {
    const std::string& copy = kept.emplace_back(content);
    // The last argument 0 tells libzip not to free the buffer; `kept` owns it.
    zip_file_add(z, name, zip_source_buffer(z, copy.data(), copy.size(), 0), ZIP_FL_ENC_UTF_8);
  };
  // Declares the content types of the workbook, the worksheet and the shared strings. Every other
  // .rels or .xml part falls back to the two defaults.
  add("[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
  // The package's root relationship, leading to the workbook part.
  add("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                     "</Relationships>");
  // One sheet, "Points", linked through rId1 in the workbook's relationships.
  add("xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                             "\"><sheets><sheet name=\"Points\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  add("xl/_rels/workbook.xml.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
  // libzip reads a file source only when zip_close writes the archive, so the large parts go from
  // disk to the zip without being held in memory.
  zip_file_add(z, "xl/sharedStrings.xml", zip_source_file(z, (dir / "sharedStrings.xml").c_str(), 0, -1),
               ZIP_FL_ENC_UTF_8);
  zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_file(z, (dir / "sheet1.xml").c_str(), 0, -1),
               ZIP_FL_ENC_UTF_8);
  if (zip_close(z) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  // The temporary parts may be removed only now, after zip_close has read them.
  fs::remove(dir / "sheet1.xml");
  fs::remove(dir / "sharedStrings.xml");
}

// The child sends this struct byte for byte over the pipe. That works because it holds only plain
// numbers and both ends run the same program.
struct Reading {
  double ms = 0, peakMb = 0;
  long long cells = 0;
};

// Reads the workbook in a child process and reports its time, peak resident size and cells.
Reading ReadInChild(const std::string& path, const fs::path& dir) {
  // The pipe is made before the fork so that the parent and the child share it.
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Reading r;
    auto t0 = Clock::now();
    dvp::xl::WorkbookApplication app(dir.string());
    auto book = std::dynamic_pointer_cast<dvp::xl::FileWorkbook>(app.OpenWorkbook(path));
    // The time covers creating the application and opening the workbook, not the counting below.
    r.ms = dvbench::Ms(t0, Clock::now());
    for (const auto& s : book->Sheets()) r.cells += static_cast<long long>(s->Grid().size());
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB in units of 1048576 bytes.
    r.peakMb = u.ru_maxrss / 1024.0;
    // _exit skips atexit handlers and stdio flushing, so the child does not print a second time
    // the output buffered in the parent before the fork.
    if (::write(fds[1], &r, sizeof r) != sizeof r) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  // If the child fails before writing, r stays zero and that run enters the medians as 0 ms and 0
  // MB.
  Reading r;
  if (::read(fds[0], &r, sizeof r) != sizeof r) std::fprintf(stderr, "the reading child failed\n");
  ::close(fds[0]);
  // Collects the child so it does not linger as a zombie; its status is not examined.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 1048576, runs = 3;
  bool shared = true, peer = true;
  std::string keep;
  int positional = 0;
  // Flags may appear anywhere. The first other argument is ROWS (at least 2) and every later one
  // sets RUNS (at least 1).
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--inline") == 0) shared = false;
    else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) keep = argv[++i];
    else if (std::strcmp(argv[i], "--no-peer") == 0) peer = false;
    else if (positional++ == 0) rows = std::max(2, std::atoi(argv[i]));
    else runs = std::max(1, std::atoi(argv[i]));
  }
  // The pid in the folder name keeps concurrent runs apart.
  fs::path dir = fs::temp_directory_path() / ("dv-bench-xlsx-memory-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "big.xlsx").string();
  MakeWorkbook(dir, path, rows, shared);
  std::printf("workbook: %d rows, texts %s, %.1f MB; %d runs, each in a process of its own\n", rows,
              shared ? "shared" : "inline", fs::file_size(path) / 1e6, runs);

  std::vector<double> ms, peak;
  long long cells = 0;
  for (int run = 0; run < runs; ++run) {
    Reading r = ReadInChild(path, dir);
    ms.push_back(r.ms);
    peak.push_back(r.peakMb);
    // Every run reads the same file, so the last count stands for all runs.
    cells = r.cells;
  }
  // Uses the same 1048576-byte unit as the peak, unlike the 1e6 used in the first line printed.
  const double file = fs::file_size(path) / 1048576.0;
  // Bytes per cell are the whole process's peak divided by the cells. For example, 200 MB over
  // 5,000,000 cells gives 209715200 / 5000000, about 42 bytes.
  std::printf("read          median %9.1f ms   peak %8.1f MB   %lld cells, %.0f bytes a cell (the file: %.1f MB)\n",
              Median(ms), Median(peak), cells, Median(peak) * 1048576.0 / static_cast<double>(cells), file);

  if (peer) {
    // openpyxl reads once in read-only mode and keeps every row in a list, so its peak includes
    // all values; its ru_maxrss is scaled the same way.
    const std::string py = "/usr/bin/python3 -c \"import sys, time, resource, openpyxl\n"
                           "t = time.perf_counter(); wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                           "rows = [r for r in wb.active.iter_rows(values_only=True)]\n"
                           "print('%.1f %.1f' % ((time.perf_counter() - t) * 1e3, "
                           "resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))\" '" +
                           path + "' 2>/dev/null";
    if (FILE* p = ::popen(py.c_str(), "r")) {
      double t = 0, m = 0;
      // A ratio below 1 means ours took less time or less memory than openpyxl.
      if (std::fscanf(p, "%lf %lf", &t, &m) == 2)
        std::printf("openpyxl      once   %9.1f ms   peak %8.1f MB   ours/peer: time %.2f, peak %.2f\n", t, m,
                    Median(ms) / t, Median(peak) / m);
      ::pclose(p);
    }
  }
  // The copy must happen before remove_all deletes the folder that holds the workbook.
  if (!keep.empty()) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
  return 0;
}
