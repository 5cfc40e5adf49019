// The holder of a file lock read from the kernel's lock table: the line of
// the file's device and inode names the process; waiting requests and other
// files do not. And the real table for a lock this test holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/filelocks.h"

namespace {

constexpr const char* kTable =
    "1: POSIX  ADVISORY  WRITE 700 08:01:99 0 EOF\n"
    "2: FLOCK  ADVISORY  WRITE 1234 fd:02:5242881 0 EOF\n"
    "2: -> FLOCK  ADVISORY  WRITE 4321 fd:02:5242881 0 EOF\n"
    "3: OFDLCK ADVISORY  READ  -1 08:01:42 0 EOF\n";

TEST(FileLocks, TheLineOfTheFileNamesItsHolder) {
    EXPECT_EQ(platform::lockHolderFrom(kTable, makedev(0xfd, 0x02), 5242881), 1234);
    EXPECT_EQ(platform::lockHolderFrom(kTable, makedev(8, 1), 99), 700);
    // Same inode on another device, an open-file-description lock without a
    // process, and a file nobody locks.
    EXPECT_EQ(platform::lockHolderFrom(kTable, makedev(8, 2), 99), 0);
    EXPECT_EQ(platform::lockHolderFrom(kTable, makedev(8, 1), 42), 0);
    EXPECT_EQ(platform::lockHolderFrom(kTable, makedev(8, 1), 7), 0);
    EXPECT_EQ(platform::lockHolderFrom("garbled\n1: FLOCK\n", makedev(8, 1), 7), 0);
}

TEST(FileLocks, ALockThisProcessHoldsIsNamed) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/locked-XXXXXX";
    const int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::fileLockHolder(path), "");
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_NE(platform::fileLockHolder(path).find("process " + std::to_string(::getpid())), std::string::npos);
    ::close(fd);
    ::unlink(path.c_str());
}

}  // namespace
