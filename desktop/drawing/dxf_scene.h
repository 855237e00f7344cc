// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a DXF drawing into the scene the drawing window shows.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "drawing/scene.h"

namespace dvq::drawing {

// Bounds on what a drawing may expand to, so that a small file cannot ask for unbounded memory
// or time (a block inserted a million times a million, references nested without end).
// Block references beyond them are not drawn and the scene's note says so.
struct ReadLimits {
  std::size_t max_primitives = 8'000'000;
  int max_block_depth = 32;
};

// Reads an ASCII DXF drawing of any version: model space with block references expanded, the
// layer table, the point style ($PDMODE, $PDSIZE) and the survey points with their labels.
// Throws dvp::PlatformError saying what is wrong when the text is not a readable drawing
// (binary or truncated file, a line where a group code belongs, a number that is not one).
Scene ReadScene(std::string_view dxf_text, const ReadLimits& limits = {});

// The same from a file; the error's description starts with the file's name.
Scene LoadScene(const std::filesystem::path& file);

}  // namespace dvq::drawing
