// SPDX-License-Identifier: GPL-3.0-or-later
// Real workbooks, made by openpyxl and by LibreOffice Calc, with formulas, styles, widths, merged
// cells, a chart, an image, defined names, comments, data validation and several sheets: after a
// sheet is added as the text import adds it and the workbook is saved, every original part is
// byte for byte as it was, and both openpyxl and a headless LibreOffice read the workbook with
// the new sheet and everything else unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "dvp/workbook_app.h"
#include "run_command.h"
#include "test_support/temp_folder.h"
#include "test_support/zip_parts.h"

namespace {

namespace fs = std::filesystem;
using dvp::Value;
using namespace dvp::xl;

const char* kMakeBook = R"py(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.drawing.image import Image
from PIL import Image as Picture
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Survey"
ws.append(["ID", "X", "Y", "Z", "Description"])
for i in range(1, 11):
    ws.append(["P%d" % i, 100 + i, 200 + i * 0.5, i % 4, "point %d" % i])
ws["A1"].font = Font(bold=True, color="FF0000")
ws["B1"].fill = PatternFill("solid", fgColor="FFFF00")
ws["G2"] = "=SUM(B2:B11)"
ws["G3"] = "=AVERAGE(C2:C11)"
ws["H2"] = 0.125
ws["H2"].number_format = "0.00%"
ws.column_dimensions["E"].width = 30
ws.merge_cells("I1:K2")
ws["I1"] = "merged"
ws["A2"].comment = Comment("first point", "surveyor")
dv = DataValidation(type="whole", operator="between", formula1="0", formula2="9")
ws.add_data_validation(dv)
dv.add("D2:D11")
chart = BarChart()
chart.add_data(Reference(ws, min_col=4, min_row=1, max_row=11), titles_from_data=True)
ws.add_chart(chart, "M2")
Picture.new("RGB", (8, 8), (200, 30, 30)).save(sys.argv[2])
ws.add_image(Image(sys.argv[2]), "M20")
notes = wb.create_sheet("Notes")
notes["A1"] = "Total"
notes["B1"] = "=Survey!G2"
notes["A2"] = 3.25
wb.create_sheet("Extra")["C3"] = True
wb.defined_names.append(DefinedName("Total", attr_text="Survey!$G$2"))
wb.save(sys.argv[1])
)py";

// What openpyxl sees of a workbook, one line per fact; the lines of the new sheet apart.
const char* kCompare = R"py(
import sys, openpyxl
def describe(path):
    wb = openpyxl.load_workbook(path)
    out = ["names " + ";".join(sorted("%s=%s" % (d.name, d.attr_text) for d in wb.defined_names.definedName))]
    out.append("sheets " + ",".join(wb.sheetnames))
    for ws in wb.worksheets:
        t = ws.title
        for (r, c), cell in sorted(ws._cells.items()):
            if cell.value is None and not cell.has_style:
                continue
            f = cell.font
            out.append("%s %s %r bold=%s color=%s fill=%s format=%s comment=%s" % (
                t, cell.coordinate, cell.value, f.b, f.color.rgb if f.color is not None else None,
                cell.fill.fgColor.rgb if cell.fill.fill_type else None, cell.number_format,
                cell.comment.text if cell.comment else None))
        for k, d in sorted(ws.column_dimensions.items()):
            if d.customWidth:
                out.append("%s width %s %s" % (t, k, d.width))
        out.append("%s merged %s" % (t, sorted(str(m) for m in ws.merged_cells.ranges)))
        out.append("%s validations %s" % (t, [(v.type, str(v.sqref), v.formula1, v.formula2)
                                              for v in ws.data_validations.dataValidation]))
        out.append("%s charts %d images %d" % (t, len(ws._charts), len(ws._images)))
    return out
before, after, new = describe(sys.argv[1]), describe(sys.argv[2]), sys.argv[3] + " "
old = [l for l in after if not l.startswith(new) and not l.startswith("sheets ")]
for l in sorted(set(l for l in before if not l.startswith("sheets ")) ^ set(old)):
    print("DIFF", "-" if l in before else "+", l)
print([l for l in after if l.startswith("sheets ")][0])
for l in after:
    if l.startswith(new):
        print(l)
)py";

// The sheet a text import of three points adds, as it writes it.
void AddImportSheet(const std::shared_ptr<Workbook>& book) {
  auto sheet = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  sheet->RangeOf(sheet->Cells(1, 1), sheet->Cells(1, 5)).SetValues({"ID", "X", "Y", "Z", "Description"});
  const Value rows[3][5] = {{"K1", 10.5, 20.25, 3, "kerb"}, {"K2", 11, 21, -0.5, ""}, {"K3", 12, 22, 0, "tree & <root>"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) sheet->Cells(r + 2, c + 1).SetValue(rows[r][c]);
}

// A path in single quotes for a shell command.
std::string Quoted(const std::string& path) {
  std::string q(1, '\'');
  q.append(path).push_back('\'');
  return q;
}

bool HaveSoffice() { return dvtest::RunCommand("command -v soffice >/dev/null 2>&1").status == 0; }

// Runs a headless LibreOffice with a private profile and a time-out; fails the test with its
// output when it does not succeed.
void Soffice(const dvtest::TempFolder& tmp, const std::string& args) {
  std::string profile = "file://";
  profile += tmp.Path("lo-profile");
  const std::string cmd = "cd " + Quoted(tmp.Dir().string()) + " && timeout 240 soffice -env:UserInstallation=" + profile +
                          " --headless --norestore --nologo " + args + " </dev/null 2>&1";
  dvtest::CommandResult r = dvtest::RunCommand(cmd);
  ASSERT_EQ(r.status, 0) << "LibreOffice could not run (" << cmd << "):\n" << r.out;
}

TEST(RealWorkbooksTest, AddedSheetKeepsEverythingElse) {
  if (!dvtest::HaveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  dvtest::TempFolder tmp;
  dvtest::RunPython(tmp, kMakeBook, Quoted(tmp.Path("openpyxl.xlsx")) + " " + Quoted(tmp.Path("dot.png")));
  // LibreOffice's own workbook: the same content through an .ods, written back by Calc.
  fs::copy_file(tmp.Path("openpyxl.xlsx"), tmp.Path("calc.xlsx"));
  ASSERT_NO_FATAL_FAILURE(Soffice(tmp, "--convert-to ods --outdir ods calc.xlsx"));
  fs::remove(tmp.Path("calc.xlsx"));
  ASSERT_NO_FATAL_FAILURE(Soffice(tmp, "--convert-to xlsx --outdir . ods/calc.ods"));
  ASSERT_TRUE(fs::exists(tmp.Path("calc.xlsx")));

  const std::string books[] = {"openpyxl", "calc"};
  std::string convert;
  for (const std::string& name : books) {
    SCOPED_TRACE(name);
    const std::string original = tmp.Path(name + ".xlsx"), saved = tmp.Path(name + "-saved.xlsx");
    fs::copy_file(original, saved);
    {
      WorkbookApplication app(tmp.Dir().string());
      auto book = app.OpenWorkbook(saved);
      ASSERT_EQ(book->SheetsCount(), 3);
      AddImportSheet(book);
      book->Save();
      EXPECT_EQ(SaveNote(*book), "");
    }
    // Every part but the sheet list, its relationships and the content types: byte for byte.
    auto before = dvtest::ReadZip(original), after = dvtest::ReadZip(saved);
    const std::set<std::string> index = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const auto& [part, data] : before) {
      if (index.count(part)) continue;
      ASSERT_TRUE(after.count(part)) << part << " was lost";
      EXPECT_EQ(after[part].content, data.content) << part;
      EXPECT_EQ(after[part].compressed, data.compressed) << part;
    }
    // openpyxl: everything it saw before, and the new sheet.
    std::string seen = dvtest::RunPython(tmp, kCompare, Quoted(original) + " " + Quoted(saved) + " Sheet4");
    EXPECT_EQ(seen.find("DIFF"), std::string::npos) << seen;
    for (const char* line : {"sheets Survey,Notes,Extra,Sheet4\n", "Sheet4 A1 'ID' ", "Sheet4 B2 10.5 ",
                             "Sheet4 D3 -0.5 ", "Sheet4 E4 'tree & <root>' "})
      EXPECT_NE(seen.find(line), std::string::npos) << line << " in\n" << seen;
    EXPECT_EQ(seen.find("Sheet4 E3"), std::string::npos) << "an empty description is no cell";
    convert += " " + name + ".xlsx " + name + "-saved.xlsx";
  }

  // LibreOffice: every sheet of every workbook as CSV, in one run.
  ASSERT_NO_FATAL_FAILURE(Soffice(
      tmp, "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' --outdir csv" +
               convert));
  for (const std::string& name : books) {
    for (const char* sheet : {"Survey", "Notes", "Extra"}) {
      const std::string was = dvtest::ReadFile(tmp.Path("csv/" + name + "-" + sheet + ".csv"));
      EXPECT_FALSE(was.empty()) << name << " " << sheet;
      EXPECT_EQ(dvtest::ReadFile(tmp.Path("csv/" + name + "-saved-" + sheet + ".csv")), was) << name << " " << sheet;
    }
    EXPECT_EQ(dvtest::ReadFile(tmp.Path("csv/" + name + "-saved-Sheet4.csv")),
              "ID,X,Y,Z,Description\nK1,10.5,20.25,3,kerb\nK2,11,21,-0.5,\nK3,12,22,0,tree & <root>\n")
        << name;
  }
}

}  // namespace
