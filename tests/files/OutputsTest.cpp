// What a run leaves on disk, run by run of the real program: every kind of
// output path ends with the files as they should be, and nothing else touched.
// Each row of a table is a case of its own, run as the tests' own user and, when
// the tests run as root, as an ordinary user too.
#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/Outputs.h"
#include "runs/KeyScript.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Set = std::set<std::string>;
using namespace std::chrono_literals;

// Users with no name, for files that are neither root's nor the run's.
constexpr uid_t kOther = 65533;     // the owner of shared folders
constexpr uid_t kStranger = 65532;  // the owner of links planted in them

bool IsState(const std::string& text) { return text.starts_with("{\"stage\": ") && text.ends_with("]}\n"); }

bool IsPng(const std::string& text) { return text.starts_with("\x89PNG\r\n\x1a\n"); }

// A recorded run's keys alone, as a plain script: its checks are comments.
std::string KeysOf(const std::string& run) {
    const Result<std::vector<Key>> keys = ParseKeyScript(run, "the recording");
    return keys ? FormatKeyScript(*keys) : keys.error();
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct stat Info(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t Mode(const fs::path& path) { return Info(path).st_mode & 07777; }

// For the shell: in single quotes.
std::string Q(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The access ACL in its long text form, or "" where there is none to read.
std::string AclOf(const fs::path& path, acl_type_t type = ACL_TYPE_ACCESS) {
    const acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl) return "";
    char* text = acl_to_text(acl, nullptr);
    std::string result = text ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
}

bool SetAcl(const fs::path& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    const acl_t acl = acl_from_text(text);
    const bool set = acl && acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

std::optional<std::string> Xattr(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t got = lgetxattr(path.c_str(), name, value, sizeof value);
    if (got < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(got));
}

// chattr's flags: false where this file system or this user cannot set them.
bool Chattr(const fs::path& path, const std::string& flags) {
    return std::system(("chattr " + flags + " " + Q(path.string()) + " 2>/dev/null").c_str()) == 0;
}

// Who a run is started as.
struct Who : User {
    std::string name;   // in the cases' names
    bool known = true;  // false for an ordinary user this machine does not have
};

Who Self() { return {{geteuid(), getegid()}, geteuid() == 0 ? "Root" : "Self"}; }

// The tests' own user, and an ordinary one where the tests run as root: its
// cases are there whether or not the machine has the user, and skip where not.
std::vector<Who> Everyone() {
    std::vector<Who> everyone = {Self()};
    if (geteuid() == 0) {
        const std::optional<User> nobody = Nobody();
        // Where there is none, (uid_t)-1 stands for it: no user's id, and not root's.
        constexpr User kNone{static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
        everyone.push_back({nobody.value_or(kNone), "User", nobody.has_value()});
    }
    return everyone;
}

// A scratch folder for the files of one test, with a folder `out` for the
// outputs, so that listings show only what a run left behind.
class Scratch : public ::testing::Test {
public:
    // The program, headless, as a shell command's last word: exec'd, so that the
    // shell's process is the program's.
    std::string Zoklad(const Args& args) const {
        std::string command = "exec " + Q(Program()) + " --headless";
        for (const std::string& arg : args) (command += ' ') += Q(arg);
        return command;
    }
    // The program as the case's user may run it.
    const std::string& Program() const { return program_ ? program_->Path() : kBuilt; }

    fs::path Out(const std::string& name) const { return root_ / "out" / name; }
    std::string Path(const std::string& name) const { return Out(name).string(); }
    const fs::path& Root() const { return root_; }

    // What is in the outputs' folder, or in another.
    Set Listing(const fs::path& folder = {}) const {
        Set names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? root_ / "out" : folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The names in the outputs' folder of the temporary files beside `name`.
    int Temporaries(const std::string& name) const {
        int count = 0;
        for (const std::string& entry : Listing()) count += entry.starts_with("." + name + ".");
        return count;
    }

    // Makes the case skip: its set-up cannot be made here.
    void Skip(const std::string& why) { skip_ = why; }

    // What a row's set-up does once its files are the running user's: what a
    // change of owner would undo (file capabilities) or could not make (chattr).
    void AfterHandover(std::function<void()> step) { afterHandover_.push_back(std::move(step)); }

    // A FIFO in the outputs' folder, with a reader opened before the run (so
    // that the run need not wait for one), or none.
    int Fifo(const std::string& name, bool withReader) {
        EXPECT_EQ(mkfifo(Path(name).c_str(), 0666), 0);
        if (!withReader) return -1;
        reader_ = open(Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return reader_;
    }
    int Reader() const { return reader_; }

    std::chrono::steady_clock::time_point started;  // when the run of a row was started
    std::string drained;                            // what `during` read from a FIFO

protected:
    void SetUp() override { fs::create_directory(root_ / "out"); }

    // Undone before the folder goes: the FIFO's reader, the mounts and the flags that would keep it.
    void TearDown() override {
        if (reader_ >= 0) close(reader_);
        for (const fs::path& mount : mounts_) std::system(("umount " + Q(mount.string())).c_str());
        if (geteuid() == 0) Chattr(root_, "-R -ia");
    }

    ProgramRun Run(const std::string& command) { return StartedProgram::InShell(command).Finish(); }

    // A small tmpfs at `folder`, for a full or read-only file system; false where
    // this system does not let the tests mount one.
    bool Mount(const fs::path& folder, const std::string& options) {
        fs::create_directory(folder);
        const std::string command = "mount -t tmpfs -o " + options + " tmpfs " + Q(folder.string()) + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        mounts_.push_back(folder);
        return true;
    }

    // The case runs as `user`, from a copy of the program where need be.
    void RunsAs(const User& user) { program_.emplace(user); }

    const ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
    std::vector<fs::path> mounts_;
    std::string skip_;
    std::vector<std::function<void()>> afterHandover_;

private:
    inline static const std::string kBuilt = ZOKLAD_EXE;
    int reader_ = -1;
    std::optional<ReachableProgram> program_;
};

// Which runs a row is for.
enum class Runs {
    Everyone,  // as the tests' own user and, as root, as an ordinary user too
    Once,      // as the tests' own user only: nothing in it depends on who runs it
    AsRoot,
    AsUser,  // as an ordinary user: the tests' own, or one root starts
};

struct Row {
    std::string name;
    // Makes the files of the case and returns the shell command that runs it.
    std::function<std::string(Scratch&, const Who&)> prepare;
    int status;
    std::function<void(Scratch&, const Who&, const ProgramRun&)> check;
    Runs runs = Runs::Everyone;
    // Its set-up does what only root may (another user's files, chattr).
    bool needsRoot = false;
    // While the run goes on.
    std::function<void(Scratch&, StartedProgram&)> during = nullptr;
    // The lines on standard error of a run that fails: the one that says why,
    // after any note (such as the wait for a FIFO's reader).
    int lines = 1;
};

struct RowCase {
    const Row* row;
    Who who;
};

std::vector<RowCase> CasesOf(const std::vector<Row>& rows) {
    std::vector<RowCase> cases;
    for (const Row& row : rows) {
        for (const Who& who : Everyone()) {
            const bool root = who.uid == 0;
            const bool self = who.uid == geteuid();
            if ((row.runs == Runs::Once && !self) || (row.runs == Runs::AsRoot && !root) ||
                (row.runs == Runs::AsUser && root)) {
                continue;
            }
            cases.push_back({&row, who});
        }
    }
    return cases;
}

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.row->name << " as " << c.who.name; }

std::string CaseName(const ::testing::TestParamInfo<RowCase>& info) {
    return info.param.row->name + "As" + info.param.who.name;
}

class RowTest : public Scratch, public ::testing::WithParamInterface<RowCase> {
protected:
    void Play() {
        const Row& row = *GetParam().row;
        const Who& who = GetParam().who;
        if (row.needsRoot && geteuid() != 0) GTEST_SKIP() << "its set-up needs root";
        if (!who.known) GTEST_SKIP() << kNoNobody;
        RunsAs(who);
        const std::string command = row.prepare(*this, who);
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        // What the tests' own user made for the row is the row's user's.
        scratch_.HandOver(who);
        for (const auto& step : afterHandover_) step();
        started = std::chrono::steady_clock::now();
        ProgramSetUp setUp;
        setUp.user = who;
        StartedProgram run = StartedProgram::InShell(command, setUp);
        if (row.during) row.during(*this, run);
        // A run left waiting by a failed step would never end.
        if (HasFatalFailure()) kill(run.Pid(), SIGKILL);
        const ProgramRun result = run.Finish();
        EXPECT_EQ(result.status, row.status) << result.err;
        if (row.status != 0) {
            EXPECT_EQ(LineCount(result.err), row.lines) << result.err;
        }
        row.check(*this, who, result);
    }
};

#define ROW_TABLE(Suite, rows)       \
    class Suite : public RowTest {}; \
    TEST_P(Suite, Row) { Play(); }   \
    INSTANTIATE_TEST_SUITE_P(Outputs, Suite, ::testing::ValuesIn(CasesOf(rows)), CaseName)

// A key script long enough that its recording fills a pipe's buffer many times.
std::string LongWalk(int lines) {
    std::string script = "Space Enter\n";
    for (int i = 0; i < lines; ++i) script += "Left Right Left Right Left Right Left Right\n";
    return script;
}

// ---------------------------------------------------------------------------
// Every kind of output path.

const std::vector<Row> kOutputKinds = {
    {"AbsentIsCreatedAndNothingElse",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", t.Path("s.json")});
     },
     0,
     [](Scratch& t, const Who& who, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("s.json"))));
         EXPECT_EQ(Info(t.Out("s.json")).st_uid, who.uid);
         EXPECT_EQ(t.Listing(), Set{"s.json"});
     }},
    {"ARegularFileIsReplacedWholeWithItsModeAndOwner",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("s.png"), "old");
         fs::permissions(t.Out("s.png"), fs::perms(0640));
         // As root, the file is another user's first.
         if (geteuid() == 0) {
             EXPECT_EQ(chown(t.Path("s.png").c_str(), kOther, kOther), 0);
         }
         return t.Zoklad({"--screenshot", t.Path("s.png")});
     },
     0,
     [](Scratch& t, const Who& who, const ProgramRun&) {
         EXPECT_TRUE(IsPng(ReadFile(t.Out("s.png"))));
         EXPECT_EQ(Mode(t.Out("s.png")), 0640u);
         EXPECT_EQ(Info(t.Out("s.png")).st_uid, who.uid == 0 ? kOther : who.uid);
         EXPECT_EQ(t.Listing(), Set{"s.png"});
     },
     Runs::Once},
    {"ASymbolicLinkIsKeptAndItsFileReplaced",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("t.json"), "old");
         fs::create_symlink("t.json", t.Out("l.json"));
         return t.Zoklad({"--state", t.Path("l.json")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_EQ(fs::read_symlink(t.Out("l.json")), "t.json");
         EXPECT_TRUE(IsState(ReadFile(t.Out("t.json"))));
         EXPECT_EQ(t.Listing(), (Set{"l.json", "t.json"}));
     }},
    {"ALinkThatLeadsNowhereYetIsKeptAndItsFileCreated",
     [](Scratch& t, const Who&) {
         fs::create_directory(t.Out("sub"));
         fs::create_symlink("sub/n.keys", t.Out("d.keys"));
         return t.Zoklad({"--keys", "Up Esc", "--record", t.Path("d.keys")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_EQ(fs::read_symlink(t.Out("d.keys")), "sub/n.keys");
         EXPECT_EQ(KeysOf(ReadFile(t.Out("sub/n.keys"))), "Up Esc\n");
         EXPECT_EQ(t.Listing(t.Out("sub")), Set{"n.keys"});
     }},
    {"DevNullIsWrittenThrough",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", "/dev/null", "--screenshot", "/dev/null"});
     },
     0, [](Scratch&, const Who&, const ProgramRun&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
    {"DevStdoutPrintsTheState",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", "/dev/stdout"});
     },
     0, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_TRUE(IsState(r.out)) << r.out; }},
    {"TheKeyFileIsRefused",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("k.keys"), "Up\n");
         return t.Zoklad({"--keys-file", t.Path("k.keys"), "--record", t.Path("k.keys")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         EXPECT_EQ(ReadFile(t.Out("k.keys")), "Up\n");
         EXPECT_TRUE(Has(r.err, "is the file read by --keys-file")) << r.err;
         EXPECT_EQ(t.Listing(), Set{"k.keys"});
     }},
    {"TwoOutputsToOneFileNotThereYetAreRefused",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", t.Path("x"), "--screenshot", t.Path("../out/x")});
     },
     2, [](Scratch& t, const Who&, const ProgramRun&) { EXPECT_EQ(t.Listing(), Set{}); }},
    {"TwoOutputsToOneFileOneThroughALinkAreRefused",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("t"), "old");
         fs::create_symlink("t", t.Out("l"));
         return t.Zoklad({"--record", t.Path("l"), "--screenshot", t.Path("t")});
     },
     2, [](Scratch& t, const Who&, const ProgramRun&) { EXPECT_EQ(ReadFile(t.Out("t")), "old"); }},
    {"TheUsersOwnPartFileAndAFolderOfSuchANameAreLeftAlone",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("s.json.part"), "mine");
         fs::create_directory(t.Out(".s.json.part"));
         return t.Zoklad({"--state", t.Path("s.json")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_EQ(ReadFile(t.Out("s.json.part")), "mine");
         EXPECT_TRUE(IsState(ReadFile(t.Out("s.json"))));
         EXPECT_EQ(t.Listing(), (Set{".s.json.part", "s.json", "s.json.part"}));
     }},
    {"AFailingWriteLeavesTheOtherOutputsUnwritten",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("r.keys"), "old");
         return t.Zoklad(
             {"--keys", "Up", "--state", "/dev/full", "--record", t.Path("r.keys"), "--screenshot", t.Path("new.png")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         EXPECT_TRUE(Has(r.err, "no space left on device (nothing was written)")) << r.err;
         EXPECT_EQ(ReadFile(t.Out("r.keys")), "old");
         EXPECT_EQ(t.Listing(), Set{"r.keys"});
     }},
    {"AFolderThatIsNotThereIsRefusedBeforeTheRun",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", t.Path("s.json"), "--record", t.Path("nowhere/r.keys")});
     },
     2, [](Scratch& t, const Who&, const ProgramRun&) { EXPECT_EQ(t.Listing(), Set{}); }},
};
ROW_TABLE(OutputKinds, kOutputKinds);

// ---------------------------------------------------------------------------
// One object per output, found once: links are followed only where no other
// user could have planted them, and the folder found before the game is the one
// written at the end.

// A sticky (or, with `mode` 0777, world-writable) folder of another user's, with
// the file `t.json` beside it that a link in it leads to.
void SharedFolder(Scratch& t, mode_t mode = 01777) {
    fs::create_directory(t.Out("shared"));
    EXPECT_EQ(chmod(t.Path("shared").c_str(), mode), 0);
    EXPECT_EQ(chown(t.Path("shared").c_str(), kOther, kOther), 0);
    WriteFile(t.Out("t.json"), "old");
}

void PlantLink(Scratch& t, const std::string& target, const std::string& name, uid_t owner) {
    fs::create_symlink(target, t.Out("shared/" + name));
    EXPECT_EQ(lchown(t.Path("shared/" + name).c_str(), owner, owner), 0);
}

void RefusedAsALink(Scratch& t, const ProgramRun& r) {
    EXPECT_TRUE(Has(r.err, "another user's link in a folder others may write to")) << r.err;
    EXPECT_EQ(ReadFile(t.Out("t.json")), "old");
}

const std::vector<Row> kOneObjectPerOutput = {
    {"AStrangersLinkInAStickyFolderIsNotFollowed",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         PlantLink(t, "../t.json", "l", kStranger);
         return t.Zoklad({"--state", t.Path("shared/l")});
     },
     2, [](Scratch& t, const Who&, const ProgramRun& r) { RefusedAsALink(t, r); }, Runs::Everyone, true},
    {"AStrangersLinkInAWorldWritableFolderIsNotFollowed",
     [](Scratch& t, const Who&) {
         SharedFolder(t, 0777);
         PlantLink(t, "../t.json", "l", kStranger);
         return t.Zoklad({"--state", t.Path("shared/l")});
     },
     2, [](Scratch& t, const Who&, const ProgramRun& r) { RefusedAsALink(t, r); }, Runs::Everyone, true},
    {"AStrangersLinkToAFolderOnTheWayIsNotFollowed",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         fs::create_directory(t.Out("elsewhere"));
         PlantLink(t, "../elsewhere", "sub", kStranger);
         return t.Zoklad({"--state", t.Path("shared/sub/s.json")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         RefusedAsALink(t, r);
         EXPECT_EQ(t.Listing(t.Out("elsewhere")), Set{});
     },
     Runs::Everyone, true},
    {"AStrangersLinkThatLeadsNowhereCreatesNothing",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         PlantLink(t, "../new.json", "d", kStranger);
         return t.Zoklad({"--state", t.Path("shared/d")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         RefusedAsALink(t, r);
         EXPECT_FALSE(fs::exists(t.Out("new.json")));
     },
     Runs::Everyone, true},
    {"TheFolderOwnersLinkIsFollowed",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         PlantLink(t, "../t.json", "l", kOther);
         return t.Zoklad({"--state", t.Path("shared/l")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("t.json"))));
         EXPECT_TRUE(fs::is_symlink(t.Out("shared/l")));
     },
     Runs::Everyone, true},
    {"OnesOwnLinkIsFollowed",
     [](Scratch& t, const Who& who) {
         SharedFolder(t);
         PlantLink(t, "../t.json", "l", who.uid);
         return t.Zoklad({"--state", t.Path("shared/l")});
     },
     0, [](Scratch& t, const Who&, const ProgramRun&) { EXPECT_TRUE(IsState(ReadFile(t.Out("t.json")))); },
     Runs::Everyone, true},
    {"TheFolderFoundBeforeTheGameIsTheOneWritten",
     [](Scratch& t, const Who&) {
         fs::create_directory(t.Out("a"));
         t.Fifo("f", false);
         return t.Zoklad({"--state", t.Path("a/s.json"), "--record", t.Path("f")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("b/s.json"))));
         EXPECT_EQ(t.Listing(t.Out("a")), Set{});
     },
     Runs::Everyone, false,
     [](Scratch& t, StartedProgram& run) {
         // While the run waits for the FIFO's reader, its folder moves and
         // another takes its name.
         ASSERT_TRUE(WaitFor([&] { return Has(run.Errors(), "waiting for a reader"); }));
         fs::rename(t.Out("a"), t.Out("b"));
         fs::create_directory(t.Out("a"));
         const int reader = open(t.Path("f").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         t.drained = Drain(reader);
         close(reader);
     }},
    {"AFileSwappedForALinkDuringTheRunIsRefusedAtTheEnd",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("s.json"), "old");
         WriteFile(t.Out("elsewhere.json"), "elsewhere");
         t.Fifo("f", false);
         return t.Zoklad({"--state", t.Path("s.json"), "--record", t.Path("f")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         EXPECT_TRUE(Has(r.err, "replaced during the run") && Has(r.err, "(nothing was written)")) << r.err;
         EXPECT_EQ(ReadFile(t.Out("elsewhere.json")), "elsewhere");
         EXPECT_EQ(t.Listing(), (Set{"elsewhere.json", "f", "s.json"}));
     },
     Runs::Everyone, false,
     [](Scratch& t, StartedProgram& run) {
         ASSERT_TRUE(WaitFor([&] { return Has(run.Errors(), "waiting for a reader"); }));
         fs::remove(t.Out("s.json"));
         fs::create_symlink("elsewhere.json", t.Out("s.json"));
         const int reader = open(t.Path("f").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         t.drained = Drain(reader);
         close(reader);
     },
     2},
};
ROW_TABLE(OneObjectPerOutput, kOneObjectPerOutput);

// Root writes an output in a sticky folder while its owner swaps the file for a
// link to one of root's own files, as fast as the system lets them, for a few
// hundred writes: the root file is never touched, and every file the user's
// folder holds afterwards is the user's, with the user's mode.
TEST(OutputRace, RootNeverHandsItsFileToAUserSwappingLinksUnderIt) {
    if (geteuid() != 0) GTEST_SKIP() << "the race is one against root";
    const std::optional<User> nobody = Nobody();
    if (!nobody) GTEST_SKIP() << kNoNobody;
    constexpr int kWrites = 300;
    constexpr auto kAtLeast = 3s;
    const ScratchFolder scratch;
    const fs::path root = scratch.Path();
    fs::permissions(root, fs::perms(0755));
    fs::create_directory(root / "private");
    fs::permissions(root / "private", fs::perms(0700));
    const fs::path secret = root / "private" / "secret";
    WriteFile(secret, "root's own");
    fs::permissions(secret, fs::perms(0600));
    const fs::path shared = root / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path out = shared / "out";
    const fs::path swap = shared / "swap";
    WriteFile(out, "the user's");
    ASSERT_EQ(chown(out.c_str(), nobody->uid, nobody->gid), 0);
    ASSERT_EQ(chmod(out.c_str(), 0666), 0);
    fs::create_symlink(secret, swap);
    ASSERT_EQ(lchown(swap.c_str(), nobody->uid, nobody->gid), 0);
    const struct stat before = Info(secret);

    ForkedChild swapper(*nobody, [&]() -> bool {
        for (;;) renameat2(AT_FDCWD, out.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
    });
    ASSERT_GT(swapper.Pid(), 0);
    int written = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    while (written + refused < kWrites || std::chrono::steady_clock::now() - start < kAtLeast) {
        Result<OutputFile> output = OutputFile::Open({"--state", out.string()});
        std::vector<Output> outputs;
        if (output) outputs.push_back({std::move(*output), "{\"stage\": 1}\n"});
        const bool ok = output && WriteOutputs(std::move(outputs));
        ok ? ++written : ++refused;
    }
    kill(swapper.Pid(), SIGKILL);
    swapper.Finish();
    RecordProperty("written", written);
    RecordProperty("refused", refused);
    std::printf("%d writes replaced the user's file, %d were refused\n", written, refused);

    const struct stat after = Info(secret);
    EXPECT_EQ(ReadFile(secret), "root's own");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    for (const auto& entry : fs::directory_iterator(shared)) {
        const struct stat info = Info(entry.path());
        EXPECT_EQ(info.st_uid, nobody->uid) << entry.path();
        if (S_ISREG(info.st_mode)) {
            EXPECT_EQ(info.st_mode & 07777, 0666u) << entry.path();
        }
        EXPECT_TRUE(entry.path() == out || entry.path() == swap) << entry.path();
    }
}

// ---------------------------------------------------------------------------
// Inputs known by what they are: a key file read through a descriptor is still
// the key file.

std::string KeyFileBy(Scratch& t, const std::string& how, const std::string& output) {
    WriteFile(t.Out("k.keys"), "Up\n");
    fs::create_hard_link(t.Out("k.keys"), t.Out("h.keys"));
    fs::create_symlink("k.keys", t.Out("l.keys"));
    const std::string k = Q(t.Path("k.keys"));
    if (how == "hard link") return t.Zoklad({"--keys-file", t.Path("k.keys"), output, t.Path("h.keys")});
    if (how == "link") return t.Zoklad({"--keys-file", t.Path("l.keys"), output, t.Path("../out/./k.keys")});
    if (how == "/dev/fd/3") return t.Zoklad({"--keys-file", how, output, t.Path("k.keys")}) + " 3<" + k;
    return t.Zoklad({"--keys-file", how, output, t.Path("k.keys")}) + " <" + k;
}

void KeyFileKept(Scratch& t, const Who&, const ProgramRun& r) {
    EXPECT_EQ(ReadFile(t.Out("k.keys")), "Up\n");
    EXPECT_TRUE(Has(r.err, "k.keys")) << r.err;
    EXPECT_EQ(t.Listing(), (Set{"h.keys", "k.keys", "l.keys"}));
}

const std::vector<Row> kInputsByIdentity = {
    {"StandardInputAsDevFd0", [](Scratch& t, const Who&) { return KeyFileBy(t, "/dev/fd/0", "--state"); }, 2,
     KeyFileKept},
    {"StandardInputAsProcSelfFd0", [](Scratch& t, const Who&) { return KeyFileBy(t, "/proc/self/fd/0", "--state"); }, 2,
     KeyFileKept},
    {"StandardInputAsDevStdin", [](Scratch& t, const Who&) { return KeyFileBy(t, "/dev/stdin", "--screenshot"); }, 2,
     KeyFileKept},
    {"StandardInputAsADash", [](Scratch& t, const Who&) { return KeyFileBy(t, "-", "--record"); }, 2, KeyFileKept},
    {"DescriptorThree", [](Scratch& t, const Who&) { return KeyFileBy(t, "/dev/fd/3", "--state"); }, 2, KeyFileKept},
    {"AHardLink", [](Scratch& t, const Who&) { return KeyFileBy(t, "hard link", "--state"); }, 2, KeyFileKept},
    {"ALinkAndAnotherSpelling", [](Scratch& t, const Who&) { return KeyFileBy(t, "link", "--record"); }, 2,
     KeyFileKept},
};
ROW_TABLE(InputsByIdentity, kInputsByIdentity);

// ---------------------------------------------------------------------------
// The program's own descriptors, however they are spelled: `>> log` appends.

std::string AppendedTo(Scratch& t, const std::string& spelling, const std::string& redirection = ">>") {
    WriteFile(t.Out("log"), "line 1\n");
    return t.Zoklad({"--state", spelling == "log" ? t.Path("log") : spelling}) + " " + redirection + Q(t.Path("log"));
}

void Appended(Scratch& t, const Who&, const ProgramRun& r) {
    const std::string log = ReadFile(t.Out("log"));
    EXPECT_TRUE(log.starts_with("line 1\n{\"stage\": ")) << log << r.err;
    EXPECT_TRUE(log.ends_with("]}\n")) << log;
    EXPECT_EQ(t.Listing(), Set{"log"});
}

const std::vector<Row> kOwnDescriptors = {
    {"DevStdout", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev/stdout"); }, 0, Appended},
    {"DevDotStdout", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev/./stdout"); }, 0, Appended},
    {"DevDoubleSlashStdout", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev//stdout"); }, 0, Appended},
    {"DevFd1", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev/fd/1"); }, 0, Appended},
    {"ProcSelfFd1", [](Scratch& t, const Who&) { return AppendedTo(t, "/proc/self/fd/1"); }, 0, Appended},
    {"ProcThreadSelfFd1", [](Scratch& t, const Who&) { return AppendedTo(t, "/proc/thread-self/fd/1"); }, 0, Appended},
    // The shell's own process is the program's, so $$ is the program's id.
    {"ProcPidFd1",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("log"), "line 1\n");
         return "exec " + Q(t.Program()) + " --headless --state /proc/$$/fd/1 >>" + Q(t.Path("log"));
     },
     0, Appended},
    {"TheFileTheShellOpenedByItsName", [](Scratch& t, const Who&) { return AppendedTo(t, "log"); }, 0, Appended},
    {"DescriptorFive", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev/fd/5", "5>>"); }, 0, Appended},
    {"StandardError", [](Scratch& t, const Who&) { return AppendedTo(t, "/dev/stderr", "2>>"); }, 0, Appended},
};
ROW_TABLE(OwnDescriptorsByIdentity, kOwnDescriptors);

// ---------------------------------------------------------------------------
// All or nothing at the end too: what would make the last step fail is refused
// before the game, and what still fails then is undone.

std::string ImmutableCase(Scratch& t, const std::string& flag, bool folder) {
    const fs::path where = folder ? t.Out("sub") : t.Root() / "out";
    if (folder) fs::create_directory(where);
    WriteFile(where / "s.json", "old");
    const fs::path marked = folder ? where : where / "s.json";
    if (!Chattr(marked, flag) || !Chattr(marked, "-ia")) t.Skip("chattr " + flag + " is not possible here");
    t.AfterHandover([marked, flag] { EXPECT_TRUE(Chattr(marked, flag)); });
    return t.Zoklad({"--state", (where / "s.json").string()});
}

void RefusedBefore(Scratch& t, const ProgramRun& r, const std::string& reason, const fs::path& file) {
    EXPECT_TRUE(Has(r.err, reason)) << r.err;
    EXPECT_FALSE(Has(r.err, "(")) << r.err;  // refused before the game: nothing to undo
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(t.Temporaries("s.json"), 0);
}

// Two outputs replaced and one written through a FIFO whose reader waits until
// `change` has been made to the second, after both are staged.
std::string StagedThenChanged(Scratch& t) {
    WriteFile(t.Out("a.png"), "old a");
    WriteFile(t.Out("s.json"), "old s");
    WriteFile(t.Root() / "walk.keys", LongWalk(6000));
    t.Fifo("f", true);
    return t.Zoklad({"--keys-file", (t.Root() / "walk.keys").string(), "--screenshot", t.Path("a.png"), "--state",
                     t.Path("s.json"), "--record", t.Path("f")});
}

std::function<void(Scratch&, StartedProgram&)> WhenStaged(std::function<void(Scratch&)> change) {
    return [change](Scratch& t, StartedProgram&) {
        ASSERT_TRUE(WaitFor([&] { return t.Temporaries("a.png") == 1 && t.Temporaries("s.json") == 1; }));
        change(t);
        t.drained = Drain(t.Reader());
    };
}

void FirstPutBack(Scratch& t, const ProgramRun& r) {
    EXPECT_TRUE(Has(r.err, "the files it had replaced were put back")) << r.err;
    EXPECT_TRUE(Has(r.err, "what went to \"" + t.Path("f") + "\" stays there")) << r.err;
    EXPECT_EQ(ReadFile(t.Out("a.png")), "old a");
    EXPECT_TRUE(KeysOf(t.drained).starts_with("Space Enter Left Right")) << t.drained.substr(0, 200);
    EXPECT_EQ(t.Temporaries("a.png") + t.Temporaries("s.json"), 0);
}

const std::vector<Row> kAllOrNothing = {
    {"AnImmutableFileIsRefusedBeforeTheGame", [](Scratch& t, const Who&) { return ImmutableCase(t, "+i", false); }, 2,
     [](Scratch& t, const Who&, const ProgramRun& r) { RefusedBefore(t, r, "it is immutable", t.Out("s.json")); },
     Runs::Everyone, true},
    {"AnAppendOnlyFileIsRefusedBeforeTheGame", [](Scratch& t, const Who&) { return ImmutableCase(t, "+a", false); }, 2,
     [](Scratch& t, const Who&, const ProgramRun& r) { RefusedBefore(t, r, "it is append-only", t.Out("s.json")); },
     Runs::Everyone, true},
    {"AnImmutableFolderIsRefusedBeforeTheGame", [](Scratch& t, const Who&) { return ImmutableCase(t, "+i", true); }, 2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         RefusedBefore(t, r, "directory \"" + t.Path("sub") + "\" is immutable", t.Out("sub/s.json"));
     },
     Runs::Everyone, true},
    {"AnAppendOnlyFolderIsRefusedBeforeTheGame", [](Scratch& t, const Who&) { return ImmutableCase(t, "+a", true); }, 2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         RefusedBefore(t, r, "directory \"" + t.Path("sub") + "\" is append-only", t.Out("sub/s.json"));
         EXPECT_EQ(t.Listing(t.Out("sub")), Set{"s.json"});
     },
     Runs::Everyone, true},
    {"AnotherUsersFileInAStickyFolderIsRefusedBeforeTheGame",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         WriteFile(t.Out("shared/s.json"), "old");
         EXPECT_EQ(chown(t.Path("shared/s.json").c_str(), kStranger, kStranger), 0);
         EXPECT_EQ(chmod(t.Path("shared/s.json").c_str(), 0666), 0);
         return t.Zoklad({"--state", t.Path("shared/s.json")});
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         RefusedBefore(t, r, "another user's, in a sticky folder", t.Out("shared/s.json"));
     },
     Runs::AsUser, true},
    {"AnotherUsersFileInAStickyFolderIsRootsToReplace",
     [](Scratch& t, const Who&) {
         SharedFolder(t);
         WriteFile(t.Out("shared/s.json"), "old");
         EXPECT_EQ(chown(t.Path("shared/s.json").c_str(), kStranger, kStranger), 0);
         return t.Zoklad({"--state", t.Path("shared/s.json")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("shared/s.json"))));
         EXPECT_EQ(Info(t.Out("shared/s.json")).st_uid, kStranger);
     },
     Runs::AsRoot, true},
    {"AFileTurnedFolderAfterStagingPutsTheFirstBack", [](Scratch& t, const Who&) { return StagedThenChanged(t); }, 2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         FirstPutBack(t, r);
         EXPECT_TRUE(fs::is_directory(t.Out("s.json")));
         EXPECT_EQ(t.Listing(), (Set{"a.png", "f", "s.json"}));
     },
     Runs::Everyone, false, WhenStaged([](Scratch& t) {
         fs::remove(t.Out("s.json"));
         fs::create_directory(t.Out("s.json"));
     })},
    {"ARenameRefusedAfterStagingPutsTheFirstBack",
     [](Scratch& t, const Who&) {
         if (!Chattr(t.Root(), "+i") || !Chattr(t.Root(), "-i")) t.Skip("no chattr +i here");
         return StagedThenChanged(t);
     },
     2,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         FirstPutBack(t, r);
         EXPECT_TRUE(Has(r.err, "operation not permitted")) << r.err;
         EXPECT_EQ(ReadFile(t.Out("s.json")), "old s");
         EXPECT_EQ(t.Listing(), (Set{"a.png", "f", "s.json"}));
     },
     Runs::Everyone, true, WhenStaged([](Scratch& t) { EXPECT_TRUE(Chattr(t.Out("s.json"), "+i")); })},
};
ROW_TABLE(AllOrNothingAtTheEnd, kAllOrNothing);

// ---------------------------------------------------------------------------
// A FIFO with no reader: the wait is said after a second, and a stop signal
// ends it with one line and every output as it was.

std::string WaitingForAReader(Scratch& t) {
    WriteFile(t.Out("r.keys"), "old");
    t.Fifo("f", false);
    return t.Zoklad({"--keys", "Up", "--record", t.Path("r.keys"), "--state", t.Path("f")});
}

std::function<void(Scratch&, StartedProgram&)> SignalWhileWaiting(int signal) {
    return [signal](Scratch& t, StartedProgram& run) {
        ASSERT_TRUE(WaitFor([&] { return Has(run.Errors(), "waiting for a reader"); }));
        EXPECT_GE(std::chrono::steady_clock::now() - t.started, 900ms);
        kill(run.Pid(), signal);
    };
}

void GaveUp(Scratch& t, const Who&, const ProgramRun& r) {
    // The note, then the one line that ends the run.
    EXPECT_TRUE(r.err.starts_with("zoklad: --state: waiting for a reader of \"" + t.Path("f") + "\"\n")) << r.err;
    EXPECT_TRUE(r.err.ends_with("zoklad: --state: stopped waiting for a reader of \"" + t.Path("f") +
                                "\" (nothing was written)\n"))
        << r.err;
    EXPECT_EQ(ReadFile(t.Out("r.keys")), "old");
    EXPECT_EQ(t.Listing(), (Set{"f", "r.keys"}));
    EXPECT_TRUE(fs::is_fifo(t.Out("f")));
}

const std::vector<Row> kFifoWaits = {
    {"AnInterrupt", [](Scratch& t, const Who&) { return WaitingForAReader(t); }, 2, GaveUp, Runs::Everyone, false,
     SignalWhileWaiting(SIGINT), 2},
    {"ATerminate", [](Scratch& t, const Who&) { return WaitingForAReader(t); }, 2, GaveUp, Runs::Everyone, false,
     SignalWhileWaiting(SIGTERM), 2},
    {"AHangUp", [](Scratch& t, const Who&) { return WaitingForAReader(t); }, 2, GaveUp, Runs::Everyone, false,
     SignalWhileWaiting(SIGHUP), 2},
    {"AReaderThatComes", [](Scratch& t, const Who&) { return WaitingForAReader(t); }, 0,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         EXPECT_EQ(LineCount(r.err), 1) << r.err;
         EXPECT_TRUE(IsState(t.drained)) << t.drained;
         EXPECT_EQ(KeysOf(ReadFile(t.Out("r.keys"))), "Up\n");
         EXPECT_EQ(t.Listing(), (Set{"f", "r.keys"}));
     },
     Runs::Everyone, false,
     [](Scratch& t, StartedProgram& run) {
         ASSERT_TRUE(WaitFor([&] { return Has(run.Errors(), "waiting for a reader"); }));
         const int reader = open(t.Path("f").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         t.drained = Drain(reader);
         close(reader);
     }},
};
ROW_TABLE(FifoWaits, kFifoWaits);

// ---------------------------------------------------------------------------
// A replaced file keeps what the system keeps about it: its mode, ACL and
// extended attributes, but never setuid, setgid or file capabilities.

// `mark` puts on the file what is to be kept or dropped: false where this file
// system cannot hold it.
std::string Replacing(Scratch& t, mode_t mode, const std::function<bool(const fs::path&)>& mark = nullptr) {
    WriteFile(t.Out("s.json"), "old");
    EXPECT_EQ(chmod(t.Path("s.json").c_str(), mode), 0);
    if (mark && !mark(t.Out("s.json"))) t.Skip(std::string("this file system cannot hold it: ") + std::strerror(errno));
    return t.Zoklad({"--state", t.Path("s.json")});
}

// Version 2 of the kernel's file capabilities: CAP_NET_RAW permitted.
bool SetCapability(const fs::path& file) {
    const std::uint32_t capability[5] = {0x02000000, 1u << 13, 0, 0, 0};
    return setxattr(file.c_str(), "security.capability", capability, sizeof capability, 0) == 0;
}

void ReplacedWith(Scratch& t, mode_t mode) {
    EXPECT_TRUE(IsState(ReadFile(t.Out("s.json"))));
    EXPECT_EQ(Mode(t.Out("s.json")), mode);
    EXPECT_EQ(t.Listing(), Set{"s.json"});
}

constexpr const char* kAcl = "user::rw-\nuser:65533:rw-\ngroup::r--\nmask::rw-\nother::---\n";

const std::vector<Row> kMetadataKept = {
    {"AnAclWithTheGroupsOwnBits",
     [](Scratch& t, const Who&) { return Replacing(t, 0640, [](const fs::path& file) { return SetAcl(file, kAcl); }); },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         // The group's bits show the mask, as they did.
         ReplacedWith(t, 0660);
         EXPECT_EQ(AclOf(t.Out("s.json")), kAcl);
     }},
    {"ExtendedAttributes",
     [](Scratch& t, const Who&) {
         return Replacing(
             t, 0644, [](const fs::path& file) { return setxattr(file.c_str(), "user.zoklad", "kept", 4, 0) == 0; });
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         ReplacedWith(t, 0644);
         EXPECT_EQ(Xattr(t.Out("s.json"), "user.zoklad"), "kept");
     }},
    {"SetuidIsDropped", [](Scratch& t, const Who&) { return Replacing(t, 04755); }, 0,
     [](Scratch& t, const Who&, const ProgramRun&) { ReplacedWith(t, 0755); }},
    {"SetgidIsDropped", [](Scratch& t, const Who&) { return Replacing(t, 02755); }, 0,
     [](Scratch& t, const Who&, const ProgramRun&) { ReplacedWith(t, 0755); }},
    {"FileCapabilitiesAreDropped",
     [](Scratch& t, const Who&) {
         return Replacing(t, 0755, [&t](const fs::path& file) {
             // Tried here, and set for the run once the file is the user's: a
             // change of owner takes file capabilities away.
             const bool possible = SetCapability(file) && removexattr(file.c_str(), "security.capability") == 0;
             t.AfterHandover([file] { EXPECT_TRUE(SetCapability(file)) << std::strerror(errno); });
             return possible;
         });
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         ReplacedWith(t, 0755);
         EXPECT_EQ(Xattr(t.Out("s.json"), "security.capability"), std::nullopt);
     },
     Runs::Everyone, true},
    {"AFileTheRunMayNotReadKeepsItsMode", [](Scratch& t, const Who&) { return Replacing(t, 0200); }, 0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_GT(fs::file_size(t.Out("s.json")), 3u);
         EXPECT_EQ(Mode(t.Out("s.json")), 0200u);
         EXPECT_EQ(t.Listing(), Set{"s.json"});
     }},
    {"ANewFileTakesTheFoldersDefaultAcl",
     [](Scratch& t, const Who&) {
         fs::create_directory(t.Out("sub"));
         if (!SetAcl(t.Out("sub"), "u::rwx,u:65533:rw-,g::r-x,m::rwx,o::---", ACL_TYPE_DEFAULT)) {
             t.Skip("this file system has no ACLs");
         }
         return t.Zoklad({"--state", t.Path("sub/new.json")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("sub/new.json"))));
         EXPECT_TRUE(Has(AclOf(t.Out("sub/new.json")), "user:65533:rw-")) << AclOf(t.Out("sub/new.json"));
     }},
    {"AFileWithoutAnAclKeepsNoneFromTheFolder",
     [](Scratch& t, const Who&) {
         // The file is there before the folder's default ACL, so it has none;
         // its replacement is made under that ACL.
         fs::create_directory(t.Out("sub"));
         WriteFile(t.Out("sub/s.json"), "old");
         EXPECT_EQ(chmod(t.Path("sub/s.json").c_str(), 0640), 0);
         if (!SetAcl(t.Out("sub"), "u::rwx,u:65533:rw-,g::r-x,m::rwx,o::---", ACL_TYPE_DEFAULT)) {
             t.Skip("this file system has no ACLs");
         }
         return t.Zoklad({"--state", t.Path("sub/s.json")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_TRUE(IsState(ReadFile(t.Out("sub/s.json"))));
         EXPECT_EQ(Mode(t.Out("sub/s.json")), 0640u);
         EXPECT_EQ(AclOf(t.Out("sub/s.json")), "user::rw-\ngroup::r--\nother::---\n");
     }},
};
ROW_TABLE(MetadataKept, kMetadataKept);

// ---------------------------------------------------------------------------
// Every message true: what went out is said, and a full pipe is waited for.

const std::vector<Row> kMessagesTrue = {
    {"WhatWentOutIsSaid",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--keys", "Up", "--state", "/dev/stdout", "--record", "/dev/full"});
     },
     2,
     [](Scratch&, const Who&, const ProgramRun& r) {
         EXPECT_TRUE(IsState(r.out)) << r.out;
         EXPECT_FALSE(Has(r.err, "nothing was written")) << r.err;
         EXPECT_TRUE(Has(r.err, "(no file was replaced; what went to \"/dev/stdout\" stays there)")) << r.err;
     },
     Runs::Once},
    {"ANonBlockingStandardOutputIsWaitedFor",
     [](Scratch& t, const Who&) {
         WriteFile(t.Root() / "walk.keys", LongWalk(13000));
         const std::string walk = Q((t.Root() / "walk.keys").string());
         // The same recording to a file, then to a pipe left non-blocking whose
         // reader comes only once the run has filled it (within a page), or
         // never, after 30 s.
         return Q(t.Program()) + " --headless --keys-file " + walk + " --record " + Q(t.Path("r.keys")) +
                " && python3 -c 'import fcntl, os, sys; "
                "fcntl.fcntl(1, fcntl.F_SETFL, fcntl.fcntl(1, fcntl.F_GETFL) | os.O_NONBLOCK); "
                "os.execv(sys.argv[1], sys.argv[1:])' " +
                Q(t.Program()) + " --headless --keys-file " + walk +
                " --record /dev/stdout | { python3 -c 'import fcntl, struct, termios, time; "
                "size = fcntl.fcntl(0, fcntl.F_GETPIPE_SZ); end = time.monotonic() + 30\n"
                "held = lambda: struct.unpack(\"i\", fcntl.ioctl(0, termios.FIONREAD, bytes(4)))[0]\n"
                "while held() < size - 4096 and time.monotonic() < end: time.sleep(0.01)\n"
                "exit(held() < size - 4096)' && cat >" +
                Q(t.Path("piped.keys")) + "; }";
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun& r) {
         EXPECT_EQ(r.err, "");
         const std::string recorded = ReadFile(t.Out("r.keys"));
         EXPECT_GT(recorded.size(), 500000u);
         EXPECT_EQ(ReadFile(t.Out("piped.keys")), recorded);
     },
     Runs::Once},
};
ROW_TABLE(MessagesTrue, kMessagesTrue);

// ---------------------------------------------------------------------------
// Key scripts read as streams, bounded by the keys kept.

const std::vector<Row> kKeyScriptsAsStreams = {
    {"ARecordingOfControlKeysReplays",
     [](Scratch& t, const Who&) {
         // 45 MB of keys that record as "chr:1", three times their size, checks aside.
         std::string script;
         for (int i = 0; i < 22500000; ++i) script += "\x01\n";
         WriteFile(t.Out("ctrl.keys"), script);
         return Q(t.Program()) + " --headless --keys-file " + Q(t.Path("ctrl.keys")) + " --record " +
                Q(t.Path("r1.keys")) + " && " +
                t.Zoklad({"--keys-file", t.Path("r1.keys"), "--record", t.Path("r2.keys")});
     },
     0,
     [](Scratch& t, const Who&, const ProgramRun&) {
         EXPECT_EQ(KeysOf(ReadFile(t.Out("r1.keys"))).size(), 135000000u);
         EXPECT_EQ(fs::file_size(t.Out("r2.keys")), fs::file_size(t.Out("r1.keys")));
         EXPECT_EQ(std::system(("cmp -s " + Q(t.Path("r1.keys")) + " " + Q(t.Path("r2.keys"))).c_str()), 0);
     },
     Runs::Once},
    {"AnEndlessPipeEndsAtTheBound",
     [](Scratch& t, const Who&) {
         return "yes Up | " + t.Zoklad({"--keys-file", "-"});
     },
     2,
     [](Scratch&, const Who&, const ProgramRun& r) {
         EXPECT_TRUE(Has(r.err, "--keys-file: \"-\" brings the keys typed ahead to more than 33554432")) << r.err;
     },
     Runs::Once},
    {"ADeviceOfOneEndlessToken",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--keys-file", "/dev/zero"});
     },
     2,
     [](Scratch&, const Who&, const ProgramRun& r) {
         EXPECT_TRUE(r.err.starts_with("zoklad: /dev/zero: line 1: unknown key \"\\x00")) << r.err;
     },
     Runs::Once},
};
ROW_TABLE(KeyScriptsAsStreams, kKeyScriptsAsStreams);

// ---------------------------------------------------------------------------
// The settings file is never an output, whatever the name it is given by.

std::string SettingsAs(Scratch& t, const std::string& how) {
    const fs::path folder = t.Root() / "config" / "zoklad";
    fs::create_directories(folder);
    const fs::path settings = folder / "settings.ini";
    if (how != "not there yet") WriteFile(settings, "[window]\n");
    if (how == "link") fs::create_symlink(settings, t.Out("l.ini"));
    if (how == "hard link") fs::create_hard_link(settings, t.Out("h.ini"));
    const std::string path = how == "link"               ? t.Path("l.ini")
                             : how == "hard link"        ? t.Path("h.ini")
                             : how == "another spelling" ? (folder / ".." / "zoklad" / "settings.ini").string()
                                                         : settings.string();
    return "export XDG_CONFIG_HOME=" + Q((t.Root() / "config").string()) + "; " + t.Zoklad({"--state", path});
}

void SettingsKept(Scratch& t, const Who&, const ProgramRun& r) {
    EXPECT_TRUE(Has(r.err, "is the game's settings file")) << r.err;
    const fs::path settings = t.Root() / "config" / "zoklad" / "settings.ini";
    if (fs::exists(settings)) {
        EXPECT_EQ(ReadFile(settings), "[window]\n");
    }
    EXPECT_EQ(t.Listing(t.Root() / "config" / "zoklad").size(), fs::exists(settings) ? 1u : 0u);
}

const std::vector<Row> kSettingsFileRefused = {
    {"ByItsName", [](Scratch& t, const Who&) { return SettingsAs(t, "name"); }, 2, SettingsKept, Runs::Once},
    {"ThroughALink", [](Scratch& t, const Who&) { return SettingsAs(t, "link"); }, 2, SettingsKept, Runs::Once},
    {"ByAHardLink", [](Scratch& t, const Who&) { return SettingsAs(t, "hard link"); }, 2, SettingsKept, Runs::Once},
    {"ByAnotherSpelling", [](Scratch& t, const Who&) { return SettingsAs(t, "another spelling"); }, 2, SettingsKept,
     Runs::Once},
    {"NotThereYet", [](Scratch& t, const Who&) { return SettingsAs(t, "not there yet"); }, 2, SettingsKept, Runs::Once},
};
ROW_TABLE(SettingsFileRefused, kSettingsFileRefused);

// ---------------------------------------------------------------------------
// "-" is standard input, and only a mistake in the options themselves points to
// --help.

constexpr const char* kHint = " (zoklad --help lists the options)\n";

const std::vector<Row> kFilesAndHints = {
    {"KeysFromStandardInput",
     [](Scratch& t, const Who&) {
         WriteFile(t.Root() / "k.keys", "Up Esc\n");
         return t.Zoklad({"--keys-file", "-", "--record", t.Path("r.keys")}) + " <" + Q((t.Root() / "k.keys").string());
     },
     0, [](Scratch& t, const Who&, const ProgramRun&) { EXPECT_EQ(KeysOf(ReadFile(t.Out("r.keys"))), "Up Esc\n"); },
     Runs::Once},
    {"AMissingKeyFileHasNoHint",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--keys-file", t.Path("missing")});
     },
     2, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_FALSE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
    {"ABadKeyFileHasNoHint",
     [](Scratch& t, const Who&) {
         WriteFile(t.Out("bad.keys"), "Lefty\n");
         return t.Zoklad({"--keys-file", t.Path("bad.keys")});
     },
     2, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_FALSE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
    {"AnUnwritableOutputHasNoHint",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--state", t.Path("no/s.json")});
     },
     2, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_FALSE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
    {"ABadOptionHasTheHint", [](Scratch& t, const Who&) { return t.Zoklad({"--bogus"}); }, 2,
     [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_TRUE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
    {"ABadValueHasTheHint",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--scale", "0"});
     },
     2, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_TRUE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
    {"ABadKeysScriptHasTheHint",
     [](Scratch& t, const Who&) {
         return t.Zoklad({"--keys", "Lefty"});
     },
     2, [](Scratch&, const Who&, const ProgramRun& r) { EXPECT_TRUE(r.err.ends_with(kHint)) << r.err; }, Runs::Once},
};
ROW_TABLE(FilesAndHints, kFilesAndHints);

// ---------------------------------------------------------------------------

class OutputFiles : public Scratch {};

TEST_F(OutputFiles, AFifoWithAReaderIsWrittenThroughAndStaysAFifo) {
    // The state fits in the pipe's buffer, so the reader may read after the run.
    const int reader = Fifo("f", true);
    const ProgramRun result = Run(Zoklad({"--state", Path("f")}));
    const std::string read = Drain(reader);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(IsState(read)) << read;
    EXPECT_TRUE(fs::is_fifo(Out("f")));
}

TEST_F(OutputFiles, StandardOutputKeepsTheShellsRedirection) {
    WriteFile(Out("log"), "line 1\n");
    const ProgramRun result =
        Run(Zoklad({"--state", "/dev/stdout", "--record", "/dev/fd/1", "--keys", "Up"}) + " >>" + Q(Path("log")));
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string log = ReadFile(Out("log"));
    EXPECT_TRUE(log.starts_with("line 1\n{\"stage\": ")) << log;
    const std::size_t run = log.find("]}\n# zoklad run ");
    ASSERT_NE(run, std::string::npos) << log;
    EXPECT_EQ(KeysOf(log.substr(run + 3)), "Up\n") << log;
    EXPECT_EQ(Listing(), Set{"log"});
}

TEST_F(OutputFiles, ReadOnlyFolderIsRefusedBeforeTheRun) {
    const fs::path folder = root_ / "sealed";
    if (geteuid() == 0) {
        // Root writes in any folder its permissions forbid; a read-only file system stops it.
        if (!Mount(folder, "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here to make a read-only folder";
        WriteFile(folder / "s.json", "old");
        ASSERT_EQ(std::system(("mount -o remount,ro " + Q(folder.string())).c_str()), 0);
    } else {
        fs::create_directory(folder);
        WriteFile(folder / "s.json", "old");
        fs::permissions(folder, fs::perms(0555));
    }
    const ProgramRun result = Run(Zoklad({"--record", Path("r.keys"), "--state", (folder / "s.json").string()}));
    if (geteuid() != 0) fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    const bool named = Has(result.err, "read-only file system") ||
                       Has(result.err, "directory \"" + folder.string() + "\": permission denied");
    EXPECT_TRUE(named) << result.err;
    EXPECT_EQ(ReadFile(folder / "s.json"), "old");
    EXPECT_EQ(Listing(), Set{});
}

TEST_F(OutputFiles, AFullDiskFailsTheWriteAndLeavesEveryFileAsItWas) {
    const fs::path disk = root_ / "full";
    if (!Mount(disk, "size=64k")) GTEST_SKIP() << "cannot mount a small tmpfs here to fill";
    WriteFile(disk / "s.json", "old");
    WriteFile(Out("r.keys"), "old record");
    {
        // Filled to the last block; the run's checks still pass, as a temporary
        // file takes no block until something is written to it.
        std::ofstream fill(disk / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), block.size())) fill.flush();
    }
    const ProgramRun result =
        Run(Zoklad({"--keys", "Up", "--state", (disk / "s.json").string(), "--record", Path("r.keys")}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    EXPECT_TRUE(Has(result.err, "no space left on device")) << result.err;
    EXPECT_EQ(ReadFile(disk / "s.json"), "old");
    EXPECT_EQ(ReadFile(Out("r.keys")), "old record");
    EXPECT_EQ(Listing(disk), (Set{"fill", "s.json"}));
    EXPECT_EQ(Listing(), Set{"r.keys"});
}

TEST_F(OutputFiles, RunsWritingOneFileAtOnceEachWriteItWhole) {
    constexpr int kRuns = 8;
    std::vector<StartedProgram> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(
            StartedProgram::InShell(Zoklad({"--keys", "Space Enter PgDn Right Space", "--state", Path("s.json")})));
    }
    // A run that finds the file changed under it again and again, as one of
    // eight on a busy machine may, refuses with that alone and leaves it be.
    int wrote = 0;
    for (StartedProgram& run : runs) {
        const ProgramRun result = run.Finish();
        if (result.status == 0) {
            EXPECT_EQ(result.err, "");
            ++wrote;
            continue;
        }
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_TRUE(Has(result.err, "it kept changing while it was being replaced")) << result.err;
    }
    EXPECT_GE(wrote, 1);
    EXPECT_TRUE(IsState(ReadFile(Out("s.json"))));
    EXPECT_EQ(Listing(), Set{"s.json"});
}

// Whether a run has begun its game: it has read its key files and opened its
// outputs (their folder is open in it), and has since had a tenth of a second of
// processor time, far more than the little left before the game takes.
class GameBegun {
public:
    GameBegun(pid_t pid, fs::path outputs) : proc_("/proc/" + std::to_string(pid)), outputs_(std::move(outputs)) {}

    bool operator()() {
        const long now = Ticks();
        if (!ticksWhenOpen_) {
            std::error_code error;
            for (const auto& fd : fs::directory_iterator(proc_ / "fd", error)) {
                if (fs::read_symlink(fd.path(), error) == outputs_) ticksWhenOpen_ = now;
            }
            return false;
        }
        return now - *ticksWhenOpen_ >= sysconf(_SC_CLK_TCK) / 10;
    }

private:
    // Its user and system time in clock ticks: the 14th and 15th fields, the
    // 3rd being the first after the name's ')'.
    long Ticks() const {
        std::ifstream in(proc_ / "stat");
        std::string line;
        std::getline(in, line);
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string skipped;
        for (int field = 3; field < 14; ++field) fields >> skipped;
        long user = 0, system = 0;
        fields >> user >> system;
        return user + system;
    }

    fs::path proc_;
    fs::path outputs_;
    std::optional<long> ticksWhenOpen_;
};

TEST_F(OutputFiles, AHangUpStopsAHeadlessRunWithItsOutputsWritten) {
    // Long enough to be still playing when the signal comes, whatever the build.
    const std::string script = LongWalk(400000);
    WriteFile(root_ / "walk.keys", script);
    StartedProgram run = StartedProgram::InShell(
        Zoklad({"--keys-file", (root_ / "walk.keys").string(), "--state", Path("s.json"), "--record", Path("r.keys")}));
    ASSERT_TRUE(WaitFor(GameBegun(run.Pid(), root_ / "out"))) << "the game never began";
    ASSERT_EQ(kill(run.Pid(), SIGHUP), 0);
    const ProgramRun result = run.Finish();
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string state = ReadFile(Out("s.json"));
    EXPECT_TRUE(IsState(state)) << state;
    EXPECT_TRUE(Has(state, "\"ended\": false")) << state;
    const std::string record = ReadFile(Out("r.keys"));
    EXPECT_TRUE(KeysOf(record).starts_with("Space Enter Left Right")) << record.substr(0, 200);
    EXPECT_LT(KeysOf(record).size(), script.size());  // stopped part of the way through
}

TEST_F(OutputFiles, MessagesAreOneLineWithWhatTheyEchoEscapedAndCut) {
    WriteFile(root_ / "long.keys", "Up " + std::string(1 << 20, 'q') + "\n");
    struct Case {
        Args args;
        std::string shown;  // how the message shows the bad value
        bool hint;          // a mistake in the options, which --help lists
    };
    const Case cases[] = {
        {{"--scale", "\x1b[31m2"}, "\"\\x1b[31m2\"", true},
        {{"--state", Path("a\nb") + "/s.json"}, "a\\x0ab/s.json", false},
        {{"--keys-file", (root_ / "long.keys").string()}, "\"" + std::string(60, 'q') + "...\"", false},
        {{"--bogus\x9b"}, "\"--bogus\\x9b\"", true},
    };
    for (const Case& c : cases) {
        const ProgramRun result = Run(Zoklad(c.args));
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_EQ(result.err.ends_with(kHint), c.hint) << result.err;
        EXPECT_TRUE(Has(result.err, c.shown)) << result.err;
        EXPECT_EQ(result.err.find_first_of("\x1b\x9b"), std::string::npos) << result.err;
        EXPECT_LT(result.err.size(), 250u) << result.err;
    }
}

}  // namespace
