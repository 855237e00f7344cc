// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The range prompt: a small dialog over the spreadsheet window that does not hold the sheet up.
// While it is open the user selects cells or columns in the sheet (or types an address) and the
// prompt's text follows the selection; OK gives the text, Cancel nothing.
#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace dvq {

class RangeSource;

class RangePrompt : public QDialog {
  Q_OBJECT

 public:
  // `source` may be null: the address is then only typed.
  RangePrompt(QWidget* parent, const std::string& prompt, const std::string& title, RangeSource* source);

  // Waits for OK or Cancel in an event loop of its own; the address, or nothing on cancel.
  std::optional<std::string> Ask();
  void SetAddress(const std::string& address);
  QLineEdit* AddressBox() const { return address_; }

 protected:
  void done(int result) override;

 private:
  RangeSource* source_;
  QLabel* prompt_;
  QLineEdit* address_;
};

}  // namespace dvq
