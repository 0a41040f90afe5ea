#include "core/DurableFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// A file size limit while this lives, with the signal that would end the process ignored:
// writes past the limit are cut short and then fail with EFBIG, as under `ulimit -f`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return set_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool set_ = false;
};

// A write that the system cuts short part-way says why, not "Unknown error".
TEST(DurableFile, AWriteCutShortSaysWhy)
{
    QTemporaryDir dir;
    QString error;
    bool written = true;
    {
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.IsSet());
        written = DurableFile::WriteAll(dir.filePath("cut.zlk"), QByteArray(5000, 'x'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
}

} // namespace
