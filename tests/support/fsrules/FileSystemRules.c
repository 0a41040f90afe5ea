/* The lock rules of another file system, on the local one, for the programs it is preloaded
 * into (LD_PRELOAD), their children too. Built once for each, by the rules it is compiled
 * with:
 *   ZELK_RULES_NFS:      flock() as the NFS client carries it out: a whole-file POSIX lock,
 *                        so an exclusive one needs the file open for writing (EBADF
 *                        otherwise), and closing any descriptor of the file lets go of the
 *                        process's lock on it;
 *   ZELK_RULES_NO_FLOCK: no flock() at all (ENOLCK);
 *   ZELK_RULES_CIFS:     flock() as a mandatory lock: while another open of the file holds
 *                        it, a read of the bytes it covers fails (EACCES). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(ZELK_RULES_NFS) || defined(ZELK_RULES_CIFS)
/* The whole file's lock of the kind op asks for, set with cmd; a lock another holds answers
 * as flock() does. */
static int WholeFileLock(int fd, int op, int setNoWait, int setWait)
{
    struct flock lock = {0};
    lock.l_type = (op & LOCK_UN) ? F_UNLCK : (op & LOCK_EX) ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    const int result = fcntl(fd, (op & LOCK_NB) ? setNoWait : setWait, &lock);
    if (result != 0 && (errno == EACCES || errno == EAGAIN))
        errno = EWOULDBLOCK;
    return result;
}
#endif

#if defined(ZELK_RULES_NFS)

int flock(int fd, int op)
{
    const int mode = fcntl(fd, F_GETFL);
    if (mode < 0)
        return -1;
    if (((op & LOCK_EX) && (mode & O_ACCMODE) == O_RDONLY) || ((op & LOCK_SH) && (mode & O_ACCMODE) == O_WRONLY)) {
        errno = EBADF;
        return -1;
    }
    /* A POSIX lock belongs to the process, and any close of the file ends it. */
    return WholeFileLock(fd, op, F_SETLK, F_SETLKW);
}

#elif defined(ZELK_RULES_NO_FLOCK)

int flock(int fd, int op)
{
    (void)fd;
    (void)op;
    errno = ENOLCK;
    return -1;
}

#elif defined(ZELK_RULES_CIFS)

int flock(int fd, int op)
{
    /* An open file description's lock, as flock()'s is, that other opens' reads respect. */
    return WholeFileLock(fd, op, F_OFD_SETLK, F_OFD_SETLKW);
}

/* Whether another open of the plain file open as fd holds a lock over count bytes from
 * offset. */
static int LockedByAnother(int fd, off_t offset, size_t count)
{
    struct stat info;
    if (count == 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    struct flock lock = {0};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = (off_t)count;
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

static ssize_t (*NextRead)(int, void*, size_t);
static ssize_t (*NextPread)(int, void*, size_t, off_t);
static ssize_t (*NextPread64)(int, void*, size_t, off_t);

__attribute__((constructor)) static void FindTheSystemsReads(void)
{
    *(void**)&NextRead = dlsym(RTLD_NEXT, "read");
    *(void**)&NextPread = dlsym(RTLD_NEXT, "pread");
    *(void**)&NextPread64 = dlsym(RTLD_NEXT, "pread64");
}

ssize_t read(int fd, void* buffer, size_t count)
{
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && LockedByAnother(fd, at, count)) {
        errno = EACCES;
        return -1;
    }
    return NextRead(fd, buffer, count);
}

static ssize_t PositionedRead(ssize_t (*next)(int, void*, size_t, off_t), int fd, void* buffer, size_t count,
                              off_t offset)
{
    if (LockedByAnother(fd, offset, count)) {
        errno = EACCES;
        return -1;
    }
    return next(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return PositionedRead(NextPread, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    return PositionedRead(NextPread64, fd, buffer, count, offset);
}

#else
#error "Build with the rules of one file system."
#endif
