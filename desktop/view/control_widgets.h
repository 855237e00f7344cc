// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widgets that show the controls of a form. Each keeps no state of its own that the model
// holds: a user's action goes to the control (through its window's Deliver) and the widget then
// shows the model again.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "dvp/forms.h"

namespace dvq {

class FormWindow;

// Model texts (UTF-8, line breaks as CR LF) as Qt shows them, and back.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

class LabelWidget : public QLabel {
 public:
  LabelWidget(FormWindow& window, dvp::ui::Control& control, QWidget* parent);
  void Show(const dvp::ui::Control& control);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FormWindow& window_;
  dvp::ui::Control* control_;
};

// A text box: every character key goes through the control's KeyPress filter and TypeKey, as
// the scripted view sends it; caret keys are the box's own, and text that arrives otherwise
// (pasting, Delete) reaches the model as a change, unfiltered.
class TextBoxWidget : public QLineEdit {
 public:
  TextBoxWidget(FormWindow& window, dvp::ui::TextBox& box, QWidget* parent);
  void Show(const dvp::ui::TextBox& box);
  // One key code as the user types it (printable characters, Backspace, Tab, Enter).
  void Type(int keyAscii);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void SelectionToModel();
  void TextToModel();

  FormWindow& window_;
  dvp::ui::TextBox* box_;
};

class CheckBoxWidget : public QCheckBox {
 public:
  CheckBoxWidget(FormWindow& window, dvp::ui::CheckBox& box, QWidget* parent);
  void Show(const dvp::ui::CheckBox& box);

 protected:
  // The whole control takes the click, as the form designer's check box does.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void nextCheckState() override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  FormWindow& window_;
  dvp::ui::CheckBox* box_;
};

// A picture box, an image or a hover button: shows the control's picture (the add-in's artwork)
// and passes the pointer on. A control that follows the pointer itself gets every move, press
// and release; any other gets a click when the left button is released over it.
class PictureWidget : public QWidget {
 public:
  PictureWidget(FormWindow& window, dvp::ui::Control& control, QWidget* parent);
  void Show(const dvp::ui::Control& control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // Space or Enter press a focused button; the arrow keys move along a picture array.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Pointer(int what, int button, Qt::KeyboardModifiers modifiers, QPointF at);

  FormWindow& window_;
  dvp::ui::Control* control_;
  std::string picture_;
  std::optional<QColor> color_;   // a colour the view shows on the button (the layer colour)
  bool inArray_ = false;
  bool pressed_ = false;
};

class FrameWidget : public QGroupBox {
 public:
  FrameWidget(dvp::ui::Control& control, QWidget* parent);
  void Show(const dvp::ui::Control& control);
};

class ProgressWidget : public QProgressBar {
 public:
  ProgressWidget(dvp::ui::ProgressBar& bar, QWidget* parent);
  void Show(const dvp::ui::ProgressBar& bar);
};

}  // namespace dvq
