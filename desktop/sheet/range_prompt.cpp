// SPDX-License-Identifier: GPL-3.0-or-later
// The range prompt: the address follows the selection in the sheet until OK or Cancel.
#include "sheet/range_prompt.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialogs.h"
#include "dvq/qt_view.h"
#include "view/control_widgets.h"

namespace dvq {

// The Tool flag with CustomizeWindowHint leaves only a title and a close button, and the tool
// window stays above its parent, which is the form it was opened from.
RangePrompt::RangePrompt(QWidget* parent, const std::string& prompt, const std::string& title, RangeSource* source)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      source_(source) {
  setObjectName(QStringLiteral("RangePrompt"));
  setWindowTitle(ToQt(title));
  // The dialog is not modal, so the sheet underneath still takes clicks and drags while the prompt
  // is up, and the new address arrives through SetAddress.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLabel(ToQt(prompt), this);
  prompt_->setWordWrap(true);
  prompt_->setTextFormat(Qt::PlainText);
  address_ = new QLineEdit(this);
  address_->setObjectName(QStringLiteral("address"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(prompt_);
  layout->addWidget(address_);
  layout->addWidget(buttons);
  setMinimumWidth(380);
  // The box opens with the current selection, and selectAll lets a typed address replace it at
  // once. With no source the box starts empty.
  if (source_) address_->setText(QString::fromStdString(source_->SelectionAddress()));
  address_->selectAll();
}

void RangePrompt::SetAddress(const std::string& address) {
  address_->setText(QString::fromStdString(address));
}

// OK, Cancel and the close button all end here. Only an accepted result is checked, so Cancel
// always closes. A refused text keeps the prompt open with the text selected for typing again.
void RangePrompt::done(int result) {
  // A typed text that names no cells is refused, as the spreadsheet's own prompt refuses it.
  if (result == QDialog::Accepted && source_) {
    const std::string text = address_->text().trimmed().toStdString();
    if (!source_->IsReference(text)) {
      MessageBox(this, "The reference \"" + text + "\" is not valid.", dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                 windowTitle().toStdString());
      address_->setFocus();
      address_->selectAll();
      return;
    }
  }
  QDialog::done(result);
}

std::optional<std::string> RangePrompt::Ask() {
  // A local loop is used instead of exec(), which would make the dialog modal. The loop ends on
  // finished, which is emitted only after done has let a result through.
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  show();
  raise();
  activateWindow();
  address_->setFocus();
  loop.exec();
  if (result() != QDialog::Accepted) return std::nullopt;
  // The text is trimmed exactly as done trimmed it, so the caller gets the text that IsReference
  // accepted.
  return address_->text().trimmed().toStdString();
}

}  // namespace dvq
