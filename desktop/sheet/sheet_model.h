// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One worksheet as a table model: every row and column of the sheet, and data() asked only for
// the cells on screen, so a sheet of a million rows costs no more to show than one of ten.
#include <QAbstractTableModel>

#include <memory>

#include "dvp/spreadsheet.h"

namespace dvq {

class SheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SheetModel(QObject* parent = nullptr);

  void SetSheet(std::shared_ptr<dvp::xl::Worksheet> sheet);
  const std::shared_ptr<dvp::xl::Worksheet>& Sheet() const { return sheet_; }
  // The cells may have changed (the add-in wrote them): the view asks again for what it shows.
  void CellsChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A typed value: a number when the whole text is one ("." as decimal separator), TRUE/FALSE
  // as a Boolean, else text; an empty text clears the cell.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  std::shared_ptr<dvp::xl::Worksheet> sheet_;
};

}  // namespace dvq
