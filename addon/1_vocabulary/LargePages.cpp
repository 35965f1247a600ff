// The thread that maps the pages of large fresh blocks ahead of their writer.
#include "addon/1_vocabulary/LargePages.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace LargePages {

#if LANTOVA_LARGE_PAGES_MAPPED

namespace {

class Filler {
public:
    void Add(char* block, std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            // Never joined: the thread waits for work for the life of the
            // process, and a block freed at exit has left its list first.
            std::thread([this] { Run(); }).detach();
            started_ = true;
        }
        waiting_.push_back({block, bytes});
        work_.notify_one();
    }

    void Forget(char* block)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
            if (it->block == block) {
                waiting_.erase(it);
                return;
            }
        if (current_ != block)
            return;
        leave_ = true;
        left_.wait(lock, [&] { return current_ != block; });
    }

private:
    struct Job {
        char* block;
        std::size_t bytes;
    };

    void Run()
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !waiting_.empty(); });
            const Job job = waiting_.front();
            waiting_.pop_front();
            current_ = job.block;
            leave_ = false;
            lock.unlock();
            // From the last page back. Each is touched by a compare-exchange
            // of zero with zero: the writer may be writing there, and the
            // exchange never changes what is there. A page already mapped
            // costs a few instructions.
            for (std::size_t at = (job.bytes - 1) / page * page;; at -= page) {
                char expected = 0;
                (void)__atomic_compare_exchange_n(job.block + at, &expected, char{0}, false, __ATOMIC_RELAXED,
                                                  __ATOMIC_RELAXED);
                if (at == 0 || (at % kPage == 0 && Leaving()))
                    break;
            }
            lock.lock();
            current_ = nullptr;
            left_.notify_all();
        }
    }

    bool Leaving()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return leave_;
    }

    std::mutex mutex_;
    std::condition_variable work_, left_;
    std::deque<Job> waiting_;
    char* current_ = nullptr;
    bool leave_ = false;
    bool started_ = false;
};

// Whether any block was ever given: a program that never asks frees its
// blocks without a look at the thread.
std::atomic<bool> gFilling{false};

// Made once and never destroyed: a block may be freed during the exit.
Filler& TheFiller()
{
    static Filler* filler = new Filler;
    return *filler;
}

}  // namespace

void FillFromEnd(void* block, std::size_t bytes)
{
    if (block == nullptr || bytes < kFillMin)
        return;
    gFilling.store(true, std::memory_order_release);
    TheFiller().Add(static_cast<char*>(block), bytes);
}

void ForgetFill(void* block) noexcept
{
    if (gFilling.load(std::memory_order_acquire))
        TheFiller().Forget(static_cast<char*>(block));
}

#else

void FillFromEnd(void*, std::size_t) {}
void ForgetFill(void*) noexcept {}

#endif

}  // namespace LargePages
