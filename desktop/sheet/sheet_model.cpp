// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet's cells for a table view: values as the workbook holds them.
#include "sheet/sheet_model.h"

#include <QBrush>
#include <QColor>

#include <charconv>
#include <cmath>

#include "dvp/error.h"
#include "dvp/value.h"

namespace dvq {

namespace {

// Booleans are shown in capitals, as a spreadsheet shows them. Every other value goes through
// dvp::ToText.
QString Shown(const dvp::Value& v) {
  if (v.isBoolean()) return v.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  return QString::fromStdString(dvp::ToText(v));
}

// from_chars reads the trimmed text with "." as the decimal point and must use all of it: "12.5"
// is a number, while "12.5 m" is text. "inf" and "nan" parse but fail isfinite, and an
// out-of-range "1e999" gives an error code, so both stay text.
dvp::Value Typed(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return dvp::Value();
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec == std::errc() && end == s.data() + s.size() && std::isfinite(d)) return dvp::Value(d);
  const QString upper = text.trimmed().toUpper();
  if (upper == QLatin1String("TRUE")) return dvp::Value(true);
  if (upper == QLatin1String("FALSE")) return dvp::Value(false);
  // The text is stored as typed, not trimmed.
  return dvp::Value(text.toStdString());
}

}  // namespace

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetModel::SetSheet(std::shared_ptr<dvp::xl::Worksheet> sheet) {
  // Handing in the same sheet does not reset the model, so the view keeps its scroll position and
  // selection.
  if (sheet == sheet_) return;
  beginResetModel();
  sheet_ = std::move(sheet);
  endResetModel();
}

void SheetModel::CellsChanged() {
  // One signal covers the whole sheet. The view then asks again only for the cells it shows, so
  // this is cheap even at kMaxRows rows.
  if (sheet_) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int SheetModel::rowCount(const QModelIndex& parent) const {
  // A valid parent gets no rows, as for any flat table. With no sheet the table is empty.
  return sheet_ && !parent.isValid() ? dvp::xl::kMaxRows : 0;
}

int SheetModel::columnCount(const QModelIndex& parent) const {
  return sheet_ && !parent.isValid() ? dvp::xl::kMaxColumns : 0;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!sheet_ || !index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole) return {};
  // Model indexes start at 0 and the sheet's numbers start at 1, so model (0,0) is cell A1.
  const dvp::Value v = sheet_->CellValue(index.row() + 1, index.column() + 1);
  if (role == Qt::TextAlignmentRole) {
    // Numbers to the right, truth values centred, text to the left, as a spreadsheet shows them.
    if (v.isNumber()) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (v.isBoolean()) return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // An empty cell shows no text, but it still got an alignment in the step above.
  if (v.isEmpty()) return {};
  return Shown(v);
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // Section 0 is column A and row 1.
  if (orientation == Qt::Horizontal) return QString::fromStdString(dvp::xl::ColumnLetters(section + 1));
  return QString::number(section + 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only EditRole writes. A write the workbook refuses leaves the cell as it was and returns
  // false.
  if (!sheet_ || !index.isValid() || role != Qt::EditRole) return false;
  try {
    sheet_->SetCellValue(index.row() + 1, index.column() + 1, Typed(value.toString()));
  } catch (const dvp::PlatformError&) {
    return false;
  }
  // SheetWindow listens for dataChanged and updates the cell text and the unsaved mark in the
  // title.
  emit dataChanged(index, index, {Qt::DisplayRole});
  return true;
}

}  // namespace dvq
