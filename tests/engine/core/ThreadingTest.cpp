/*
 * Runs a producer on a named thread that feeds a queue emptied by the game thread, then checks the
 * lock and the exit flag. The game thread polls until it has 1000 numbers in order, and then ends
 * the producer through Kill.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/core/App.h"
#include "engine/core/Threading.h"

namespace {
// Pushes numbers until stopped, as a receive loop hands packets to the game thread.
class FProducer : public FRunnable {
public:
    // Keeps a reference, so the queue has to outlive the producer.
    explicit FProducer(TQueue<int32>& InQueue) : Queue(InQueue) {}
    uint32 Run() override {
        ThreadName = FThreadRegistry::GetCurrentThreadName();
        int32 N = 0;
        // Having sent its 1000 numbers it idles here until Stop is called, so the thread is still
        // alive when the test kills it.
        while (!bStop) {
            if (N < 1000) Queue.Enqueue(N++);
            else std::this_thread::yield();
        }
        return 0;
    }
    void Stop() override { bStop = true; }
    TQueue<int32>& Queue;
    // Set by one thread and read by another, hence atomic; with a plain bool the loop might never
    // see the change.
    std::atomic<bool> bStop{false};
    FString ThreadName;
};
}  // namespace

TEST(FRunnableThread, NamedThreadFeedsTheQueueInOrder) {
    EXPECT_TRUE(IsInGameThread());
    TQueue<int32> Queue;
    FProducer Producer(Queue);
    std::unique_ptr<FRunnableThread> Thread(FRunnableThread::Create(&Producer, "JIRelay"));
    ASSERT_NE(Thread, nullptr);
    int32 Expected = 0;
    while (Expected < 1000) {
        int32 Value;
        if (Queue.Dequeue(Value)) {
            ASSERT_EQ(Value, Expected++);
        }
    }
    // Kill has to call Stop, as Run has no other way out. It also waits for the thread to end, so
    // ThreadName can be read below without a race.
    Thread->Kill(true);
    EXPECT_FALSE(Thread->IsRunning());
    EXPECT_EQ(Producer.ThreadName, "JIRelay");
    EXPECT_EQ(Thread->GetThreadName(), "JIRelay");
    EXPECT_TRUE(Queue.IsEmpty());

    FCriticalSection Section;
    {
        FScopeLock Lock(&Section);
        FScopeLock Again(&Section);  // the same thread may enter twice
    }
    EXPECT_TRUE(Section.TryLock());
    Section.Unlock();
}

TEST(FPlatformMisc, ExitRequestIsAFlagUnlessForced) {
    // The flag is global to the process, so it is cleared before the test and again after it.
    ResetEngineExitRequest();
    EXPECT_FALSE(IsEngineExitRequested());
    FPlatformMisc::RequestExit(false);
    EXPECT_TRUE(IsEngineExitRequested());
    ResetEngineExitRequest();
    EXPECT_FALSE(FPlatformMisc::GetComputerName().IsEmpty());
}
