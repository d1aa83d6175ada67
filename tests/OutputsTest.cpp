// What a run leaves on disk, run by run of the real program: every kind of
// output path ends with the files as they should be, and nothing else touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runner/KeyScript.h"

// POSIX leaves this for the program to declare. It is handed to posix_spawn so that a run sees the
// same environment as the tests.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Read as bytes, since a PNG is among the files compared. A file that is not there reads as empty,
// so the tests tell absent files by their listings.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the contents are in the
// file before the next step. An existing file is emptied first.
void Write(const fs::path& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

// Looks at both ends of the text: a state cut short lacks its closing brackets, and one with
// something written before it does not start right.
bool IsState(const std::string& text) { return text.starts_with("{\"stage\": ") && text.ends_with("]}\n"); }

// Tests for the eight-byte signature with which each PNG file begins.
bool IsPng(const std::string& text) { return text.starts_with("\x89PNG\r\n\x1a\n"); }

// A recorded run's keys alone, as a plain script: its checks are comments.
std::string KeysOf(const std::string& run) { return FormatKeyScript(ParseKeyScript(run, "the recording")); }

// Counts line ends, not lines, so a count of 1 means a message that is also finished with a
// newline.
int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Result {
    // Stays -1 unless the run exits by itself, so a run that did not start or was killed by a
    // signal matches no expected status.
    int status = -1;
    std::string out;
    std::string err;
};

// A started run of zoklad --headless, its output and errors kept in `scratch`.
class Started {
public:
    // Starts the program and returns without waiting. The two files have fixed names, so runs that
    // overlap in time need a scratch folder each.
    Started(const Args& args, const fs::path& scratch) : out_(scratch / "run.out"), err_(scratch / "run.err") {
        std::vector<std::string> argv = {ZOKLAD_EXE, "--headless"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        // The pointers lead into the strings of argv, which must not be changed from here until
        // the spawn. The null pointer after them marks the end of the list.
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is empty, so a run cannot end up waiting for the terminal of whoever runs
        // the tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Files rather than pipes: nobody reads while the run is going, and a full pipe would
        // block it.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns its error instead of setting errno, and may leave the process number
        // undefined when it fails, so it is set back to -1 for Finish to recognise.
        if (posix_spawn(&pid_, ZOKLAD_EXE, &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // Lets a test send the run a signal; the number is good until Finish has waited for the
    // process.
    pid_t Pid() const { return pid_; }

    // Waits for the run and collects what it wrote. To be called once for each run, as it reaps
    // the process and deletes the two files.
    Result Finish() {
        Result result;
        int raw = 0;
        // The test for a positive number comes first because waitpid with -1 would wait for any
        // child, such as another run still going.
        if (pid_ > 0 && waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
        result.out = Contents(out_);
        result.err = Contents(err_);
        // Removed once read, so that the next run in the same folder starts without them.
        fs::remove(out_);
        fs::remove(err_);
        return result;
    }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
};

// A scratch folder for the files of one test, with a folder `runs` beside the
// one the outputs go to, so that listings show only what a run left behind.
class OutputFiles : public ::testing::Test {
public:
    // Does not create anything, so a test can name a file that the run is expected to make or to
    // refuse.
    fs::path Out(const std::string& name) const { return root_ / "out" / name; }
    std::string Path(const std::string& name) const { return Out(name).string(); }

    // What is in the outputs' folder, or in another.
    std::set<std::string> Listing(const fs::path& folder = {}) const {
        // A set, because a directory gives its entries in no particular order. Names starting with
        // a dot are included, so a hidden temporary file left behind would show; folders are
        // listed but not entered.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? root_ / "out" : folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zoklad-outputs-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, hence the string that can be changed. On
        // failure the test stops here with root_ still empty, which TearDown checks before it
        // deletes.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "runs");
        fs::create_directory(root_ / "out");
    }

    void TearDown() override {
        // Unmounted before the folder is deleted, as a mount point in use cannot be removed, nor
        // can files on a read-only mount.
        for (const fs::path& mount : mounts_) std::system(("umount '" + mount.string() + "'").c_str());
        if (!root_.empty()) fs::remove_all(root_);
    }

    // The run's own output files go to `runs`, out of sight of Listing.
    Result Run(const Args& args) { return Started(args, root_ / "runs").Finish(); }

    // A small tmpfs at `folder`, for a full or read-only file system; false where
    // this system does not let the tests mount one.
    bool Mount(const fs::path& folder, const std::string& options) {
        // The folder must exist to be mounted on, and stays behind as an ordinary one when the
        // mount is refused.
        fs::create_directory(folder);
        const std::string command = "mount -t tmpfs -o " + options + " tmpfs '" + folder.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        // Noted only after the mount has worked, so that TearDown unmounts nothing else.
        mounts_.push_back(folder);
        return true;
    }

    fs::path root_;
    std::vector<fs::path> mounts_;
};

// One way of naming outputs: `prepare` sets the folder up, the program runs once, and `check`
// looks at the same folder and at what the run printed.
struct OutputCase {
    std::string what;
    // Makes the files of the case and returns the run's arguments.
    std::function<Args(OutputFiles&)> prepare;
    // In the cases below 0 is a finished run and 2 one that was refused or could not write an
    // output.
    int status;
    std::function<void(OutputFiles&, const Result&)> check;
};

class OutputKinds : public OutputFiles {
public:
    // Carries out one case in the order prepare, run, check. The trace puts the case's description
    // beside any failure, including those inside its lambdas.
    void Check(const OutputCase& c) {
        SCOPED_TRACE(c.what);
        const Args args = c.prepare(*this);
        const Result result = Run(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        // A run that fails must say so in exactly one line, whatever the case goes on to check.
        if (c.status != 0) {
            EXPECT_EQ(LineCount(result.err), 1) << result.err;
        }
        c.check(*this, result);
    }
};

TEST_F(OutputKinds, EachEndsWithTheFilesAsTheyShouldBe) {
    using Set = std::set<std::string>;
    const OutputCase cases[] = {
        {"absent: created, and nothing else",
         [](OutputFiles& t) {
             return Args{"--state", t.Path("s.json")};
         },
         0,
         [](OutputFiles& t, const Result&) {
             EXPECT_TRUE(IsState(Contents(t.Out("s.json"))));
             EXPECT_EQ(t.Listing(), Set{"s.json"});
         }},
        {"a regular file: replaced whole, its mode kept, and its owner where the run may give it",
         [](OutputFiles& t) {
             Write(t.Out("s.png"), "old");
             // Neither the 0600 of a private temporary file nor the usual 0644, so the mode can
             // pass only by being carried over.
             fs::permissions(t.Out("s.png"), fs::perms(0640));
             // As root, the file is handed to nobody first.
             if (geteuid() == 0) {
                 EXPECT_EQ(chown(t.Path("s.png").c_str(), 65534, 65534), 0);
             }
             return Args{"--screenshot", t.Path("s.png")};
         },
         0,
         [](OutputFiles& t, const Result&) {
             EXPECT_TRUE(IsPng(Contents(t.Out("s.png"))));
             EXPECT_EQ(fs::status(t.Out("s.png")).permissions(), fs::perms(0640));
             struct stat info {};
             // Asked of the file after it was replaced: for root the owner must again be 65534
             // rather than root, and an ordinary user stays the owner.
             ASSERT_EQ(stat(t.Path("s.png").c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, geteuid() == 0 ? 65534u : geteuid());
             EXPECT_EQ(t.Listing(), Set{"s.png"});
         }},
        {"a symbolic link: kept, and the file it leads to replaced",
         [](OutputFiles& t) {
             Write(t.Out("t.json"), "old");
             // The target is relative, so it counts from the link's own folder and not from where
             // the tests run.
             fs::create_symlink("t.json", t.Out("l.json"));
             return Args{"--state", t.Path("l.json")};
         },
         0,
         [](OutputFiles& t, const Result&) {
             // The link still has its old text, so the new state went to the file behind it and
             // did not take the link's place.
             EXPECT_EQ(fs::read_symlink(t.Out("l.json")), "t.json");
             EXPECT_TRUE(IsState(Contents(t.Out("t.json"))));
             EXPECT_EQ(t.Listing(), (Set{"l.json", "t.json"}));
         }},
        {"a link that leads nowhere yet: kept, and its file created",
         [](OutputFiles& t) {
             // The folder is there but the file is not, so following the link ends at a name that
             // has yet to be created.
             fs::create_directory(t.Out("sub"));
             fs::create_symlink("sub/n.keys", t.Out("d.keys"));
             return Args{"--keys", "Up Esc", "--record", t.Path("d.keys")};
         },
         0,
         [](OutputFiles& t, const Result&) {
             EXPECT_EQ(fs::read_symlink(t.Out("d.keys")), "sub/n.keys");
             // Only the keys are compared, as the recording also has comment lines that a plain
             // script does not.
             EXPECT_EQ(KeysOf(Contents(t.Out("sub/n.keys"))), "Up Esc\n");
             EXPECT_EQ(t.Listing(t.Out("sub")), Set{"n.keys"});
         }},
        {"/dev/null: written through, still the device",
         [](OutputFiles&) {
             // Two outputs may share a device, whereas two to one regular file are refused in the
             // cases below.
             return Args{"--state", "/dev/null", "--screenshot", "/dev/null"};
         },
         0, [](OutputFiles&, const Result&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"/dev/stdout: the state printed",
         [](OutputFiles&) {
             // Standard output is the file that Started opened, so the state turns up in the
             // result's `out`.
             return Args{"--state", "/dev/stdout"};
         },
         0, [](OutputFiles&, const Result& r) { EXPECT_TRUE(IsState(r.out)) << r.out; }},
        {"the key file: refused, the script kept",
         [](OutputFiles& t) {
             // Its contents have to survive, since writing the recording over it would lose the
             // script that was played.
             Write(t.Out("k.keys"), "Up\n");
             return Args{"--keys-file", t.Path("k.keys"), "--record", t.Path("k.keys")};
         },
         2,
         [](OutputFiles& t, const Result& r) {
             EXPECT_EQ(Contents(t.Out("k.keys")), "Up\n");
             EXPECT_NE(r.err.find("--keys-file"), std::string::npos) << r.err;
             EXPECT_EQ(t.Listing(), Set{"k.keys"});
         }},
        {"the key file by another name and by a hard link: refused",
         [](OutputFiles& t) {
             Write(t.Out("k.keys"), "Up\n");
             // A hard link has nothing in its path that leads to the other name, so comparing
             // paths, even resolved ones, would not find that both are one file.
             fs::create_hard_link(t.Out("k.keys"), t.Out("h.keys"));
             fs::create_symlink("k.keys", t.Out("l.keys"));
             // The script is reached through a symbolic link and the output through a roundabout
             // path to the hard link, yet both are k.keys.
             return Args{"--keys-file", t.Path("l.keys"), "--state", t.Path("../out/./h.keys")};
         },
         2,
         [](OutputFiles& t, const Result&) {
             EXPECT_EQ(Contents(t.Out("k.keys")), "Up\n");
             EXPECT_EQ(t.Listing(), (Set{"h.keys", "k.keys", "l.keys"}));
         }},
        {"two outputs to one file not there yet: refused, nothing made",
         [](OutputFiles& t) {
             // There is no file yet whose identity could be compared, so the two spellings must be
             // recognised as the same name in the same folder.
             return Args{"--state", t.Path("x"), "--screenshot", t.Path("../out/x")};
         },
         2, [](OutputFiles& t, const Result&) { EXPECT_EQ(t.Listing(), Set{}); }},
        {"two outputs to one file, one through a link: refused, the file kept",
         [](OutputFiles& t) {
             Write(t.Out("t"), "old");
             fs::create_symlink("t", t.Out("l"));
             return Args{"--record", t.Path("l"), "--screenshot", t.Path("t")};
         },
         2, [](OutputFiles& t, const Result&) { EXPECT_EQ(Contents(t.Out("t")), "old"); }},
        {"the user's own .part file and a folder of such a name: left alone",
         [](OutputFiles& t) {
             // Names that a temporary file for s.json might well use, one taken by a file and one
             // by a folder; the run must get by without either.
             Write(t.Out("s.json.part"), "mine");
             fs::create_directory(t.Out(".s.json.part"));
             return Args{"--state", t.Path("s.json")};
         },
         0,
         [](OutputFiles& t, const Result&) {
             EXPECT_EQ(Contents(t.Out("s.json.part")), "mine");
             EXPECT_TRUE(IsState(Contents(t.Out("s.json"))));
             EXPECT_EQ(t.Listing(), (Set{".s.json.part", "s.json", "s.json.part"}));
         }},
        {"a failing write (/dev/full): reported, and the other output not written",
         [](OutputFiles& t) {
             Write(t.Out("r.keys"), "old");
             // /dev/full can be opened but fails each write with "no space left", so the error
             // comes only when the outputs are written. The other two outputs are fine by
             // themselves and must be held back because of it.
             return Args{"--keys",         "Up",           "--state",        "/dev/full", "--record",
                         t.Path("r.keys"), "--screenshot", t.Path("new.png")};
         },
         2,
         [](OutputFiles& t, const Result& r) {
             EXPECT_NE(r.err.find("no space left on device"), std::string::npos) << r.err;
             EXPECT_EQ(Contents(t.Out("r.keys")), "old");
             EXPECT_EQ(t.Listing(), Set{"r.keys"});
         }},
        {"a folder that is not there: refused before the run",
         [](OutputFiles& t) {
             // The good output is named first, so the empty listing shows that nothing is created
             // before the other path has been looked at.
             return Args{"--state", t.Path("s.json"), "--record", t.Path("nowhere/r.keys")};
         },
         2, [](OutputFiles& t, const Result&) { EXPECT_EQ(t.Listing(), Set{}); }},
    };
    for (const OutputCase& c : cases) {
        Check(c);
        // The cases share one folder, so it is emptied after each. Listing returns a finished set,
        // which deleting the files does not disturb.
        for (const std::string& name : Listing()) fs::remove_all(Out(name));
    }
}

TEST_F(OutputFiles, AFifoIsWrittenThroughAndStaysAFifo) {
    ASSERT_EQ(mkfifo(Path("f").c_str(), 0600), 0);
    // Open for reading before the run, so that its write neither waits for a
    // reader nor is lost; the state fits in the pipe's buffer.
    const int fifo = open(Path("f").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    const Result result = Run({"--state", Path("f")});
    std::string read;
    char chunk[4096];
    // The run has ended by now, so no writer is left and read gives 0 once the pipe is empty, even
    // though it was opened not to block.
    for (ssize_t got = 0; (got = ::read(fifo, chunk, sizeof chunk)) > 0;)
        read.append(chunk, static_cast<std::size_t>(got));
    close(fifo);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(IsState(read)) << read;
    // Replacing the path with a new file would have passed the check of the exit status and left a
    // regular file here.
    EXPECT_TRUE(fs::is_fifo(Out("f")));
}

TEST_F(OutputFiles, StandardOutputKeepsTheShellsRedirection) {
    // Appended to, as `>>` asks, rather than the file replaced.
    Write(Out("log"), "line 1\n");
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    std::string command = "'";
    // Goes through a shell because the redirection is what is being tested. The single quotes keep
    // blanks in the paths from splitting them.
    command += ZOKLAD_EXE;
    command += "' --headless --state /dev/stdout --record /dev/fd/1 --keys Up >>'";
    command += Path("log") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = Contents(Out("log"));
    EXPECT_TRUE(log.starts_with("line 1\n{\"stage\": ")) << log;
    // The recording's first line must follow the end of the state directly: both outputs lead to
    // the same standard output and come one after the other, not mixed or written over each other.
    const std::size_t run = log.find("]}\n# zoklad run ");
    ASSERT_NE(run, std::string::npos) << log;
    // Skips the three characters "]}\n" so that the text starts at the recording's comment line
    // and reads as a key script.
    EXPECT_EQ(KeysOf(log.substr(run + 3)), "Up\n") << log;
    EXPECT_EQ(Listing(), std::set<std::string>{"log"});
}

TEST_F(OutputFiles, ReadOnlyFolderIsRefusedBeforeTheRun) {
    const fs::path folder = root_ / "sealed";
    if (geteuid() == 0) {
        // Root writes in any folder its permissions forbid; a read-only file system stops it.
        if (!Mount(folder, "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here to make a read-only folder";
        // Written while the file system still takes writes; it is made read-only in the next step.
        Write(folder / "s.json", "old");
        ASSERT_EQ(std::system(("mount -o remount,ro '" + folder.string() + "'").c_str()), 0);
    } else {
        fs::create_directory(folder);
        Write(folder / "s.json", "old");
        // No write permission for anyone, so no new file can be made beside s.json, though s.json
        // itself could still be opened for writing.
        fs::permissions(folder, fs::perms(0555));
    }
    // The recording goes to a folder that can be written and is named first, so the empty listing
    // at the end shows that one bad output stops both.
    const Result result = Run({"--record", Path("r.keys"), "--state", (folder / "s.json").string()});
    // Given back before the checks so that TearDown can delete what is in the folder.
    if (geteuid() != 0) fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    // The reason depends on the branch taken above: the mount's for root, the folder's permissions
    // for an ordinary user.
    const bool named = result.err.find("read-only file system") != std::string::npos ||
                       result.err.find("directory \"" + folder.string() + "\": permission denied") != std::string::npos;
    EXPECT_TRUE(named) << result.err;
    EXPECT_EQ(Contents(folder / "s.json"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

TEST_F(OutputFiles, AFullDiskFailsTheWriteAndLeavesEveryFileAsItWas) {
    const fs::path disk = root_ / "full";
    if (!Mount(disk, "size=64k")) GTEST_SKIP() << "cannot mount a small tmpfs here to fill";
    // Written while there is still room, so the old contents are there to be lost if the run
    // writes straight over them.
    Write(disk / "s.json", "old");
    Write(Out("r.keys"), "old record");
    {
        // Filled to the last block; the run's checks still pass, as a temporary
        // file takes no block until something is written to it.
        std::ofstream fill(disk / "fill", std::ios::binary);
        // Flushed after each block so that a full disk shows at once; the failed flush marks the
        // stream bad and the next write ends the loop.
        const std::string block(4096, 'x');
        while (fill.write(block.data(), block.size())) fill.flush();
    }
    // Only the state's disk is full. The recording has room where it goes, but must keep its old
    // contents because the state cannot be written.
    const Result result = Run({"--keys", "Up", "--state", (disk / "s.json").string(), "--record", Path("r.keys")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("no space left on device"), std::string::npos) << result.err;
    EXPECT_EQ(Contents(disk / "s.json"), "old");
    EXPECT_EQ(Contents(Out("r.keys")), "old record");
    // No temporary file is left on the full disk, where it would also hold on to space.
    EXPECT_EQ(Listing(disk), (std::set<std::string>{"fill", "s.json"}));
    EXPECT_EQ(Listing(), std::set<std::string>{"r.keys"});
}

TEST_F(OutputFiles, RunsWritingOneFileAtOnceEachWriteItWhole) {
    constexpr int kRuns = 8;
    std::vector<fs::path> folders;
    std::vector<Started> runs;
    // A folder for each run, since Started uses the same two file names whatever the run.
    for (int i = 0; i < kRuns; ++i) {
        folders.push_back(root_ / "runs" / std::to_string(i));
        fs::create_directory(folders.back());
    }
    for (int i = 0; i < kRuns; ++i) {
        // Started in a loop of its own, with nothing in between, so that the runs overlap. Started
        // has no destructor, so moving the objects as the vector grows neither waits for a run nor
        // ends it.
        runs.emplace_back(Args{"--keys", "Space Enter PgDn Right Space", "--state", Path("s.json")}, folders[i]);
    }
    // Each Finish waits for its own process, so the order in which the runs end does not matter.
    for (Started& run : runs) {
        const Result result = run.Finish();
        EXPECT_EQ(result.status, 0) << result.err;
    }
    // Eight runs replaced the same file; whichever came last, a text that starts and ends right
    // and an otherwise empty folder show that their writes did not mix or leave anything over.
    EXPECT_TRUE(IsState(Contents(Out("s.json"))));
    EXPECT_EQ(Listing(), std::set<std::string>{"s.json"});
}

TEST_F(OutputFiles, AHangUpStopsAHeadlessRunWithItsOutputsWritten) {
    // Long enough to be still playing when the signal comes, whatever the build.
    std::string script = "Space Enter\n";
    // 400000 lines of eight keys make 3.2 million key presses after the first two.
    for (int i = 0; i < 400000; ++i) script += "Left Right Left Right Left Right Left Right\n";
    // Kept in root_ rather than in `out`, away from the outputs.
    Write(root_ / "walk.keys", script);
    Started run({"--keys-file", (root_ / "walk.keys").string(), "--state", Path("s.json"), "--record", Path("r.keys")},
                root_ / "runs");
    // Gives the run time to start and play its first keys, which the recording is expected to
    // contain below.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(run.Pid(), SIGHUP), 0);
    const Result result = run.Finish();
    // A hang-up not handled would kill the process, and Finish would then report -1 instead of 0.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string state = Contents(Out("s.json"));
    EXPECT_TRUE(IsState(state)) << state;
    // The state must show the game as it was when stopped, not as one played to its end.
    EXPECT_NE(state.find("\"ended\": false"), std::string::npos) << state;
    const std::string record = Contents(Out("r.keys"));
    // The recording has the keys from the start of the script, so it is what was really played up
    // to the signal.
    EXPECT_TRUE(KeysOf(record).starts_with("Space Enter Left Right")) << record.substr(0, 200);
    EXPECT_LT(KeysOf(record).size(), script.size());  // stopped part of the way through
}

TEST_F(OutputFiles, MessagesAreOneLineWithWhatTheyEchoEscapedAndCut) {
    // A single name of 1048576 letters, to see that the message cuts it instead of echoing a
    // megabyte.
    Write(root_ / "long.keys", "Up " + std::string(1 << 20, 'q') + "\n");
    struct Case {
        Args args;
        std::string shown;  // how the message shows the bad value
    };
    // An escape sequence, a newline in a path, the overlong name and a lone byte above 127: shown
    // raw, they could change the terminal's colours, split the message in two or swamp it. The
    // overlong name is cut to 60 letters and three dots.
    const Case cases[] = {
        {{"--scale", "\x1b[31m2"}, "\"\\x1b[31m2\""},
        {{"--state", Path("a\nb") + "/s.json"}, "a\\x0ab/s.json"},
        {{"--keys-file", (root_ / "long.keys").string()}, "\"" + std::string(60, 'q') + "...\""},
        {{"--bogus\x9b"}, "\"--bogus\\x9b\""},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_TRUE(result.err.ends_with(" (zoklad --help lists the options)\n")) << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        // Neither control byte may appear raw, even outside the part that was compared.
        EXPECT_EQ(result.err.find_first_of("\x1b\x9b"), std::string::npos) << result.err;
        EXPECT_LT(result.err.size(), 250u) << result.err;
    }
}

TEST_F(OutputFiles, AScriptFromAPipeIsBoundedLikeAFile) {
    // 67108865 bytes are 64 MiB and one more, and a pipe has no size to ask for beforehand, so the
    // length shows only as it is read.
    const std::string command = "head -c 67108865 /dev/zero | '" + std::string(ZOKLAD_EXE) +
                                "' --headless --keys-file /dev/stdin 2>'" + (root_ / "err").string() + "'";
    const int raw = std::system(command.c_str());
    // The shell gives the status of the last command of a pipeline, which is the program's and not
    // that of head.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
    const std::string err = Contents(root_ / "err");
    EXPECT_NE(err.find("longer than 64 MiB"), std::string::npos) << err;
    EXPECT_EQ(LineCount(err), 1) << err;
}

}  // namespace
