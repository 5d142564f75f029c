#pragma once
// A small pull generator on C++20 coroutines: the body runs up to its next co_yield each time
// the caller asks for a value, so a sequence can follow the game clock one frame at a time.
//
//     for (float t : Interpolate::NewTimer(1)) ...      // or Next() / Current() per frame
#include <coroutine>
#include <exception>
#include <utility>

namespace Odlumex::Utils {

template <class T>
class Generator {
public:
    struct promise_type {
        T value{};
        std::exception_ptr error;

        Generator get_return_object() {
            return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T v) {
            value = std::move(v);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Generator& operator=(Generator&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() {
        if (handle_) handle_.destroy();
    }

    // Runs the body to its next value; false once it has ended.
    bool Next() {
        if (!handle_ || handle_.done()) return false;
        handle_.resume();
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
        return !handle_.done();
    }
    const T& Current() const { return handle_.promise().value; }

    struct Sentinel {};
    class Iterator {
    public:
        explicit Iterator(Generator* g) : g_(g) {}
        const T& operator*() const { return g_->Current(); }
        Iterator& operator++() {
            if (!g_->Next()) g_ = nullptr;
            return *this;
        }
        bool operator==(Sentinel) const { return g_ == nullptr; }

    private:
        Generator* g_;
    };
    Iterator begin() {
        Iterator it(this);
        return ++it;
    }
    Sentinel end() { return {}; }

private:
    explicit Generator(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace Odlumex::Utils
