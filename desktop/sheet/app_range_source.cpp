// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvq/app_range_source.h"

#include "dvp/error.h"
#include "dvq/selection_address.h"

namespace dvq {

namespace {

constexpr int kPollMilliseconds = 250;

}  // namespace

AppRangeSource::AppRangeSource(std::shared_ptr<dvp::xl::Application> app) : app_(std::move(app)) {
  timer_.setInterval(kPollMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
}

std::string AppRangeSource::SelectionAddress() const {
  // A spreadsheet that stopped answering shows nothing; the add-in hears of it at its next call.
  try {
    auto sheet = app_ ? app_->ActiveSheet() : nullptr;
    auto picked = sheet ? sheet->Selection() : std::nullopt;
    if (!picked) return {};
    const std::string name = sheet->Name();
    return BlockAddress(picked->FirstRow(), picked->FirstColumn(), picked->LastRow(), picked->LastColumn(),
                             !pickSheet_.empty() && name != pickSheet_ ? name : "");
  } catch (const dvp::PlatformError&) {
    return {};
  }
}

bool AppRangeSource::IsReference(const std::string& text) const {
  try {
    auto book = app_ ? app_->ActiveWorkbook() : nullptr;
    if (!book) return false;
    for (int i = 1; i <= book->SheetsCount(); ++i)
      if (book->SheetAt(i)->ParseAddress(text)) return true;
  } catch (const dvp::PlatformError&) {
    // The spreadsheet stopped answering: the text is let through, and the add-in's own call
    // says what went wrong rather than the prompt calling a good address invalid.
    return true;
  }
  return false;
}

void AppRangeSource::BeginPick(std::function<void(const std::string&)> changed) {
  pickSheet_.clear();
  try {
    if (auto sheet = app_ ? app_->ActiveSheet() : nullptr) pickSheet_ = sheet->Name();
  } catch (const dvp::PlatformError&) {
  }
  changed_ = std::move(changed);
  shown_ = SelectionAddress();
  timer_.start();
}

void AppRangeSource::EndPick() {
  timer_.stop();
  changed_ = nullptr;
  pickSheet_.clear();
}

void AppRangeSource::Poll() {
  // Only a new selection replaces the prompt's text, so an address the user typed stays.
  const std::string now = SelectionAddress();
  if (now.empty() || now == shown_) return;
  shown_ = now;
  if (changed_) changed_(now);
}

}  // namespace dvq
