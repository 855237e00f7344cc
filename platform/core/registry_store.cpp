// SPDX-License-Identifier: GPL-3.0-or-later
// The default registry backend: the per-user root's files, with handles for opened keys.
#include <cstring>
#include <map>
#include <mutex>

#include "core/registry_file.h"
#include "core/registry_tree.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/registry.h"

namespace dvp::reg {
namespace detail {
namespace {

// A non-null name is how Resolve and CloseKey tell a predefined root from an opened handle. The
// name also makes both the root's file name and the section names inside that file.
const char* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
  }
}

// Every public method holds mutex_ for its whole run, so handles_, nextHandle_ and files_ change
// together across threads.
class FileStore : public Backend {
 public:
  LONG OpenKey(HKEY parent, const std::string& subKey, DWORD sam, HKEY* result) override {
    std::lock_guard lock(mutex_);
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    Location at;
    if (!Resolve(parent, &at)) return ERROR_INVALID_HANDLE;
    std::string path = JoinKeyPath(at.path, subKey);
    Tree* tree = nullptr;
    // Reading takes no file lock. A per-user folder that cannot be found is reported as
    // ERROR_FILE_NOT_FOUND, as if the key were absent.
    if (LONG rc = Load(at.root, &tree, ERROR_FILE_NOT_FOUND); rc != ERROR_SUCCESS) return rc;
    KeyData* key = tree->Find(path);
    if (!key) return ERROR_FILE_NOT_FOUND;
    // IsReadOnly also checks every ancestor up to the root. The new handle stores key->path, the
    // spelling kept in the tree, not the caller's.
    if ((sam & kWriteRights) && tree->IsReadOnly(path)) return ERROR_ACCESS_DENIED;
    *result = NewHandle(at.root, key->path, sam);
    return ERROR_SUCCESS;
  }

  LONG CreateKey(HKEY parent, const std::string& subKey, HKEY* result) override {
    std::lock_guard lock(mutex_);
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    Location at;
    if (!Resolve(parent, &at)) return ERROR_INVALID_HANDLE;
    std::string path = JoinKeyPath(at.path, subKey);
    std::string created;
    // The existence check and the creation run inside one Update, under the root file's lock, so
    // two processes cannot both add the key. An existing key leaves changed false and the file
    // unwritten.
    LONG rc = Update(at.root, [&](Tree& tree, bool& changed) -> LONG {
      if (tree.IsReadOnly(path)) return ERROR_ACCESS_DENIED;
      if (KeyData* key = tree.Find(path)) {
        created = key->path;
        return ERROR_SUCCESS;
      }
      created = tree.Create(path).path;
      changed = true;
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(at.root, created, KEY_ALL_ACCESS);
    return ERROR_SUCCESS;
  }

  LONG QueryValue(HKEY handle, const std::string& name, DWORD* type, BYTE* data,
                  DWORD* cbData) override {
    std::lock_guard lock(mutex_);
    Location at;
    if (!Resolve(handle, &at)) return ERROR_INVALID_HANDLE;
    if (!(at.sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    Tree* tree = nullptr;
    if (LONG rc = Load(at.root, &tree, ERROR_FILE_NOT_FOUND); rc != ERROR_SUCCESS) return rc;
    KeyData* key = tree->Find(at.path);
    // The key may have been deleted since the handle was opened, by this process or another one
    // that rewrote the file; that case reports ERROR_KEY_DELETED.
    if (!key) return ERROR_KEY_DELETED;
    ValueData* value = key->Find(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    DWORD size = static_cast<DWORD>(value->data.size());
    // Size protocol: with no buffer only the size is stored. For a 12-byte value and *cbData of 8,
    // *cbData becomes 12, ERROR_MORE_DATA is returned and nothing is copied.
    if (!cbData) return ERROR_SUCCESS;
    if (!data) {
      *cbData = size;
      return ERROR_SUCCESS;
    }
    if (*cbData < size) {
      *cbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, value->data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
  }

  LONG SetValue(HKEY handle, const std::string& name, DWORD type, const BYTE* data,
                DWORD cbData) override {
    std::lock_guard lock(mutex_);
    Location at;
    if (!Resolve(handle, &at)) return ERROR_INVALID_HANDLE;
    if (!(at.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // Null data with zero length stores an empty value. The bytes are copied before Update so the
    // change function can move them in.
    if (!data && cbData) return 998;   // ERROR_NOACCESS
    std::vector<BYTE> bytes(data, data + cbData);
    return Update(at.root, [&](Tree& tree, bool& changed) -> LONG {
      KeyData* key = tree.Find(at.path);
      if (!key) return ERROR_KEY_DELETED;
      if (tree.IsReadOnly(at.path)) return ERROR_ACCESS_DENIED;
      // Names match case-insensitively, so replacing a value keeps the existing name's spelling
      // and its place in the list.
      if (ValueData* v = key->Find(name)) {
        v->type = type;
        v->data = std::move(bytes);
      } else {
        key->values.push_back(ValueData{name, type, std::move(bytes)});
      }
      changed = true;
      return ERROR_SUCCESS;
    });
  }

  LONG DeleteValue(HKEY handle, const std::string& name) override {
    std::lock_guard lock(mutex_);
    Location at;
    if (!Resolve(handle, &at)) return ERROR_INVALID_HANDLE;
    if (!(at.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return Update(at.root, [&](Tree& tree, bool& changed) -> LONG {
      KeyData* key = tree.Find(at.path);
      if (!key) return ERROR_KEY_DELETED;
      if (tree.IsReadOnly(at.path)) return ERROR_ACCESS_DENIED;
      std::string want = Fold(name);
      // Names are compared after Fold, so deleting "Name" removes a value stored as "NAME".
      for (auto it = key->values.begin(); it != key->values.end(); ++it) {
        if (Fold(it->name) != want) continue;
        key->values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
      }
      return ERROR_FILE_NOT_FOUND;
    });
  }

  LONG DeleteKey(HKEY handle, const std::string& subKey) override {
    std::lock_guard lock(mutex_);
    Location at;
    if (!Resolve(handle, &at)) return ERROR_INVALID_HANDLE;
    std::string path = JoinKeyPath(at.path, subKey);
    // JoinKeyPath drops empty components, so an empty or all-backslash subKey on a predefined root
    // lands here. On an opened handle it instead names the handle's own key, which is then
    // deleted.
    if (path.empty()) return ERROR_ACCESS_DENIED;   // a root cannot be deleted
    return Update(at.root, [&](Tree& tree, bool& changed) -> LONG {
      if (!tree.Find(path)) return ERROR_FILE_NOT_FOUND;
      // The system refuses a key that still has subkeys with "access denied".
      if (tree.HasChildren(path) || tree.IsReadOnly(path)) return ERROR_ACCESS_DENIED;
      // Handles that still name the erased key get ERROR_KEY_DELETED from later value calls.
      tree.keys.erase(Fold(path));
      changed = true;
      return ERROR_SUCCESS;
    });
  }

  LONG CloseKey(HKEY handle) override {
    std::lock_guard lock(mutex_);
    // Closing a predefined root does nothing and succeeds. erase returns the number of handles
    // removed, 0 or 1.
    if (RootName(handle)) return ERROR_SUCCESS;
    return handles_.erase(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

  LONG SetKeyReadOnly(HKEY parent, const std::string& subKey, bool readOnly) override {
    std::lock_guard lock(mutex_);
    Location at;
    if (!Resolve(parent, &at)) return ERROR_INVALID_HANDLE;
    std::string path = JoinKeyPath(at.path, subKey);
    return Update(at.root, [&](Tree& tree, bool& changed) -> LONG {
      KeyData* key = tree.Find(path);
      if (!key) return ERROR_FILE_NOT_FOUND;
      // changed is set only when the flag really flips, so repeating the call writes nothing.
      changed = key->readOnly != readOnly;
      key->readOnly = readOnly;
      return ERROR_SUCCESS;
    });
  }

 private:
  struct Location {
    HKEY root = 0;
    std::string path;
    DWORD sam = KEY_ALL_ACCESS;
  };

  bool Resolve(HKEY handle, Location* at) const {
    if (RootName(handle)) {
      *at = Location{handle, "", KEY_ALL_ACCESS};
      return true;
    }
    auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    *at = it->second;
    return true;
  }

  HKEY NewHandle(HKEY root, const std::string& path, DWORD sam) {
    HKEY h = nextHandle_;
    // Handles run 0x1000, 0x1004, 0x1008 and so on.
    nextHandle_ += 4;   // never reused, so a closed handle stays invalid
    handles_[h] = Location{root, path, sam};
    return h;
  }

  // The root's file under the per-user folder; false when that folder cannot be determined.
  static bool FileOf(HKEY root, std::filesystem::path* file) {
    // Only fs::UserRoot throwing PlatformError fails here. For example, HKEY_CURRENT_USER maps to
    // <user root>/registry/HKEY_CURRENT_USER.reg.
    try {
      *file = fs::UserRoot() / "registry" / (std::string(RootName(root)) + ".reg");
      return true;
    } catch (const PlatformError&) {
      return false;
    }
  }

  RootFile& Root(HKEY root) {
    auto it = files_.find(root);
    // Each root gets one RootFile, made on first use and kept for the store's life, so its cached
    // tree and file stamp last between calls.
    if (it == files_.end()) it = files_.emplace(root, RootFile(RootName(root))).first;
    return it->second;
  }

  LONG Load(HKEY root, Tree** tree, LONG whenNoFolder) {
    std::filesystem::path file;
    if (!FileOf(root, &file)) return whenNoFolder;
    return Root(root).Load(file, tree);
  }

  LONG Update(HKEY root, const std::function<LONG(Tree&, bool&)>& change) {
    std::filesystem::path file;
    // Writes report path-not-found when the per-user folder is unknown; reads report whatever the
    // caller passes as whenNoFolder.
    if (!FileOf(root, &file)) return 3;   // ERROR_PATH_NOT_FOUND
    return Root(root).Update(file, change);
  }

  std::mutex mutex_;
  std::map<HKEY, Location> handles_;
  HKEY nextHandle_ = 0x1000;
  std::map<HKEY, RootFile> files_;
};

}  // namespace
}  // namespace detail

std::shared_ptr<Backend> FileBackend() {
  // A single store serves the whole process. SetBackend falls back to this same instance, so
  // handles opened earlier stay valid after a custom backend is removed.
  static std::shared_ptr<Backend> store = std::make_shared<detail::FileStore>();
  return store;
}

}  // namespace dvp::reg
