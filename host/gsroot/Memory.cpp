#include "host/gsroot/Memory.hpp"

#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// A handle is a master pointer that lives as long as the handle; the block it
// points to may move on reallocation.
struct BlockInfo {
    GSSize size = 0;
    const char* origin = "";
};

struct Registry {
    std::unordered_map<GSHandle, BlockInfo> handles;
    std::unordered_map<GSPtr, BlockInfo> pointers;
    long allocations = 0;
    long failAt = 0;  // absolute allocation number that fails, 0 = none
    long long failAbove = -1;
    bool moveOnRealloc = false;
};

Registry& Reg()
{
    static Registry* reg = new Registry;  // never destroyed: static destructors may still free blocks
    return *reg;
}

// Counts one allocation and answers whether it must fail.
bool AllocationFails(long long size)
{
    Registry& r = Reg();
    ++r.allocations;
    if (r.failAt != 0 && r.allocations == r.failAt) {
        r.failAt = 0;
        return true;
    }
    return r.failAbove >= 0 && size > r.failAbove;
}

char* NewBlock(GSSize size)
{
    // malloc(0) may answer null; a 0-byte handle is still a valid handle.
    char* block = static_cast<char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    if (block != nullptr)
        std::memset(block, 0, size > 0 ? static_cast<std::size_t>(size) : 1);
    return block;
}

}  // namespace

GSHandle BMAllocateHandle(GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    if (size < 0) {
        HostLog::RecordViolation("BMAllocateHandle", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;
    char* block = NewBlock(size);
    if (block == nullptr)
        return nullptr;
    auto* master = static_cast<GSHandle>(std::malloc(sizeof(char*)));
    if (master == nullptr) {
        std::free(block);
        return nullptr;
    }
    *master = block;
    Reg().handles[master] = {size, "BMAllocateHandle"};
    return master;
}

GSHandle BMReallocHandle(GSHandle handle, GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    Registry& r = Reg();
    auto it = r.handles.find(handle);
    if (handle == nullptr || it == r.handles.end()) {
        HostLog::RecordViolation("BMReallocHandle", "unknown handle");
        return nullptr;
    }
    if (size < 0) {
        HostLog::RecordViolation("BMReallocHandle", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;  // the old block stays valid and the caller's
    const GSSize old = it->second.size;
    if (size > old && !r.moveOnRealloc) {
        // Growth goes through the C allocator, which can often extend in
        // place: lists grow one element at a time, and copying the whole
        // block on every step made long lists quadratic.
        char* block = static_cast<char*>(std::realloc(*handle, static_cast<std::size_t>(size)));
        if (block == nullptr)
            return nullptr;
        std::memset(block + old, 0, static_cast<std::size_t>(size - old));
        *handle = block;
    } else if (r.moveOnRealloc || size > old) {
        char* block = NewBlock(size);
        if (block == nullptr)
            return nullptr;
        std::memcpy(block, *handle, static_cast<std::size_t>(old < size ? old : size));
        std::free(*handle);
        *handle = block;
    } else if (size < old / 2) {
        // A block cut to less than half gives the rest back: a list emptied
        // after a large command would otherwise hold its peak for good.
        char* block = static_cast<char*>(std::realloc(*handle, size > 0 ? static_cast<std::size_t>(size) : 1));
        if (block != nullptr)
            *handle = block;
        else
            std::memset(*handle + size, 0, static_cast<std::size_t>(old - size));
    } else if (size < old) {
        // Shrinking in place keeps the block; clear the tail so a later growth reads zeros.
        std::memset(*handle + size, 0, static_cast<std::size_t>(old - size));
    }
    it->second.size = size;
    it->second.origin = "BMReallocHandle";
    return handle;
}

GSSize BMGetHandleSize(GSHandle handle)
{
    auto& handles = Reg().handles;
    auto it = handles.find(handle);
    if (it == handles.end()) {
        HostLog::RecordViolation("BMGetHandleSize", "unknown handle");
        return 0;
    }
    return it->second.size;
}

void BMKillHandle(GSHandle handle)
{
    if (handle == nullptr)
        return;
    auto& handles = Reg().handles;
    auto it = handles.find(handle);
    if (it == handles.end()) {
        HostLog::RecordViolation("BMKillHandle", "handle freed twice or not the host's");
        return;
    }
    std::free(*handle);
    std::free(handle);
    handles.erase(it);
}

GSPtr BMAllocatePtr(GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    if (size < 0) {
        HostLog::RecordViolation("BMAllocatePtr", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;
    char* block = NewBlock(size);
    if (block != nullptr)
        Reg().pointers[block] = {size, "BMAllocatePtr"};
    return block;
}

void BMKillPtr(GSPtr ptr)
{
    if (ptr == nullptr)
        return;
    auto& pointers = Reg().pointers;
    auto it = pointers.find(ptr);
    if (it == pointers.end()) {
        HostLog::RecordViolation("BMKillPtr", "pointer freed twice or not the host's");
        return;
    }
    std::free(ptr);
    pointers.erase(it);
}

GSSize BMGetPtrSize(GSPtr ptr)
{
    auto& pointers = Reg().pointers;
    auto it = pointers.find(ptr);
    if (it == pointers.end()) {
        HostLog::RecordViolation("BMGetPtrSize", "unknown pointer");
        return 0;
    }
    return it->second.size;
}

void BNMoveMemory(void* dst, const void* src, std::size_t n)
{
    if (n > 0)
        std::memmove(dst, src, n);
}

void BNZeroMemory(void* dst, std::size_t n)
{
    if (n > 0)
        std::memset(dst, 0, n);
}

namespace HostMemory {

std::size_t LiveHandles() { return Reg().handles.size(); }
std::size_t LivePointers() { return Reg().pointers.size(); }

std::vector<std::string> LiveBlocks()
{
    std::vector<std::string> out;
    for (const auto& [h, info] : Reg().handles)
        out.push_back(std::string(info.origin) + " handle of " + std::to_string(info.size) + " bytes");
    for (const auto& [p, info] : Reg().pointers)
        out.push_back(std::string(info.origin) + " pointer of " + std::to_string(info.size) + " bytes");
    return out;
}

void FailNthAllocation(long k)
{
    Registry& r = Reg();
    r.failAt = k > 0 ? r.allocations + k : 0;
}

void FailAllocationsAbove(long long bytes) { Reg().failAbove = bytes; }
void MoveOnRealloc(bool on) { Reg().moveOnRealloc = on; }
long AllocationCount() { return Reg().allocations; }

void ResetHooks()
{
    Registry& r = Reg();
    r.failAt = 0;
    r.failAbove = -1;
    r.moveOnRealloc = false;
}

}  // namespace HostMemory
