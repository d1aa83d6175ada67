#include "runs/RunRecorder.h"

#include "screen/Platform.h"

namespace {

// Often enough that a run that goes apart is found near where it did, rarely
// enough that the checks stay a small part of the file.
constexpr std::size_t kKeysBetweenChecks = 100;

}  // namespace

void RunRecorder::AtKeyRead(bool textScreen) {
    const std::size_t read = KeysRead().size();
    lastRead_ = read;
    if (!textScreen && (read == 0 || read % kKeysBetweenChecks != 0)) return;
    Keep(checks_, read);
}

bool RunRecorder::AtRest(bool ended) const { return ended || lastRead_ == KeysRead().size(); }

GameCheck RunRecorder::CheckNow() const { return CheckOfGameNow(state_()); }

void RunRecorder::Keep(RunChecks& checks, std::size_t read) const {
    const GameCheck now = CheckNow();
    // The game gives the same variables at every check, which is all Add asks.
    static_cast<void>(checks.Add({read, now.hash}, now.fields, now.progress));
}

std::string RunRecorder::Run(bool ended) const {
    const std::size_t read = KeysRead().size();
    if (!AtRest(ended) || (!checks_.empty() && checks_.back().keysBefore == read)) {
        return FormatRun(KeysRead(), checks_);
    }
    RunChecks checks = checks_;
    Keep(checks, read);
    return FormatRun(KeysRead(), checks);
}
