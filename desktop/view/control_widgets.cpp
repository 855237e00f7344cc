// SPDX-License-Identifier: GPL-3.0-or-later
// The widgets of a form's controls: user actions go to the model, the model is shown again.
#include "view/control_widgets.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "dvq/qt_view.h"
#include "view/art_pixmaps.h"
#include "view/form_window.h"

namespace dvq {

using dvp::ui::kKeyBackspace;
using dvp::ui::kKeyEnter;
using dvp::ui::kKeyTab;

QString ToQt(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

std::string FromQt(const QString& text) { return text.toStdString(); }

namespace {

// Byte offsets of the model's UTF-8 text and character offsets of Qt's text.
int ModelOffset(const QString& text, int position) {
  return static_cast<int>(text.left(position).toUtf8().size());
}
int WidgetOffset(const std::string& text, int offset) {
  offset = std::clamp(offset, 0, static_cast<int>(text.size()));
  return static_cast<int>(QString::fromStdString(text.substr(0, static_cast<std::size_t>(offset))).size());
}

int ButtonCode(Qt::MouseButtons buttons) {
  int code = 0;
  if (buttons & Qt::LeftButton) code |= dvp::ui::kLeftButton;
  if (buttons & Qt::RightButton) code |= dvp::ui::kRightButton;
  if (buttons & Qt::MiddleButton) code |= 4;
  return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
  int code = 0;
  if (modifiers & Qt::ShiftModifier) code |= 1;
  if (modifiers & Qt::ControlModifier) code |= 2;
  if (modifiers & Qt::AltModifier) code |= 4;
  return code;
}

// A control that takes the focus gets it in the model too (its LostFocus/GotFocus run).
void FocusToModel(FormWindow& window, dvp::ui::Control* control) {
  if (!control->CanFocus()) return;
  window.Deliver([control] { control->Owner().SetFocus(control); });
}

void ShowCommon(QWidget& w, const dvp::ui::Control& c) {
  w.setGeometry(Pixels(c.Left), Pixels(c.Top), std::max(1, Pixels(c.Width)), std::max(1, Pixels(c.Height)));
  w.setEnabled(c.Enabled);
  w.setVisible(c.Visible);
  const QString tip = ToQt(c.ToolTipText);
  if (w.toolTip() != tip) w.setToolTip(tip);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

LabelWidget::LabelWidget(FormWindow& window, dvp::ui::Control& control, QWidget* parent)
    : QLabel(parent), window_(window), control_(&control) {
  setObjectName(QString::fromStdString(control.Name()));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LabelWidget::Show(const dvp::ui::Control& control) {
  ShowCommon(*this, control);
  // A label one line high keeps its caption on that line; a taller one wraps it.
  setWordWrap(height() >= 2 * fontMetrics().height());
  const QString text = ToQt(control.Caption);
  if (this->text() != text) setText(text);
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    window_.Deliver([c = control_] { c->UserClick(); });
}

// ---------------------------------------------------------------------------------------------

TextBoxWidget::TextBoxWidget(FormWindow& window, dvp::ui::TextBox& box, QWidget* parent)
    : QLineEdit(parent), window_(window), box_(&box) {
  setObjectName(QString::fromStdString(box.Name()));
  setFocusPolicy(Qt::StrongFocus);
  // Text that arrives other than by a typed key (the context menu's paste) is a change as well,
  // and the caret and selection the user sets are the model's at once (a timer's sync between
  // selecting and typing must not undo the selection).
  connect(this, &QLineEdit::textEdited, this, [this] { TextToModel(); });
  connect(this, &QLineEdit::selectionChanged, this, [this] { SelectionToModel(); });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { SelectionToModel(); });
}

void TextBoxWidget::Show(const dvp::ui::TextBox& box) {
  ShowCommon(*this, box);
  const QString text = QString::fromStdString(box.Text());
  if (this->text() != text) setText(text);
  const int start = WidgetOffset(box.Text(), box.SelStart);
  const int end = WidgetOffset(box.Text(), box.SelStart + box.SelLength);
  if (end > start) {
    if (selectionStart() != start || selectionLength() != end - start) setSelection(start, end - start);
  } else if (cursorPosition() != start || hasSelectedText()) {
    setCursorPosition(start);
  }
}

void TextBoxWidget::SelectionToModel() {
  const QString t = text();
  if (FromQt(t) != box_->Text()) return;   // the text is on its way to the model
  if (hasSelectedText()) {
    const int s = selectionStart();
    box_->SelStart = ModelOffset(t, s);
    box_->SelLength = ModelOffset(t, s + selectionLength()) - box_->SelStart;
  } else {
    box_->SelStart = ModelOffset(t, cursorPosition());
    box_->SelLength = 0;
  }
}

void TextBoxWidget::TextToModel() {
  const std::string now = FromQt(text());
  if (now == box_->Text()) {
    SelectionToModel();
    return;
  }
  window_.Deliver([this, now] {
    box_->SetText(now);   // raises Change; the caret then goes where the widget has it
    SelectionToModel();
  });
}

void TextBoxWidget::Type(int keyAscii) {
  window_.Deliver([this, keyAscii] {
    SelectionToModel();
    const bool passed = box_->TypeKey(keyAscii);
    const bool stayed = box_->Owner().ActiveControl() == box_;
    // An unfiltered Tab moves the focus on, as the scripted view's `key BOX Tab` does.
    if (keyAscii == kKeyTab && passed && stayed) window_.TabFrom(box_, true);
    // Enter that the box lets through without a meaning of its own (it keeps the focus) presses
    // the form's default button, as in desktop dialogs.
    if (keyAscii == kKeyEnter && passed && stayed) window_.PressDefault();
  });
}

bool TextBoxWidget::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (key->key() == Qt::Key_Tab && plain) {
      Type(kKeyTab);
      return true;
    }
    if (key->key() == Qt::Key_Backtab) {
      window_.Deliver([this] { window_.TabFrom(box_, false); });
      return true;
    }
  }
  return QLineEdit::event(event);
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!command) {
    if (event->key() == Qt::Key_Backspace) return Type(kKeyBackspace);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return Type(kKeyEnter);
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() < 127)
      return Type(typed[0].unicode());
    if (!typed.isEmpty() && typed[0].isPrint()) return;   // no character outside ASCII is typed
  }
  // Caret keys, Delete and the clipboard are the box's own; what they change reaches the model.
  QLineEdit::keyPressEvent(event);
  TextToModel();
}

void TextBoxWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A box that gets the focus from the user has its caret after its text; one that gets it back
  // with its window keeps its selection.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
      box_->Owner().ActiveControl() != box_) {
    deselect();
    setCursorPosition(static_cast<int>(text().size()));
  }
  SelectionToModel();
  FocusToModel(window_, box_);
}

// ---------------------------------------------------------------------------------------------

CheckBoxWidget::CheckBoxWidget(FormWindow& window, dvp::ui::CheckBox& box, QWidget* parent)
    : QCheckBox(parent), window_(window), box_(&box) {
  setObjectName(QString::fromStdString(box.Name()));
  setFocusPolicy(Qt::StrongFocus);
}

void CheckBoxWidget::Show(const dvp::ui::CheckBox& box) {
  ShowCommon(*this, box);
  const QString text = ToQt(box.Caption);
  if (this->text() != text) setText(text);
  if (isChecked() != (box.Value() != 0)) setChecked(box.Value() != 0);
}

void CheckBoxWidget::nextCheckState() {
  // The model toggles and raises Click; the box shows what the model then holds.
  window_.Deliver([b = box_] { b->UserClick(); });
}

void CheckBoxWidget::focusInEvent(QFocusEvent* event) {
  QCheckBox::focusInEvent(event);
  FocusToModel(window_, box_);
}

// ---------------------------------------------------------------------------------------------

PictureWidget::PictureWidget(FormWindow& window, dvp::ui::Control& control, QWidget* parent)
    : QWidget(parent), window_(window), control_(&control), inArray_(!PictureArray(control).empty()) {
  setObjectName(QString::fromStdString(control.Name()));
  setMouseTracking(control.TracksPointer());
  // A picture of an array is reached by Tab and the arrow keys, never by a click (a click picks
  // it without taking the focus from the box the user types in).
  setFocusPolicy(control.CanFocus() ? Qt::ClickFocus : inArray_ ? Qt::TabFocus : Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureWidget::Show(const dvp::ui::Control& control) {
  ShowCommon(*this, control);
  const std::optional<QColor> color = window_.View().ColorShownOn(control);
  if (picture_ != control.ShownPicture() || color_ != color) {
    picture_ = control.ShownPicture();
    color_ = color;
    repaint();   // a new look shows at once (the hover picture while the pointer moves on)
  }
}

void PictureWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage image = ArtImage(picture_);
  p.fillRect(rect(), image.isNull() ? palette().window().color() : ArtPaper(picture_));
  if (image.isNull()) return;
  // Whole multiples of the picture's pixels keep its lines sharp.
  const int scale = std::max(1, std::min(width() / image.width(), height() / image.height()));
  QRect target(0, 0, image.width() * scale, image.height() * scale);
  target.moveCenter(rect().center());
  // Pressed: the picture sinks by a pixel while the button is held over it.
  if (pressed_ && underMouse()) target.translate(1, 1);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(target, image);
  if (color_) {
    // The colour the button stands for, as a bar along its foot.
    const int h = std::max(4, height() / 5);
    const QRect bar(2, height() - h - 2, width() - 4, h);
    p.fillRect(bar, *color_);
    p.setPen(QColor(60, 60, 60));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PictureWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const int key = event->key();
  if (plain && control_->TracksPointer() &&
      (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (!event->isAutoRepeat()) window_.Press(control_);
    return;
  }
  if (plain && inArray_) {
    switch (key) {
      case Qt::Key_Left: return window_.MoveInArray(control_, -1, 0);
      case Qt::Key_Right: return window_.MoveInArray(control_, 1, 0);
      case Qt::Key_Up: return window_.MoveInArray(control_, 0, -1);
      case Qt::Key_Down: return window_.MoveInArray(control_, 0, 1);
      case Qt::Key_Space: return window_.Deliver([c = control_] { c->UserClick(); });
      default: break;
    }
  }
  QWidget::keyPressEvent(event);   // Esc, Enter and the rest go to the form
}

void PictureWidget::Pointer(int what, int button, Qt::KeyboardModifiers modifiers, QPointF at) {
  // Mouse events carry the position in twips of the control, as the inner image has them.
  const float x = static_cast<float>(at.x() * kTwipsPerPixel);
  const float y = static_cast<float>(at.y() * kTwipsPerPixel);
  const int shift = ShiftCode(modifiers);
  window_.Deliver([c = control_, what, button, shift, x, y] {
    if (what == 0) c->PointerMove(button, shift, x, y);
    else if (what == 1) c->PointerDown(button, shift, x, y);
    else c->PointerUp(button, shift, x, y);
  });
}

void PictureWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (control_->TracksPointer()) Pointer(0, 0, event->modifiers(), event->position());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (control_->TracksPointer()) Pointer(0, ButtonCode(event->buttons()), event->modifiers(), event->position());
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  update();
  if (control_->TracksPointer()) Pointer(1, ButtonCode(event->button()), event->modifiers(), event->position());
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  update();
  if (control_->TracksPointer()) {
    Pointer(2, ButtonCode(event->button()), event->modifiers(), event->position());
  } else if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    window_.Deliver([c = control_] { c->UserClick(); });
  }
}

void PictureWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  FocusToModel(window_, control_);
}

// ---------------------------------------------------------------------------------------------

FrameWidget::FrameWidget(dvp::ui::Control& control, QWidget* parent) : QGroupBox(parent) {
  setObjectName(QString::fromStdString(control.Name()));
}

void FrameWidget::Show(const dvp::ui::Control& control) {
  ShowCommon(*this, control);
  const QString text = ToQt(control.Caption);
  if (title() != text) setTitle(text);
}

ProgressWidget::ProgressWidget(dvp::ui::ProgressBar& bar, QWidget* parent) : QProgressBar(parent) {
  setObjectName(QString::fromStdString(bar.Name()));
  setRange(0, 100);
  setTextVisible(false);
}

void ProgressWidget::Show(const dvp::ui::ProgressBar& bar) {
  ShowCommon(*this, bar);
  if (value() != bar.Percent()) setValue(bar.Percent());
}

}  // namespace dvq
