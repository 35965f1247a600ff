// A count of the heap bytes in use and of their peak since it was last
// started. A command may allocate on a thread of its own (an import's
// crossing filter), so the count must not lose what two threads add at once;
// but a locked add on every allocation would slow the reference's many
// small ones more than ours. So the program's own thread counts with plain
// loads and stores, and any other thread apart, with locked adds; the count
// is their sum.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>

class HeapCounter {
public:
    void Grew(std::size_t bytes)
    {
        std::size_t now;
        if (OnMain()) {
            now = main_.load(kRelaxed) + bytes;
            main_.store(now, kRelaxed);
            now += others_.load(kRelaxed);
        } else {
            now = others_.fetch_add(bytes, kRelaxed) + bytes + main_.load(kRelaxed);
        }
        if (now > peak_.load(kRelaxed))
            peak_.store(now, kRelaxed);
    }
    // A block freed on another thread than the one that counted it leaves
    // one part below zero; the sum, in wrapping arithmetic, is right.
    void Shrank(std::size_t bytes)
    {
        if (OnMain())
            main_.store(main_.load(kRelaxed) - bytes, kRelaxed);
        else
            others_.fetch_sub(bytes, kRelaxed);
    }
    std::size_t Current() const { return main_.load(kRelaxed) + others_.load(kRelaxed); }
    std::size_t Peak() const { return peak_.load(kRelaxed); }
    // The peak from now on: the bytes in use now.
    std::size_t StartPeak()
    {
        const std::size_t now = Current();
        peak_.store(now, kRelaxed);
        return now;
    }

private:
    static constexpr auto kRelaxed = std::memory_order_relaxed;
    // Allocations before the program's static objects are made count as
    // another thread's: right, only slower.
    static bool OnMain() { return pthread_equal(pthread_self(), main_thread_) != 0; }
    inline static const pthread_t main_thread_ = pthread_self();
    std::atomic<std::size_t> main_{0}, others_{0}, peak_{0};
};
