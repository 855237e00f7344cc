// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection to a running office over a named pipe, and the one way every call over it is
// made: with a time-out, and with the office's exceptions turned into dvp::PlatformError.
//
// A call that gets no answer within the time-out (the office hangs, or was stopped) closes the
// connection: the waiting call then returns with an error, and every later call fails at once
// with the same description. A run never waits forever on a dead office.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include "dvp/error.h"

namespace dvcalc::detail {

namespace uno = com::sun::star::uno;

std::string ToUtf8(const rtl::OUString& s);
rtl::OUString FromUtf8(const std::string& s);

class Bridge {
 public:
  // The connection to the office that accepts on pipe `pipe`: the one this process already has
  // (an office takes one connection from a process at a time), else a new one. PlatformError
  // when no office listens there, or when it does not answer within `timeout`.
  static std::shared_ptr<Bridge> Connect(const std::string& pipe, std::chrono::milliseconds timeout);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  const std::string& Pipe() const { return pipe_; }
  // The office's component context (its service manager and singletons).
  const uno::Reference<uno::XComponentContext>& Office() const { return office_; }
  // False once the office closed the connection or a call timed out.
  bool Alive() const;

  // Runs `call` (calls into the office) under the time-out. `what` names the operation for the
  // error text. Nested calls share the outermost time-out.
  template <class F>
  auto Call(const char* what, std::chrono::milliseconds timeout, F&& call) -> decltype(call()) {
    Watch watch(*this, timeout);
    try {
      return call();
    } catch (const dvp::PlatformError&) {
      throw;
    } catch (const com::sun::star::lang::DisposedException& e) {
      Fail(what, e, kDisposed);
    } catch (const uno::RuntimeException& e) {
      Fail(what, e, kRuntime);
    } catch (const uno::Exception& e) {
      Fail(what, e, kOther);
    }
  }

  // Closes the connection (also what the time-out does); later calls fail.
  void Close();
  // Closes the connection and lets go of the office's objects it holds.
  void Abandon();

 private:
  explicit Bridge(std::string pipe);
  // Arms the time-out for the outermost call; the destructor disarms it.
  struct Watch {
    Watch(Bridge& b, std::chrono::milliseconds timeout);
    ~Watch();
    Bridge& bridge;
  };
  enum FailKind { kDisposed, kRuntime, kOther };
  [[noreturn]] void Fail(const char* what, const uno::Exception& e, FailKind kind);
  void WatchLoop();
  void CheckUsable();

  std::string pipe_;
  std::chrono::milliseconds timeout_{0};             // of the outermost call under way
  uno::Reference<com::sun::star::connection::XConnection> connection_;
  uno::Reference<com::sun::star::bridge::XBridge> bridge_;
  uno::Reference<uno::XComponentContext> office_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  int depth_ = 0;                                    // nested Call()s under way
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false, closed_ = false, stopping_ = false;
  std::thread watcher_;
};

}  // namespace dvcalc::detail
