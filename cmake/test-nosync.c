/* libtest-nosync.so: preloaded into every test process by test-run.

   The calls that wait for written data to reach the disk return at once.
   Tests write thousands of small stores (registry hives, SQLite databases,
   saved documents), and each commit waits for the disk several times; on a
   shared virtual disk those waits were a large part of a typical test's
   time. What the tests check does not change: a killed process leaves the
   same files behind whether or not its writes were flushed, since the kernel
   keeps them; only a machine that loses power would see a difference.

   A descriptor that is not open still fails with EBADF, as with the real
   calls. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <unistd.h>

static int Check(int fd)
{
    return fcntl(fd, F_GETFD) == -1 ? -1 : 0; /* errno is EBADF */
}

int fsync(int fd) { return Check(fd); }
int fdatasync(int fd) { return Check(fd); }
int syncfs(int fd) { return Check(fd); }
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags)
{
    (void)offset;
    (void)count;
    (void)flags;
    return Check(fd);
}
void sync(void) {}
