// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cells selected in a document's view.
#include <optional>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XInterface.hpp>

namespace dvcalc::detail {

// Sheet positions counted from 1 (whole columns reach the last row of our sheets); `sheet` is
// the 0-based position of the sheet in its document.
struct SelectedCells {
  int sheet = 0, row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

// The selection of a view: the first range of a multiple selection; nullopt when the view has
// no cells selected (a drawing object, or no view). Calls into the office.
std::optional<SelectedCells> SelectedBlock(const com::sun::star::uno::Reference<com::sun::star::uno::XInterface>& controller);

}  // namespace dvcalc::detail
