// SPDX-License-Identifier: GPL-3.0-or-later
// The cells selected in a document's view.
#include "selection.h"

#include <algorithm>

#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "dvp/spreadsheet.h"

namespace dvcalc::detail {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;

std::optional<SelectedCells> SelectedBlock(const Reference<css::uno::XInterface>& controller) {
  Reference<css::view::XSelectionSupplier> supplier(controller, UNO_QUERY);
  if (!supplier.is()) return std::nullopt;
  Reference<css::uno::XInterface> picked;
  supplier->getSelection() >>= picked;
  css::table::CellRangeAddress a;
  if (Reference<css::sheet::XCellRangeAddressable> one{picked, UNO_QUERY}; one.is()) {
    a = one->getRangeAddress();
  } else if (Reference<css::sheet::XSheetCellRanges> many{picked, UNO_QUERY}; many.is()) {
    auto all = many->getRangeAddresses();
    if (all.getLength() == 0) return std::nullopt;
    a = all[0];
  } else {
    return std::nullopt;
  }
  // Calc's sheets may have more rows or columns than ours: a selection to their end is one to ours.
  return SelectedCells{a.Sheet, std::min(a.StartRow + 1, dvp::xl::kMaxRows), std::min<int>(a.StartColumn + 1, dvp::xl::kMaxColumns),
                       std::min(a.EndRow + 1, dvp::xl::kMaxRows), std::min<int>(a.EndColumn + 1, dvp::xl::kMaxColumns)};
}

}  // namespace dvcalc::detail
