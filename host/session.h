// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a host command registers for the add-in (the running applications, the class factory of
// a new CAD application, the view) is taken back however the command ends.
#include <memory>

#include "dvp/cad.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "spreadsheet_host.h"

namespace host {

struct Session {
  std::shared_ptr<dvp::ui::View> previousView;
  bool viewSet = false;
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    dvp::RevokeActiveObject(kExcelProgId);
    dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
    dvp::RevokeClassFactory(dvp::cad::kApplicationClassId);
    if (viewSet) dvp::ui::SetView(previousView);
  }
};

}  // namespace host
