#!/usr/bin/env python3
"""A folder seen through FUSE that keeps a journal of what reaches the disk: each write, each
flush to the disk (fsync) and each last close of a file, in the order they come. While the
switch file exists, every flush to the disk fails: with an I/O error, as on a disk that fails
on write-back, or with the error the file names (EOPNOTSUPP: a file system that cannot flush,
as some network drives). While the truncation's switch file exists, every truncation fails the
same way (EPERM unless it names another error).

    flush-fs.py STORE MOUNTPOINT JOURNAL SWITCH TRUNCATION-SWITCH

Runs in the foreground until the mount point is unmounted.
"""
import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations


class JournalledFolder(Operations):
    def __init__(self, store, journal, switch, truncation_switch):
        self.store = store
        self.journal = journal
        self.switch = switch
        self.truncation_switch = truncation_switch

    def _staged_error(self, switch, default):
        """The error the switch names, while it exists."""
        if not os.path.exists(switch):
            return None
        with open(switch) as named:
            return named.read().strip() or default

    def _real(self, path):
        return os.path.join(self.store, path.lstrip("/"))

    def _note(self, *words):
        with open(self.journal, "a") as journal:
            journal.write(" ".join(str(word) for word in words) + "\n")

    def getattr(self, path, fh=None):
        st = os.fstat(fh) if fh is not None else os.lstat(self._real(path))
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def statfs(self, path):
        st = os.statvfs(self._real(path))
        return {key: getattr(st, key) for key in (
            "f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files", "f_ffree", "f_namemax")}

    def access(self, path, amode):
        if not os.access(self._real(path), amode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def truncate(self, path, length, fh=None):
        error = self._staged_error(self.truncation_switch, "EPERM")
        if error:
            self._note("truncate-" + error, path.lstrip("/"))
            raise FuseOSError(getattr(errno, error))
        self._note("truncate", path.lstrip("/"), length)
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self._real(path), length)

    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_RDWR | os.O_CREAT, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        written = os.pwrite(fh, data, offset)
        self._note("write", path.lstrip("/"), written)
        return written

    def fsync(self, path, datasync, fh):
        error = self._staged_error(self.switch, "EIO")
        if error:
            self._note("fsync-failed" if error == "EIO" else "fsync-" + error, path.lstrip("/"))
            raise FuseOSError(getattr(errno, error))
        os.fsync(fh)
        self._note("fsync", path.lstrip("/"))

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        self._note("close", path.lstrip("/"))


if __name__ == "__main__":
    store, mountpoint, journal, switch, truncation_switch = sys.argv[1:6]
    FUSE(JournalledFolder(store, journal, switch, truncation_switch), mountpoint, foreground=True, nothreads=True,
         default_permissions=True)
