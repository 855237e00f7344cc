// SPDX-License-Identifier: GPL-3.0-or-later
// The program's run: exchange files in the current directory, fixed arrays, the driver.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dtriw3.hpp"
#include "exchange.hpp"
#include "face_table.hpp"

namespace dv {

namespace {

// The input file mapped into memory (empty when missing or unreadable).
class InputFile {
 public:
  explicit InputFile(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const char*>(p);
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~InputFile() { close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  std::string_view text() const { return {data_, size_}; }
  void close() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// An output file written through one fixed buffer; an existing file is truncated on opening.
// Every write and the close are checked: the first failure is kept (the system's error number).
class OutputFile {
 public:
  explicit OutputFile(const char* name) : fd_(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) error_ = errno;
  }
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Room for at least n more bytes at the returned pointer; commit(n) keeps them.
  char* reserve(std::size_t n) {
    if (len_ + n > sizeof buf_) flush();
    return buf_ + len_;
  }
  void commit(std::size_t n) { len_ += n; }
  void put(std::string_view s) {
    std::memcpy(reserve(s.size()), s.data(), s.size());
    commit(s.size());
  }
  // Writes what is buffered and closes the file; the first failure of the whole file, or 0.
  int close() {
    flush();
    if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_;
  }

 private:
  void flush() {
    for (std::size_t done = 0; fd_ >= 0 && error_ == 0 && done < len_;) {
      const ssize_t w = ::write(fd_, buf_ + done, len_ - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error_ = errno;
      else if (w == 0) error_ = ENOSPC;
      else done += static_cast<std::size_t>(w);
    }
    len_ = 0;
  }
  int fd_;
  int error_ = 0;
  std::size_t len_ = 0;
  char buf_[1 << 16];
};

void write_faces(OutputFile& out, const Mesh& m, idx faceopt) {
  for (idx f = 1; f <= m.numfc; ++f) {
    if (!m.live(f) || (faceopt != kAllFaces && m.fc(kApex2, f) >= 0)) continue;
    out.commit(face_line(out.reserve(kFaceLineSize), m.vm[m.fc(kV1, f)], m.vm[m.fc(kV2, f)], m.vm[m.fc(kV3, f)]));
  }
}

void put_error_line(OutputFile& out, idx code) {
  char line[kErrorLineMax];
  out.put({line, error_line(line, code)});
}

// Replaces a result that could not be written whole by the error line for the failure, so that
// a cut-off face list is never taken for the surface. False when not even that can be written.
bool report_write_failure(int err) {
  OutputFile result(kResultFile);
  put_error_line(result, kWriteFailedBase + err);
  if (result.close() == 0) return true;
  ::unlink(kResultFile);
  return false;
}

}  // namespace

int run_dorvane() {
  Storage storage(kMaxPoints, kHashSize, kMaxBoundary, kMaxFaces);
  InputFile input(kInputFile);
  int failed = 0;
  {
    OutputFile result(kResultFile);
    idx numpts = 0, faceopt = 0;
    const bool readable = read_input(input.text(), storage.max_points(), storage.coords(), numpts, faceopt);
    input.close();
    if (!readable) {
      result.put(kInvalidLine);
    } else {
      Mesh m = storage.mesh(numpts);
      m.table_on_return = false;  // only the face records are written out
      for (idx j = 1; j <= numpts; ++j) m.vm[j] = j;
      if (const Err err = dtriw3(m)) {
        put_error_line(result, err);
      } else {
        write_faces(result, m, faceopt);
      }
    }
    failed = result.close();
  }
  if (failed != 0 && !report_write_failure(failed)) return 1;
  OutputFile marker(kMarkerFile);
  marker.put(kEmptyRecord);
  return marker.close() == 0 ? 0 : 1;
}

}  // namespace dv
