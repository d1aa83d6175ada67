#pragma once
// Keys as the game reads them, and the keyboard buffer that holds them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

// One character for an ordinary key; character 0 and the PC scan code for an
// extended key (arrows, page keys, F1–F12 ...).
using KeyText = std::string;

inline KeyText OrdinaryKey(int code) { return KeyText(1, static_cast<char>(code)); }
inline KeyText ExtendedKey(int scanCode) { return KeyText{'\0', static_cast<char>(scanCode)}; }

// A key in two bytes, for the long lists the runner keeps: a script typed ahead
// and the keys a run read may be millions of keys, and a string each would take
// sixteen times the room.
class Key {
public:
    // Any key's text converts to it, so a list of key texts is a list of keys; text
    // that is no key throws std::invalid_argument.
    // cppcheck-suppress noExplicitConstructor
    Key(const KeyText& text) : bits_(Pack(text)) {}

    KeyText Text() const { return (bits_ & kExtended) != 0 ? ExtendedKey(bits_ & 0xFF) : OrdinaryKey(bits_); }

    friend bool operator==(Key, Key) = default;

private:
    static constexpr std::uint16_t kExtended = 0x100;

    static std::uint16_t Pack(const KeyText& text) {
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]));
        };
        if (text.size() == 1 && text[0] != '\0') return byte(0);
        if (text.size() == 2 && text[0] == '\0') return static_cast<std::uint16_t>(kExtended | byte(1));
        throw std::invalid_argument("not the text of a key");
    }

    std::uint16_t bits_;
};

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
