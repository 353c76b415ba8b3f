/*
 * Puts a SQLite VFS named zentu-fault in front of the default one, so tests can make opens, reads,
 * writes and syncs fail while the real file layer does the rest. Each open file is a FaultFile
 * header followed in the same allocation by the real VFS's file object, since szOsFile is enlarged
 * to hold both. The I/O methods forward to the real file, except read, write, sync and fetch,
 * which first check the static fault flags. install builds the method tables once, clears the
 * flags and the main-database open counter, and registers the wrapper as the default VFS;
 * uninstall clears the flags and makes the original the default again.
 */
#include <sqlite3.h>

#include <algorithm>

#include "KVTestSupport.h"

namespace zentu::testing {

std::atomic<bool> FaultVfs::failOpen{false};
std::atomic<bool> FaultVfs::failRead{false};
std::atomic<bool> FaultVfs::failWrite{false};
std::atomic<bool> FaultVfs::diskFull{false};
std::atomic<int> FaultVfs::mainDbOpens{0};

namespace {

// Set on the first install only; later installs reuse the same tables and the same real VFS.
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;

// base must come first so that SQLite's sqlite3_file pointer can be cast back to FaultFile.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int fClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int fRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  // The read fails before reaching the real file, so the buffer is left untouched.
  if (FaultVfs::failRead) return SQLITE_IOERR_READ;
  return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
int fWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  // Checked before failWrite, so SQLITE_FULL is returned when both flags are set.
  if (FaultVfs::diskFull) return SQLITE_FULL;
  if (FaultVfs::failWrite) return SQLITE_IOERR_WRITE;
  return real(f)->pMethods->xWrite(real(f), buf, amt, off);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int fSync(sqlite3_file* f, int flags) {
  // Syncs fail only with failWrite, not with diskFull.
  if (FaultVfs::failWrite) return SQLITE_IOERR_FSYNC;
  return real(f)->pMethods->xSync(real(f), flags);
}
int fFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int fUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int fCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int fShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int fShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void fShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int fFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
  *out = nullptr;  // no memory mapping: every read goes through fRead
  (void)f;
  (void)off;
  (void)amt;
  return SQLITE_OK;
}
// fFetch never hands out mapped memory, so there is nothing to release.
int fUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  (void)f;
  (void)off;
  (void)p;
  return SQLITE_OK;
}

int vOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose only when pMethods is set, so leaving it null means a failed open is never
  // closed through this layer.
  f->base.pMethods = nullptr;
  // The real file object sits right after the header, in the extra space that szOsFile reserves.
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  if (flags & SQLITE_OPEN_MAIN_DB) {
    FaultVfs::mainDbOpens++;
    // The open is counted before the injected failure, so failed opens still show up in
    // mainDbOpens.
    if (FaultVfs::failOpen) return SQLITE_CANTOPEN;
  }
  int rc = gReal->xOpen(gReal, name, f->real, flags, outFlags);
  // Our methods are installed only when the real open set its own, which keeps a failed real open
  // unclosed as SQLite expects.
  if (f->real->pMethods) f->base.pMethods = &gMethods;
  return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) { return gReal->xDelete(gReal, name, syncDir); }
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gReal->xFullPathname(gReal, name, n, out);
}
int vRandomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int vSleep(sqlite3_vfs*, int micro) { return gReal->xSleep(gReal, micro); }
int vCurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError(gReal, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

}  // namespace

void FaultVfs::install() {
  clearFaults();
  mainDbOpens = 0;
  if (!gReal) {
    gReal = sqlite3_vfs_find(nullptr);
    gMethods = {};
    // Version 3 makes SQLite use the shared-memory and fetch entries too.
    gMethods.iVersion = 3;
    gMethods.xClose = fClose;
    gMethods.xRead = fRead;
    gMethods.xWrite = fWrite;
    gMethods.xTruncate = fTruncate;
    gMethods.xSync = fSync;
    gMethods.xFileSize = fFileSize;
    gMethods.xLock = fLock;
    gMethods.xUnlock = fUnlock;
    gMethods.xCheckReservedLock = fCheckReservedLock;
    gMethods.xFileControl = fFileControl;
    gMethods.xSectorSize = fSectorSize;
    gMethods.xDeviceCharacteristics = fDeviceCharacteristics;
    gMethods.xShmMap = fShmMap;
    gMethods.xShmLock = fShmLock;
    gMethods.xShmBarrier = fShmBarrier;
    gMethods.xShmUnmap = fShmUnmap;
    gMethods.xFetch = fFetch;
    gMethods.xUnfetch = fUnfetch;
    // Starts from a copy of the real VFS and overrides the name, chain link, file size and every
    // entry point.
    gVfs = *gReal;
    gVfs.zName = "zentu-fault";
    gVfs.pNext = nullptr;
    // Room for the header plus the real VFS's own file object.
    gVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
    gVfs.xOpen = vOpen;
    gVfs.xDelete = vDelete;
    gVfs.xAccess = vAccess;
    gVfs.xFullPathname = vFullPathname;
    gVfs.xRandomness = vRandomness;
    gVfs.xSleep = vSleep;
    gVfs.xCurrentTime = vCurrentTime;
    gVfs.xGetLastError = vGetLastError;
    gVfs.xCurrentTimeInt64 = vCurrentTimeInt64;
  }
  // The second argument makes this the default VFS; registering it again on a later install is
  // allowed.
  sqlite3_vfs_register(&gVfs, 1);
}

void FaultVfs::uninstall() {
  clearFaults();
  sqlite3_vfs_unregister(&gVfs);
  // Makes the original VFS the default again, since unregistering the wrapper alone would leave no
  // clear default.
  if (gReal) sqlite3_vfs_register(gReal, 1);
}

void FaultVfs::clearFaults() {
  failOpen = false;
  failRead = false;
  failWrite = false;
  diskFull = false;
}

}  // namespace zentu::testing
