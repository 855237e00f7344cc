// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user's document marked in use by the run that will write it, as office suites and CAD
// programs mark a document they have open: a small lock file beside the document names the run
// that holds it (".NAME.dorvane-lock": its process, user, host, command and since when).
//
// A run that means to save a document takes its lock before reading it and keeps it until the
// save is done; another run that wants to write the same document is refused, with a message that
// names the document and the run that holds it. Reading needs no lock. The lock is held through
// the system's file lock on the lock file, so a lock whose run has ended (killed, crashed) holds
// nothing: the next run takes it over at once. Symbolic links are followed, so two names of one
// file share one lock. Within one process the lock is shared: the parts of a run (the export and
// the drawing window of a windowed run) each take it, and it is let go when the last lets it go.
#include <cstdint>
#include <filesystem>
#include <string>

namespace dvp::fs {

class DocumentLock {
 public:
  DocumentLock() = default;   // holds nothing
  ~DocumentLock();            // Release()
  DocumentLock(DocumentLock&& other) noexcept;
  DocumentLock& operator=(DocumentLock&& other) noexcept;
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  // Takes the lock of `document` (a native path), which need not exist yet. `what` names the
  // document in messages ("the drawing"). Throws PlatformError when another run holds it:
  //   Cannot save the drawing '/data/site.dxf': it is open in another run of Dorvane Rori
  //   (dorvane-rori export, process 4242 of ann on survey-pc, since 2026-03-02 14:03:22)
  // and when the lock file cannot be made (with the system's reason). Where the file system keeps
  // no file locks, the document is taken without one.
  static DocumentLock Take(const std::filesystem::path& document, const std::string& what);
  // As Take, but returns a lock that holds nothing, with the reason in `why`, instead of throwing;
  // `inUse` (when given) tells whether the reason is another run holding it.
  static DocumentLock TryTake(const std::filesystem::path& document, const std::string& what, std::string& why,
                              bool* inUse = nullptr);

  bool Held() const { return !file_.empty(); }
  const std::filesystem::path& LockFile() const { return file_; }
  // Lets the document go; the last holder in this process removes the lock file (nothing happens
  // when nothing is held).
  void Release();

 private:
  static DocumentLock Taken(const std::filesystem::path& document, const std::string& what, std::string* why,
                            bool* inUse);
  std::filesystem::path file_;   // the lock file, empty when nothing is held
};

// The lock file of a document: ".NAME.dorvane-lock" beside the file the document's path leads to.
std::filesystem::path LockFileOf(const std::filesystem::path& document);

// What a document's file is at one moment (which file, its size and when it was last written), to
// tell on saving whether someone wrote it after it was read. Equal stamps: the same file, unchanged.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::filesystem::path& file);   // follows symbolic links

}  // namespace dvp::fs
