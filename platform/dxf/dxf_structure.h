// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reading of a drawing's structure that the drawing window and the export share: the same
// file is read by both, or refused by both with the same reason.
//
// Refused, because a drawing that does not close cannot take additions without being written back
// broken or with less than it held: a SECTION not closed by ENDSEC before the next SECTION or the
// EOF, a TABLE of the TABLES section not closed by ENDTAB before the next TABLE, its ENDSEC or the
// EOF, a file that ends before its EOF (cut off), and a file without any section.
//
// Mended, because the fault is unambiguous and nothing is lost by reading past it (as CAD
// programs and ezdxf's recover mode do):
// - an ENDSEC outside any section closes nothing: it is left out (tags after it stay where they
//   were);
// - an ENDTAB in the TABLES section with no TABLE open: when the entries before it (since the
//   section's start or the previous ENDTAB) are all of one kind, the TABLE head they lack is put
//   before them (name, number of entries, and in R13 and later files the handle their owner
//   links name when no other object has it, else the next free one); with no entries before it,
//   it closes nothing and is left out.
// Everything mended is said in TagFile::mended, one sentence each.
#include <string>

#include "dxf/dxf_tags.h"

namespace dvp::dxf {

// Checks and mends `file` as above. Throws PlatformError ("Invalid DXF file: the HEADER section
// (line 1) does not end: ...", naming the line, or the byte of a binary file, where the problem
// shows). An empty file passes: it holds no drawing, and nothing that could be lost.
void ReadStructure(TagFile& file);

// A drawing file's tags (ASCII or binary, ReadTags) with its structure read as above.
TagFile ReadDrawing(std::string bytes);

}  // namespace dvp::dxf
