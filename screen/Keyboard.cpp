/*
 * Keys join at the back and leave at the front, so reads follow typing order.
 */
#include "screen/Keyboard.h"

bool KeyBuffer::Push(const KeyText& key) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
    return true;
}

KeyText KeyBuffer::Pop() {
    if (keys_.empty()) return {};
    KeyText key = keys_.front();
    keys_.pop_front();
    return key;
}
