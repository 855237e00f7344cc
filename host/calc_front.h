// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One windowed run over a Calc at a time: a second start from Calc's menu (for the same per-user
// folder and pipe) does not open a second main window over the first; it asks the open run to
// bring its window to the front, and ends.
#include <QLocalServer>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace host {

class CalcFront : public QObject {
 public:
  // `key` names the run (the per-user folder and the pipe).
  explicit CalcFront(const std::string& key);
  ~CalcFront() override;

  // True when a run with this key is open and was asked to come to the front.
  bool AskOpenRun();
  // From now on this run answers later starts by calling `front`.
  void Listen(std::function<void()> front);
  // The local socket's name for `key`.
  static QString SocketName(const std::string& key);

 private:
  QString name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> front_;
};

}  // namespace host
