#pragma once
// How every call of the surroundings that can fail answers: a value, or one
// line saying what was wrong, for the caller to Report or to wrap in a message
// of its own.
#include <optional>
#include <string>
#include <utility>

struct Failure {
    std::string message;  // one line, without the program's name
};

template <class T>
class [[nodiscard]] Result {
public:
    // cppcheck-suppress noExplicitConstructor
    Result(T value) : value_(std::move(value)) {}
    // cppcheck-suppress noExplicitConstructor
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // What went wrong; empty when ok().
    const auto& error() const { return failure_.message; }

private:
    std::optional<T> value_;
    Failure failure_;
};

// A check that has nothing to hand back but whether it passed.
struct Done {};
using Status = Result<Done>;
inline Status Ok() { return Done{}; }
