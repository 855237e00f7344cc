// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a large XML part as it is inflated, element by element (with expat), so that only the
// piece in hand is in memory, never the whole part or a tree of it. Names reach the handler by
// their local name, so that documents giving a namespace a prefix ("x:c") read the same.
// A document type declaration is refused: workbook parts never have one, and its entities are
// how a small hostile file would grow into a huge one.
#include <exception>
#include <string>
#include <string_view>

namespace dvp::xl {

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` alternates names (local, as given) and values, ending with a null pointer.
  virtual void Start(const char* local, const char** attributes) = 0;
  virtual void End(const char* local) = 0;
  // Character data of the element open now, in pieces.
  virtual void Text(std::string_view text) = 0;
};

// The value of the attribute whose local name is `local`, or null.
const char* AttributeOf(const char** attributes, const char* local);

class XmlStream {
 public:
  explicit XmlStream(XmlHandler& handler);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses the next piece of the document; `Finish` after the last. Both throw what a handler
  // threw, or std::runtime_error with the parser's description and position when the document
  // is not well-formed ("not well-formed (invalid token) at line 3, column 14").
  void Feed(std::string_view piece);
  void Finish();

 private:
  struct Impl;
  void Parse(const char* data, std::size_t size, bool last);
  Impl* impl_;
};

}  // namespace dvp::xl
