// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The product's logo (the add-in's artwork) as an image for window and desktop icons.
#include <QImage>

namespace dvq {

// The logo scaled up by whole pixels to fit `size` x `size`, centred on its own paper colour.
QImage Logo(int size);

}  // namespace dvq
