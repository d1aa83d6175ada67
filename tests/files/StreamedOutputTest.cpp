// Outputs streamed as they are made (files/Outputs.h): the bytes go out while
// they come, to a temporary file beside the output or through to a pipe or a
// device, and at the end take their place with the other outputs, or leave
// every file as it was and no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/Outputs.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// Bytes that differ from one place to the next, so that a piece lost, doubled
// or moved shows.
std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) % 256);
    return bytes;
}

// What the run writes: far more than a stream holds before writing it out.
const std::string kStreamed = Bytes(300 * 1024);
constexpr std::size_t kPiece = 1000;  // as a GIF's frames come, a little at a time

mode_t Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class StreamedOutput : public ::testing::Test {
protected:
    fs::path Path(const std::string& name) const { return scratch_ / name; }

    Names Listing() const {
        Names names;
        for (const auto& entry : fs::directory_iterator(scratch_.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The output opened as a run opens it, before the game, and its stream started.
    static OutputFile Started(const fs::path& path) {
        Result<OutputFile> file = OutputFile::Open({"--gif", path.string()});
        EXPECT_TRUE(file) << file.error();
        if (!file) return {};
        const Status started = file->StartStream();
        EXPECT_TRUE(started) << started.error();
        return std::move(*file);
    }

    // Streams `bytes` a piece at a time; the first failure's reason, if any.
    static std::optional<std::string> StreamAll(OutputFile& file, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            if (const Status streamed = file.Stream(std::string_view(bytes).substr(at, kPiece)); !streamed) {
                return streamed.error();
            }
        }
        return std::nullopt;
    }

    static Status WriteAll(OutputFile file, std::vector<Output> others = {}) {
        std::vector<Output> outputs;
        outputs.push_back({std::move(file), ""});
        for (Output& other : others) outputs.push_back(std::move(other));
        return WriteOutputs(std::move(outputs));
    }

    const ScratchFolder scratch_;
};

// The stream fills a temporary file beside the output as the bytes come, the
// output as it was until the end, when the whole of it takes its place.
TEST_F(StreamedOutput, FillsATemporaryFileAsItComesThenReplacesTheFileWhole) {
    struct Case {
        std::string what;
        std::optional<mode_t> old;  // the mode of a file there before, if any
    };
    const mode_t mask = umask(0);
    umask(mask);
    for (const Case& c : {Case{"a new file", std::nullopt}, Case{"a file replaced", 0640}}) {
        SCOPED_TRACE(c.what);
        const fs::path gif = Path("a.gif");
        fs::remove(gif);
        if (c.old) {
            WriteFile(gif, "old");
            fs::permissions(gif, fs::perms(*c.old));
        }
        OutputFile file = Started(gif);
        EXPECT_FALSE(StreamAll(file, kStreamed));
        // Beside it, hidden and named after it: its temporary file, holding
        // most of what came already.
        Names names = Listing();
        names.erase("a.gif");
        ASSERT_EQ(names.size(), 1u);
        const std::string temporary = *names.begin();
        EXPECT_TRUE(temporary.starts_with(".a.gif.")) << temporary;
        EXPECT_GE(fs::file_size(Path(temporary)), kStreamed.size() / 2);
        EXPECT_EQ(fs::exists(gif), c.old.has_value());
        if (c.old) {
            EXPECT_EQ(ReadFile(gif), "old");
        }

        const Status written = WriteAll(std::move(file));
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(ReadFile(gif), kStreamed);
        EXPECT_EQ(Mode(gif), c.old.value_or(0666 & ~mask));
        EXPECT_EQ(Listing(), Names{"a.gif"});
    }
}

// However the stream ends short of its place, the old file stays as it was and
// no temporary file is left.
TEST_F(StreamedOutput, AStreamThatFailsLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        std::string what;
        // Ends the stream of `file`; the one line said, if any.
        std::function<std::optional<std::string>(OutputFile file)> end;
        std::string said;  // its end, past the output's own words
    };
    const std::string path = Path("a.gif").string();
    const Case cases[] = {
        {"given up, as when the GIF's encoding fails",
         [](OutputFile file) { return file.StreamFailed("GIF encoding failed: pixels").message; },
         "GIF encoding failed: pixels (nothing was written)"},
        {"dropped, as when the run fails before its outputs are written",
         [](OutputFile) { return std::optional<std::string>(); }, ""},
        {"written with another output that fails",
         [](OutputFile file) {
             Result<OutputFile> full = OutputFile::Open({"--state", "/dev/full"});
             EXPECT_TRUE(full) << full.error();
             std::vector<Output> others;
             others.push_back({std::move(*full), "{}\n"});
             const Status written = WriteAll(std::move(file), std::move(others));
             EXPECT_FALSE(written);
             return std::optional<std::string>(written.error());
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, "old");
        OutputFile file = Started(path);
        EXPECT_FALSE(StreamAll(file, kStreamed));
        const std::optional<std::string> said = c.end(std::move(file));
        if (!c.said.empty()) {
            ASSERT_TRUE(said);
            EXPECT_EQ(*said, "--gif: cannot write \"" + path + "\": " + c.said);
        }
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Listing(), Names{"a.gif"});
    }
}

// A device or a pipe is written through as the bytes come; a failure there
// says what, and whether any of it went out.
TEST_F(StreamedOutput, ADeviceOrAPipeIsWrittenThroughAsTheBytesCome) {
    // A full device refuses the first piece written out.
    {
        OutputFile file = Started("/dev/full");
        const std::optional<std::string> failed = StreamAll(file, kStreamed);
        ASSERT_TRUE(failed);
        EXPECT_EQ(*failed, "no space left on device");
        EXPECT_EQ(file.StreamFailed(*failed).message,
                  "--gif: cannot write \"/dev/full\": no space left on device (nothing was written)");
    }
    const fs::path fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Read whole while it comes.
    {
        const UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader);
        std::string drained;
        std::thread draining([&] { drained = Drain(reader.get()); });
        OutputFile file = Started(fifo);
        EXPECT_FALSE(StreamAll(file, kStreamed));
        const Status written = WriteAll(std::move(file));
        draining.join();
        EXPECT_TRUE(written) << written.error();
        EXPECT_EQ(drained.size(), kStreamed.size());
        EXPECT_TRUE(drained == kStreamed);
    }
    // A reader that goes away once some has gone.
    {
        UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader);
        // Room for all of the first piece written out, whatever the system's pipes hold.
        ASSERT_GE(fcntl(reader.get(), F_SETPIPE_SZ, 1 << 20), 1 << 20);
        OutputFile file = Started(fifo);
        EXPECT_FALSE(StreamAll(file, kStreamed.substr(0, 100 * 1024)));
        int waiting = 0;
        ASSERT_EQ(ioctl(reader.get(), FIONREAD, &waiting), 0);
        EXPECT_GT(waiting, 0) << "nothing went out while the bytes came";
        reader.reset();
        const std::optional<std::string> failed = StreamAll(file, kStreamed);
        ASSERT_TRUE(failed);
        EXPECT_EQ(*failed, "broken pipe");
        EXPECT_EQ(file.StreamFailed(*failed).message, "--gif: cannot write \"" + fifo.string() +
                                                          "\": broken pipe (no file was replaced; what went to \"" +
                                                          fifo.string() + "\" stays there)");
    }
    EXPECT_EQ(Listing(), Names{"fifo"});
}

std::atomic<int> stopsHeard{0};
void HearStop(int) { ++stopsHeard; }

// A stop signal that comes while the stream waits on a full pipe is taken by
// the wait, which gives up once the reader takes nothing for a while, and is
// passed on, for the run to stop.
TEST_F(StreamedOutput, AStopWhileAFullPipeIsWaitedForIsPassedOn) {
    struct sigaction hear {
    }, before{};
    hear.sa_handler = HearStop;
    sigemptyset(&hear.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &hear, &before), 0);
    stopsHeard = 0;
    const fs::path fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    const int capacity = fcntl(reader.get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    OutputFile file = Started(fifo);
    // Once the pipe is full, the stream is in its wait, the stop signals held.
    const pthread_t streaming = pthread_self();
    std::thread stopping([&] {
        const bool full = WaitFor([&] {
            int waiting = 0;
            return ioctl(reader.get(), FIONREAD, &waiting) == 0 && waiting >= capacity;
        });
        EXPECT_TRUE(full);
        pthread_kill(streaming, SIGINT);
    });
    const std::optional<std::string> failed = StreamAll(file, Bytes(4 * static_cast<std::size_t>(capacity)));
    stopping.join();
    sigaction(SIGINT, &before, nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "stopped, and its reader takes nothing");
    EXPECT_EQ(stopsHeard, 1);
}

}  // namespace
