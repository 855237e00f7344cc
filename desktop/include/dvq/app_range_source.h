// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The range prompt's source of addresses when the spreadsheet is another program's window (a
// running Calc): the prompt shows the selection there and follows it while it is up, by asking
// for it a few times a second.
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "dvp/spreadsheet.h"
#include "dvq/qt_view.h"

namespace dvq {

class AppRangeSource final : public QObject, public RangeSource {
 public:
  explicit AppRangeSource(std::shared_ptr<dvp::xl::Application> app);

  std::string SelectionAddress() const override;
  bool IsReference(const std::string& text) const override;
  void BeginPick(std::function<void(const std::string&)> changed) override;
  void EndPick() override;

 private:
  void Poll();

  std::shared_ptr<dvp::xl::Application> app_;
  QTimer timer_;
  std::function<void(const std::string&)> changed_;
  std::string pickSheet_;   // the sheet active when picking began
  std::string shown_;       // the address last handed to the prompt
};

}  // namespace dvq
