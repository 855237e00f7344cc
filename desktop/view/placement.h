// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the view's windows open on the screen: a form beside the sheet's data (never over its
// first columns), a prompt beside the form it was opened from (never under or over it).
#include <QPoint>
#include <QRect>
#include <QSize>

namespace dvq {

inline constexpr int kPlacementMargin = 12;

// The top-left corner for a window of frame size `size` that stands over `host` (the window of
// the sheet, ours or another program's) beside the sheet's data: inside `free` (the part of the
// sheet right of its data) when it fits there, else right of `host` when the screen has room,
// else over the right edge of `host`. Always on `screen`. `free` may be empty.
QPoint BesideData(const QRect& host, const QRect& free, const QSize& size, const QRect& screen);

// The top-left corner for a window of `size` next to `avoid` without covering it: below it, else
// left of it, else right of it, else above it; on `screen` (and over `avoid` only when the screen
// has no room anywhere else).
QPoint NextTo(const QRect& avoid, const QSize& size, const QRect& screen);

}  // namespace dvq
