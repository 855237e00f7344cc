// SPDX-License-Identifier: GPL-3.0-or-later
// The window Calc shows a document in, for windows of ours that must stand over it.
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/SystemDependentXWindow.hpp>
#include <com/sun/star/awt/XSystemDependentWindowPeer.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/SystemDependent.hpp>
#include <rtl/process.h>

#include "document_window.h"

namespace dvcalc::detail {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

CalcApplication::DocumentWindow WindowOfView(const Reference<css::uno::XInterface>& view) {
  CalcApplication::DocumentWindow found;
  Reference<css::frame::XController> controller(view, UNO_QUERY);
  Reference<css::frame::XFrame> frame;
  if (controller.is()) frame = controller->getFrame();
  Reference<css::awt::XWindow> window;
  if (frame.is()) window = frame->getContainerWindow();
  if (!window.is()) return found;
  const css::awt::Rectangle place = window->getPosSize();
  found.x = place.X;
  found.y = place.Y;
  found.width = place.Width;
  found.height = place.Height;
  Reference<css::awt::XSystemDependentWindowPeer> peer(window, UNO_QUERY);
  if (!peer.is()) return found;
  sal_uInt8 process[16];
  rtl_getGlobalProcessId(process);
  const css::uno::Any handle = peer->getWindowHandle(
      Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(process), 16), css::lang::SystemDependent::SYSTEM_XWINDOW);
  css::awt::SystemDependentXWindow x11;
  // A Calc without a display (headless) has no window system window: the handle stays 0.
  if ((handle >>= x11) && x11.DisplayPointer != 0) found.handle = static_cast<std::uintptr_t>(x11.WindowHandle);
  return found;
}

}  // namespace dvcalc::detail
