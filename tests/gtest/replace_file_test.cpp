// Writing beside the target and renaming over it: what the target holds
// after each way a write can end, and that no temporary file is left.

#include "replace_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks what opening, committing, failing and abandoning a RuvexReplaceFile leave on disk. Each
// test gets a fresh temporary directory, held in dir, which the fixture creates before the body
// and empties and removes after it. A typical test opens a target, writes to file.stream, ends
// with a commit or an abandon, then compares the target's contents and the directory listing; a
// listing with just the expected names shows that no temporary file stayed behind.
class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/replace_file_testXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }

    void TearDown() override
    {
        // rmdir refuses a directory that is not empty, so whatever a test left goes first.
        for (const std::string &f : files()) {
            unlink((dir + "/" + f).c_str());
        }
        rmdir(dir.c_str());
    }

    std::string path(const char *name) const { return dir + "/" + name; }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        DIR *d = opendir(dir.c_str());
        if (d == nullptr) {
            return names;
        }
        while (struct dirent *e = readdir(d)) {
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
                names.push_back(e->d_name);
            }
        }
        closedir(d);
        // readdir returns names in no fixed order; sorting lets tests compare against a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string contents(const std::string &file)
    {
        std::string text;
        FILE *in = fopen(file.c_str(), "rb");
        if (in == nullptr) {
            return "<none>";
        }
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) {
            text.append(buffer, n);
        }
        fclose(in);
        return text;
    }

    static void put(const std::string &file, const char *text)
    {
        FILE *out = fopen(file.c_str(), "wb");
        // A failure here returns from put but does not stop the calling test.
        ASSERT_NE(out, nullptr);
        fputs(text, out);
        fclose(out);
    }

    std::string dir;
};

TEST_F(ReplaceFile, NewFileGetsTheUmasksMode)
{
    // The usual 0666 for a new file less the mask 027 gives the 0640 checked below. The mask is
    // process-wide, so it is put back after the commit.
    mode_t mask = umask(027);
    RuvexReplaceFile file;
    ASSERT_NE(ruvexReplaceOpen(&file, path("new.txt").c_str()), nullptr);
    fputs("fresh\n", file.stream);
    EXPECT_EQ(ruvexReplaceCommit(&file), 0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(path("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(contents(path("new.txt")), "fresh\n");
    EXPECT_EQ(files(), std::vector<std::string>{"new.txt"});
}

TEST_F(ReplaceFile, ExistingFileIsReplacedKeepingItsMode)
{
    put(path("old.txt"), "old\n");
    // With a common mask of 022 a new file would get 0644, so finding 0604 later points to the old
    // file's mode.
    chmod(path("old.txt").c_str(), 0604);
    RuvexReplaceFile file;
    ASSERT_NE(ruvexReplaceOpen(&file, path("old.txt").c_str()), nullptr);
    // Until the commit the target is untouched.
    fputs("new\n", file.stream);
    // Without the flush the text could still sit in the stdio buffer, and an unchanged target
    // would prove nothing.
    fflush(file.stream);
    EXPECT_EQ(contents(path("old.txt")), "old\n");
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(ruvexReplaceCommit(&file), 0);
    struct stat st;
    ASSERT_EQ(stat(path("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(contents(path("old.txt")), "new\n");
    EXPECT_EQ(files(), std::vector<std::string>{"old.txt"});
}

// A failure marked by the writer, and a write given up: the target stays.
TEST_F(ReplaceFile, FailedOrAbandonedWriteLeavesTheTarget)
{
    put(path("keep.txt"), "keep\n");
    for (int abandon = 0; abandon < 2; abandon++) {
        RuvexReplaceFile file;
        ASSERT_NE(ruvexReplaceOpen(&file, path("keep.txt").c_str()), nullptr);
        fputs("lost\n", file.stream);
        if (abandon) {
            ruvexReplaceAbandon(&file);
        } else {
            ruvexReplaceFail(&file);
            // Cleared so that the EIO below must come from the commit, which reports the marked
            // failure that way.
            errno = 0;
            EXPECT_EQ(ruvexReplaceCommit(&file), -1);
            EXPECT_EQ(errno, EIO);
        }
        EXPECT_EQ(contents(path("keep.txt")), "keep\n");
        EXPECT_EQ(files(), std::vector<std::string>{"keep.txt"});
    }
}

TEST_F(ReplaceFile, TargetsThatCannotBeWritten)
{
    RuvexReplaceFile file;
    errno = 0;
    EXPECT_EQ(ruvexReplaceOpen(&file, path("no/such/dir/x.txt").c_str()), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(ruvexReplaceOpen(&file, dir.c_str()), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(files().empty());
}

// A device is written in place, and its write errors are the commit's.
TEST_F(ReplaceFile, DeviceWrittenInPlaceReportsItsError)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    RuvexReplaceFile file;
    ASSERT_NE(ruvexReplaceOpen(&file, "/dev/full"), nullptr);
    // No temporary file here: a rename over the path would put a regular file in place of the
    // device node.
    EXPECT_EQ(file.temporary, nullptr);
    fputs("x\n", file.stream);
    errno = 0;
    EXPECT_EQ(ruvexReplaceCommit(&file), -1);
    EXPECT_EQ(errno, ENOSPC);
}

TEST_F(ReplaceFile, LinkStaysAndItsFileIsReplaced)
{
    put(path("real.txt"), "before\n");
    // The relative link text is resolved from the link's own directory, so it names the real.txt
    // made above.
    ASSERT_EQ(symlink("real.txt", path("link.txt").c_str()), 0);
    RuvexReplaceFile file;
    ASSERT_NE(ruvexReplaceOpen(&file, path("link.txt").c_str()), nullptr);
    fputs("after\n", file.stream);
    EXPECT_EQ(ruvexReplaceCommit(&file), 0);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. Had the rename hit the link's
    // name, link.txt would be a regular file and real.txt would still hold its old text.
    ASSERT_EQ(lstat(path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(contents(path("real.txt")), "after\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

// A file-size limit makes writes fail with EFBIG part-way, as a full file
// system does; it is set in a child so the test process keeps none.
TEST_F(ReplaceFile, WriteCutShortBySizeLimit)
{
    put(path("big.txt"), "small old file\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        RuvexReplaceFile file;
        if (ruvexReplaceOpen(&file, path("big.txt").c_str()) == nullptr) {
            _exit(2);
        }
        for (int i = 0; i < 10000; i++) {
            fputs("0123456789abcdef\n", file.stream);
        }
        // The loop wrote 170000 bytes against a limit of 4096, so writes have already failed.
        // Clearing errno makes sure that EFBIG is what the commit left, not a remnant of the loop.
        errno = 0;
        int status = ruvexReplaceCommit(&file);
        // Status 0 is the expected failure, 2 a failed open, 3 a wrong result. _exit also keeps
        // the child out of TearDown, which would delete the directory the parent still checks.
        _exit(status == -1 && errno == EFBIG ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(path("big.txt")), "small old file\n");
    EXPECT_EQ(files(), std::vector<std::string>{"big.txt"});
}

}  // namespace
