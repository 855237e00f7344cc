// SPDX-License-Identifier: GPL-3.0-or-later
// The pipe connection to the office, its time-outs and the translation of the office's errors.
#include "bridge.h"

#include <cstdlib>
#include <map>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

namespace dvcalc::detail {

namespace css = com::sun::star;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// The length is taken from the converted string, so embedded NUL characters survive.
std::string ToUtf8(const rtl::OUString& s) {
  rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), static_cast<std::size_t>(o.getLength()));
}

rtl::OUString FromUtf8(const std::string& s) {
  return rtl::OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}

namespace {

// Our own side of UNO: the bridge factory and the pipe connector live in it. Bootstrapped once,
// from the office's URE ini (without it the first call fails), and kept for the whole process.
// (Never destroyed: UNO's own libraries may still use it while the process ends.)
const Reference<uno::XComponentContext>& LocalContext() {
  // Initialised once, on the first call, with C++'s thread-safe static initialisation. If the
  // lambda throws, nothing is stored and the next call tries again.
  static const auto* context = new Reference<uno::XComponentContext>([] {
    const std::string ini = std::string("vnd.sun.star.pathname:") + DV_LO_PROGRAM + "/fundamentalrc";
    ::setenv("URE_BOOTSTRAP", ini.c_str(), 0);
    try {
      return cppu::defaultBootstrap_InitialComponentContext();
    } catch (const uno::Exception& e) {
      throw dvp::PlatformError("Cannot start UNO from " + ini + ": " + ToUtf8(e.Message),
                               dvp::errnum::kCannotCreateObject);
    }
  }());
  return *context;
}

// Notes when the office side closes the connection.
class ClosedListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
 public:
  explicit ClosedListener(std::function<void()> onClosed) : onClosed_(std::move(onClosed)) {}
  // UNO calls disposing when the bridge is disposed, including when the office side closes it.
  void SAL_CALL disposing(const css::lang::EventObject&) override { onClosed_(); }

 private:
  std::function<void()> onClosed_;
};

// Whole seconds are shown as seconds, anything else as milliseconds: 30000 gives "30 s" and 1500
// gives "1500 ms".
std::string Seconds(std::chrono::milliseconds t) {
  long long ms = t.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

Bridge::Bridge(std::string pipe) : pipe_(std::move(pipe)) {}

std::shared_ptr<Bridge> Bridge::Connect(const std::string& pipe, std::chrono::milliseconds timeout) {
  // One Bridge is shared per pipe while it is alive. The lock covers the whole connect, so two
  // callers for the same pipe never both connect.
  static std::mutex registryMutex;
  static std::map<std::string, std::weak_ptr<Bridge>> registry;
  std::lock_guard<std::mutex> registryLock(registryMutex);
  // operator[] inserts an empty weak_ptr for a new pipe. An expired or dead bridge falls through
  // and is replaced below.
  if (auto known = registry[pipe].lock(); known && known->Alive()) return known;

  Reference<uno::XComponentContext> local = LocalContext();
  std::shared_ptr<Bridge> b(new Bridge(pipe));
  try {
    Reference<css::connection::XConnector> connector = css::connection::Connector::create(local);
    // The connection string matches Calc's --accept="pipe,name=NAME" option.
    b->connection_ = connector->connect(FromUtf8("pipe,name=" + pipe));
  } catch (const css::connection::NoConnectException&) {
    throw dvp::PlatformError("No Calc is listening on pipe '" + pipe + "'", dvp::errnum::kCannotCreateObject);
  } catch (const uno::Exception& e) {
    throw dvp::PlatformError("Cannot connect to Calc on pipe '" + pipe + "': " + ToUtf8(e.Message),
                             dvp::errnum::kCannotCreateObject);
  }
  // The watcher must run before the first call so that the handshake has a time-out. The
  // destructor joins it before the raw pointer dangles.
  b->watcher_ = std::thread([raw = b.get()] { raw->WatchLoop(); });
  b->Call("connect", timeout, [&] {
    Reference<css::bridge::XBridgeFactory2> factory = css::bridge::BridgeFactory::create(local);
    b->bridge_ = factory->createBridge(rtl::OUString(), "urp", b->connection_, nullptr);
    Reference<css::lang::XComponent> component(b->bridge_, UNO_QUERY_THROW);
    // The listener, owned by UNO, holds only a weak pointer, so it does not keep the Bridge alive;
    // once the Bridge is gone it does nothing.
    std::weak_ptr<Bridge> weak = b;
    component->addEventListener(new ClosedListener([weak] {
      if (auto self = weak.lock()) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->closed_ = true;
        self->wake_.notify_all();
      }
    }));
    b->office_.set(b->bridge_->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
  });
  // The bridge is registered only after a successful connect; a failure throws first and leaves
  // the entry empty.
  registry[pipe] = b;
  return b;
}

Bridge::~Bridge() {
  // The connection is closed first. Then stopping_ wakes the watcher, which is joined before the
  // references are dropped.
  Close();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (watcher_.joinable()) watcher_.join();
  office_.clear();
  bridge_.clear();
  connection_.clear();
}

bool Bridge::Alive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_ && !timedOut_;
}

void Bridge::Close() {
  Reference<css::lang::XComponent> component(bridge_, UNO_QUERY);
  try {
    // Disposing the bridge also closes its connection; the raw connection is closed directly only
    // when no bridge was made. Errors are ignored because the bridge counts as closed either way.
    if (component.is()) component->dispose();
    else if (connection_.is()) connection_->close();
  } catch (const uno::Exception&) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

void Bridge::Abandon() {
  Close();
  office_.clear();
}

Bridge::Watch::Watch(Bridge& b, std::chrono::milliseconds timeout) : bridge(b) {
  bridge.CheckUsable();
  std::lock_guard<std::mutex> lock(bridge.mutex_);
  // Only the outermost Watch sets the deadline, so a nested call runs under the outer call's
  // time-out.
  if (bridge.depth_++ == 0) {
    bridge.timeout_ = timeout;
    bridge.deadline_ = std::chrono::steady_clock::now() + timeout;
    bridge.wake_.notify_all();
  }
}

Bridge::Watch::~Watch() {
  std::lock_guard<std::mutex> lock(bridge.mutex_);
  --bridge.depth_;
}

// The time-out is checked first because closing the connection on time-out also sets closed_
// through the listener; this way the message names the real cause.
void Bridge::CheckUsable() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timedOut_)
    throw dvp::PlatformError("Calc does not answer on pipe '" + pipe_ + "' (no reply within " + Seconds(timeout_) +
                             "); the connection was closed");
  if (closed_) throw dvp::PlatformError("Calc is no longer reachable on pipe '" + pipe_ + "' (it was closed)");
}

void Bridge::WatchLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (depth_ == 0 || closed_ || timedOut_) {
      wake_.wait(lock);
      continue;
    }
    // An early wake (a new deadline or a change of state) goes back to the top and checks again.
    if (wake_.wait_until(lock, deadline_) != std::cv_status::timeout) continue;
    // Even after the wait times out, the call may have ended, or a new outermost Watch may have
    // moved the deadline.
    if (depth_ == 0 || std::chrono::steady_clock::now() < deadline_) continue;
    // No answer in time: closing the connection makes the waiting call return with an error.
    timedOut_ = true;
    // The connection is closed with the lock released, because closing can fire the listener,
    // which takes mutex_.
    Reference<uno::XInterface> connection(connection_);
    lock.unlock();
    try {
      Reference<css::connection::XConnection>(connection, UNO_QUERY_THROW)->close();
    } catch (const uno::Exception&) {
    }
    lock.lock();
  }
}

void Bridge::Fail(const char* what, const uno::Exception& e, FailKind kind) {
  // A closed connection shows as a disposed bridge; its listener may report it a moment later.
  if (kind != kOther) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits up to 200 ms for the listener to mark the connection closed, so that CheckUsable can
    // report the closed or timed-out connection instead of the bare UNO error.
    wake_.wait_for(lock, std::chrono::milliseconds(200), [&] { return closed_ || timedOut_; });
  }
  CheckUsable();
  std::string message = ToUtf8(e.Message);
  if (kind == kDisposed)
    message = "the object was closed in Calc" + (message.empty() ? "" : " (" + message + ")");
  if (message.empty()) message = "the call failed in Calc";
  // For example, what = "read cells" with an empty message gives "read cells: the call failed in
  // Calc".
  throw dvp::PlatformError(std::string(what) + ": " + message);
}

}  // namespace dvcalc::detail
