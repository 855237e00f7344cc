// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control codes inside drawing texts, resolved to what a reader sees. Input and output are
// UTF-8; \U+XXXX escapes are already resolved by the drawing's text codec.
#include <string>
#include <string_view>
#include <vector>

namespace dvq::drawing {

// TEXT and ATTRIB: %%d degree, %%p plus-minus, %%c diameter, %%% percent, %%nnn character
// nnn; the underline and overline switches %%u and %%o are dropped. Control characters in
// caret notation (^J, ^I, ...) show as a blank, "^ " as the caret.
std::string PlainText(std::string_view text);

// MTEXT: paragraphs split at \P (and at line ends), formatting groups {...} and codes such as
// \fArial|b0; \H2.5x; \C1; \L \O \K removed, stacked fractions \S1/2; shown as 1/2, escaped
// \\ \{ \} kept as the characters, \~ a non-breaking space. Caret pairs: ^J a new line, ^I a
// tab, "^ " the caret, other control characters a blank. The %% codes of TEXT apply too.
std::vector<std::string> MTextLines(std::string_view text);

}  // namespace dvq::drawing
