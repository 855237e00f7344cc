// SPDX-License-Identifier: GPL-3.0-or-later
// The colour dialog, starting at the caller's colour; its custom-colour part closed on request.
#include <QColorDialog>
#include <QPushButton>

#include "dialogs/dialogs.h"

namespace dvq {

namespace {

// The part of the dialog where colours are defined (the spectrum, the luminance bar, the value
// boxes and the buttons that add or pick colours), as the basic dialog shows it closed.
void CloseCustomPart(QColorDialog& dialog) {
  for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    if (kind.endsWith(QLatin1String("QColorPicker")) || kind.endsWith(QLatin1String("QColorLuminancePicker")) ||
        kind.endsWith(QLatin1String("QColorShower")) || qobject_cast<QPushButton*>(w))
      w->hide();
  }
}

}  // namespace

bool ColorDialog(QWidget* parent, dvp::ui::ChooseColorRecord& cc) {
  const auto ref = static_cast<std::uint32_t>(cc.rgbResult);
  const QColor initial = (cc.Flags & dvp::ui::CC_RGBINIT)
                             ? QColor(int(ref & 0xFFu), int((ref >> 8) & 0xFFu), int((ref >> 16) & 0xFFu))
                             : QColor(Qt::black);
  QColorDialog dialog(parent);
  if (!parent) OwnTopLevel(&dialog);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(initial);
  if (cc.Flags & dvp::ui::CC_PREVENTFULLOPEN) CloseCustomPart(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor c = dialog.selectedColor();
  cc.rgbResult = static_cast<std::int32_t>(std::uint32_t(c.red()) + 256u * std::uint32_t(c.green()) +
                                           65536u * std::uint32_t(c.blue()));
  return true;
}

}  // namespace dvq
