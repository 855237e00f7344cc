// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming XML with expat: handler calls out of the C parser, and errors carried back out.
#include "xlsx/xml_stream.h"

#include <expat.h>

#include <cstring>
#include <stdexcept>

#include "xlsx/xml_nodes.h"

namespace dvp::xl {

// Names and values alternate, so the step is two; a null array gives null, and a prefixed name
// such as "r:id" matches "id".
const char* AttributeOf(const char** attributes, const char* local) {
  for (const char** a = attributes; a && a[0]; a += 2)
    if (std::strcmp(Local(a[0]), local) == 0) return a[1];
  return nullptr;
}

struct XmlStream::Impl {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  // What stopped the parser from inside a callback: a handler's exception, or a refusal.
  std::exception_ptr failure;
  bool stopped = false;

  // Runs a handler call; an exception cannot pass through the C parser, so it stops the parser
  // and is thrown again when the parser has returned.
  template <class F>
  static void Call(void* data, F f) {
    auto* self = static_cast<Impl*>(data);
    // Calls that arrive after a stop are dropped, so the handler sees nothing past the point where
    // it failed.
    if (self->stopped) return;
    try {
      f(*self->handler);
    } catch (...) {
      self->Stop(std::current_exception());
    }
  }
  void Stop(std::exception_ptr e) {
    failure = std::move(e);
    stopped = true;
    // XML_FALSE makes the stop final, so XML_Parse returns an error and Parse reports the stored
    // failure instead.
    XML_StopParser(parser, XML_FALSE);
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Call(data, [&](XmlHandler& h) { h.Start(Local(name), attributes); });
  }
  static void OnEnd(void* data, const XML_Char* name) {
    Call(data, [&](XmlHandler& h) { h.End(Local(name)); });
  }
  static void OnText(void* data, const XML_Char* text, int length) {
    Call(data, [&](XmlHandler& h) { h.Text(std::string_view(text, static_cast<std::size_t>(length))); });
  }
  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* self = static_cast<Impl*>(data);
    if (self->stopped) return;
    // Any DOCTYPE stops the parse at once, before entities declared in it can be used.
    self->Stop(std::make_exception_ptr(
        std::runtime_error("it has a document type declaration, which workbook parts never have")));
  }
};

XmlStream::XmlStream(XmlHandler& handler) : impl_(new Impl) {
  impl_->handler = &handler;
  impl_->parser = XML_ParserCreate(nullptr);
  // The destructor does not run when the constructor throws, so impl_ is freed here.
  if (!impl_->parser) {
    delete impl_;
    throw std::bad_alloc();
  }
  XML_SetUserData(impl_->parser, impl_);
  XML_SetElementHandler(impl_->parser, &Impl::OnStart, &Impl::OnEnd);
  XML_SetCharacterDataHandler(impl_->parser, &Impl::OnText);
  XML_SetStartDoctypeDeclHandler(impl_->parser, &Impl::OnDoctype);
}

XmlStream::~XmlStream() {
  XML_ParserFree(impl_->parser);
  delete impl_;
}

void XmlStream::Parse(const char* data, std::size_t size, bool last) {
  if (impl_->stopped && impl_->failure) std::rethrow_exception(impl_->failure);
  const XML_Status status = XML_Parse(impl_->parser, data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE);
  // The stored failure is checked before the status, because a stop also makes XML_Parse fail and
  // its own error would hide the cause.
  if (impl_->failure) std::rethrow_exception(impl_->failure);
  if (status != XML_STATUS_OK) {
    const XML_Error code = XML_GetErrorCode(impl_->parser);
    throw std::runtime_error(std::string(XML_ErrorString(code)) + " at line " +
                             std::to_string(XML_GetCurrentLineNumber(impl_->parser)) + ", column " +
                             std::to_string(XML_GetCurrentColumnNumber(impl_->parser) + 1));
  }
}

void XmlStream::Feed(std::string_view piece) { Parse(piece.data(), piece.size(), false); }

// An empty last piece tells expat the document has ended, so an element left open is reported
// here.
void XmlStream::Finish() { Parse(nullptr, 0, true); }

}  // namespace dvp::xl
