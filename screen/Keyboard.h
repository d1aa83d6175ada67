#pragma once
// Keys as the game reads them, and the keyboard buffer that holds them.
#include <cstddef>
#include <deque>
#include <string>

// One character for an ordinary key; character 0 and the PC scan code for an
// extended key (arrows, page keys, F1–F12 ...).
using KeyText = std::string;

inline KeyText OrdinaryKey(int code) { return KeyText(1, static_cast<char>(code)); }
inline KeyText ExtendedKey(int scanCode) { return KeyText{'\0', static_cast<char>(scanCode)}; }

// Like the PC's keyboard buffer it holds 15 keys, and a key typed while it is full
// is dropped: holding a key through a long walk cannot queue minutes of moves.
class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;

    // False when the buffer was full and the key was dropped.
    bool Push(const KeyText& key);
    bool Empty() const { return keys_.empty(); }
    // The oldest key, or "" when there is none.
    KeyText Pop();

private:
    std::deque<KeyText> keys_;
};
