// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text import skipped, shown in the windows as soon as the import has run: the add-in's
// note of skipped lines is asked after every event the add-in handled, and a note that is there
// is shown (under the main window, in the status line).
#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "dvq/qt_view.h"

namespace host {

class ImportNotes {
 public:
  using Report = std::function<std::string()>;   // takes the add-in's note (empty: none)
  ImportNotes(dvq::QtView& view, std::function<void(const QString&)> show) : show_(std::move(show)) {
    QObject::connect(&view, &dvq::QtView::modelTouched, &view, [this] { Check(); });
  }
  ImportNotes(const ImportNotes&) = delete;
  ImportNotes& operator=(const ImportNotes&) = delete;
  // Where the note comes from (the add-in's library, once it is loaded).
  void SetReport(Report report) { report_ = std::move(report); }
  bool HasReport() const { return static_cast<bool>(report_); }

 private:
  void Check() {
    if (!report_) return;
    std::string text = report_();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) show_(QString::fromStdString(text));
  }
  Report report_;
  std::function<void(const QString&)> show_;
};

}  // namespace host
