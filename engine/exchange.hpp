// SPDX-License-Identifier: GPL-3.0-or-later
// Formats of the exchange files: the input "datadvn", the result "resdvn" and the marker
// "finished".
#pragma once
#include <cstddef>
#include <string_view>

#include "codes.hpp"

namespace dv {

inline constexpr const char* kInputFile = "datadvn";
inline constexpr const char* kResultFile = "resdvn";
inline constexpr const char* kMarkerFile = "finished";

// faceopt value that selects all faces (anything else: hull faces only).
inline constexpr idx kAllFaces = 1;

// Reads "datadvn": line 1 holds numpts and faceopt, then x, y, z of each point. Values are
// separated by commas and/or blanks (two commas with no value between them are not allowed);
// coordinates may use E or D exponents; each record starts on a new line, a short line is continued
// on the next, values beyond those needed and lines after the last point are ignored. Points go to
// vcl[3k .. 3k+2], k = 1 .. numpts. Returns false for unreadable input, and for more than
// max_points points (then before anything is stored).
bool read_input(std::string_view text, idx max_points, double* vcl, idx& numpts, idx& faceopt);

// A face line: one blank and three integers right-aligned in six characters each, CR LF.
inline constexpr std::size_t kFaceLineSize = 21;
std::size_t face_line(char* out, idx a, idx b, idx c);
// The error line " error=  <code>" with CR LF.
inline constexpr std::size_t kErrorLineMax = 24;
std::size_t error_line(char* out, idx code);
inline constexpr std::string_view kInvalidLine = " invalid data\r\n";
inline constexpr std::string_view kEmptyRecord = "\r\n";

// The whole run of the program in the current directory: read "datadvn", triangulate, write
// "resdvn" and "finished". Every outcome is told through the files, and 0 is returned; a result
// that cannot be written whole is replaced by the error line with kWriteFailedBase plus the
// system's error number. Returns 1, leaving no marker, when not even that can be written (then
// "resdvn" is removed) or the marker cannot be written.
int run_dorvane();

}  // namespace dv
