// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window Calc shows a document in, from the document's view (its controller).
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XInterface.hpp>

#include "dvcalc/calc_app.h"

namespace dvcalc::detail {

// The frame's container window of the view: its X11 handle (0 without a window system window)
// and its place on the screen; nothing for a view without a frame.
CalcApplication::DocumentWindow WindowOfView(const com::sun::star::uno::Reference<com::sun::star::uno::XInterface>& view);

}  // namespace dvcalc::detail
