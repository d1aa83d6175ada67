#pragma once
// What the run session's tests play with: the real game as a session plays it,
// the keys of a key script, and a player at a window who types them turn by
// turn.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/KeyScript.h"
#include "runs/RunSession.h"

inline constexpr SessionGame kGame{PlayGame, GameVariables, ResetGameState};

// The keys of a script that reads; one that does not fails the test.
inline std::vector<Key> ScriptKeys(std::string_view script) {
    const Result<std::vector<Key>> keys = ParseKeyScript(script, "test");
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? *keys : std::vector<Key>{};
}

// The player at a window, at each wait for a key: the next turn's keys, or its
// moves reported to the session, which hands back to the game at once when they
// take it elsewhere. With no turns left the run stops. The notes shown are kept.
class SessionPlayer final : public Backend {
public:
    struct Turn {
        std::string keys;
        std::vector<RunnerKey> moves = {};
    };

    SessionPlayer(RunSession& session, std::vector<Turn> turns)
        : session_(session), turns_(turns.begin(), turns.end()) {}

    void PumpEvents(KeyBuffer& keys) override {
        for (const Key& key : arriving_) keys.Push(key.Text());
        arriving_.clear();
    }
    void Pause(double) override {
        if (!awaited_) ++pausesBeforeAwaiting;
    }
    void AwaitInput(KeyBuffer& keys) override {
        awaited_ = true;
        while (arriving_.empty()) {
            if (turns_.empty()) throw RunStop{false};
            const Turn turn = turns_.front();
            turns_.pop_front();
            arriving_ = ScriptKeys(turn.keys);
            if (!turn.moves.empty() && session_.Move(turn.moves)) return;
        }
        PumpEvents(keys);
    }
    void ShowNote(const std::string& note) override { notes.push_back(note); }

    std::vector<std::string> notes;
    // The game's pauses before it first waited for a key here: a game taken
    // over plays none of the keys it kept on the player's screen.
    int pausesBeforeAwaiting = 0;

private:
    RunSession& session_;
    std::deque<Turn> turns_;
    std::vector<Key> arriving_;
    bool awaited_ = false;
};
