// Threads, locks and the queue that hands background results to the game thread.
//
// Threading rule of the platform: all game code runs on the game thread (the thread that called
// FThreadRegistry::SetGameThread, by default the first to ask IsInGameThread). A background
// thread never touches game objects; it pushes plain values into a TQueue that the game thread
// drains once per frame.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/String.h"

class FCriticalSection {
public:
    void Lock() { Mutex.lock(); }
    void Unlock() { Mutex.unlock(); }
    bool TryLock() { return Mutex.try_lock(); }

private:
    std::recursive_mutex Mutex;
};

class FScopeLock {
public:
    explicit FScopeLock(FCriticalSection* InSection) : Section(InSection) { Section->Lock(); }
    ~FScopeLock() { Section->Unlock(); }
    FScopeLock(const FScopeLock&) = delete;
    FScopeLock& operator=(const FScopeLock&) = delete;

private:
    FCriticalSection* Section;
};

// Work for a thread of its own: Init, then Run until it returns, then Exit; Stop asks Run to end.
class FRunnable {
public:
    virtual ~FRunnable() = default;
    virtual bool Init() { return true; }
    virtual uint32 Run() = 0;
    virtual void Stop() {}
    virtual void Exit() {}
};

class FRunnableThread {
public:
    // Starts a thread named Name (the system shows its first 15 characters) running Runnable,
    // which must outlive the thread. Null when the thread cannot start.
    static FRunnableThread* Create(FRunnable* Runnable, const char* Name);
    // Joins the thread if it was not joined yet.
    ~FRunnableThread();

    // With bShouldWait: calls Stop on the runnable and joins the thread.
    void Kill(bool bShouldWait = true);
    void WaitForCompletion();
    const FString& GetThreadName() const { return Name; }
    bool IsRunning() const { return bRunning.load(); }

private:
    FRunnableThread() = default;
    FRunnable* Runnable = nullptr;
    FString Name;
    std::thread Thread;
    std::atomic<bool> bRunning{false};
};

// A queue any thread may push to and pop from.
template <typename T>
class TQueue {
public:
    bool Enqueue(const T& Item) {
        std::lock_guard Guard(Lock);
        Items.push_back(Item);
        return true;
    }
    bool Enqueue(T&& Item) {
        std::lock_guard Guard(Lock);
        Items.push_back(std::move(Item));
        return true;
    }
    bool Dequeue(T& Out) {
        std::lock_guard Guard(Lock);
        if (Items.empty()) return false;
        Out = std::move(Items.front());
        Items.pop_front();
        return true;
    }
    bool IsEmpty() const {
        std::lock_guard Guard(Lock);
        return Items.empty();
    }
    void Empty() {
        std::lock_guard Guard(Lock);
        Items.clear();
    }

private:
    mutable std::mutex Lock;
    std::deque<T> Items;
};

class FThreadRegistry {
public:
    // Marks the calling thread as the game thread.
    static void SetGameThread();
    // The name given at creation, or "" for threads not started through FRunnableThread.
    static FString GetCurrentThreadName();
};

bool IsInGameThread();
