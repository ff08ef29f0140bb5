/*
 * Runs an FRunnable on a thread of its own and tracks which thread counts as the game thread. The
 * new thread calls Init and, if that succeeds, Run and then Exit. Kill calls Stop whether or not
 * it waits, and deleting the object from another thread blocks until Run has returned.
 */
#include "engine/core/Threading.h"

#include <pthread.h>

namespace {
std::atomic<std::thread::id> GGameThread{};
thread_local FString GThreadName;
}  // namespace

FRunnableThread* FRunnableThread::Create(FRunnable* Runnable, const char* Name) {
    if (!Runnable) return nullptr;
    FRunnableThread* Thread = new FRunnableThread;
    Thread->Runnable = Runnable;
    Thread->Name = Name ? Name : "";
    Thread->bRunning = true;
    try {
        Thread->Thread = std::thread([Thread] {
            GThreadName = Thread->Name;
            // Linux rejects thread names longer than 15 bytes plus the terminator, so the system
            // gets a cut name while GThreadName keeps it whole.
            pthread_setname_np(pthread_self(), *Thread->Name.Left(15));
            if (Thread->Runnable->Init()) {
                Thread->Runnable->Run();
                Thread->Runnable->Exit();
            }
            Thread->bRunning = false;
        });
    } catch (...) {
        delete Thread;
        return nullptr;
    }
    return Thread;
}

FRunnableThread::~FRunnableThread() { WaitForCompletion(); }

void FRunnableThread::Kill(bool bShouldWait) {
    if (Runnable) Runnable->Stop();
    if (bShouldWait) WaitForCompletion();
}

void FRunnableThread::WaitForCompletion() {
    if (!Thread.joinable()) return;
    // A thread cannot join itself; let it finish on its own.
    if (Thread.get_id() == std::this_thread::get_id()) Thread.detach();
    else Thread.join();
}

void FThreadRegistry::SetGameThread() { GGameThread = std::this_thread::get_id(); }

FString FThreadRegistry::GetCurrentThreadName() { return GThreadName; }

bool IsInGameThread() {
    // A default id stands for no thread, so the exchange succeeds only while no game thread is
    // set.
    std::thread::id Expected{};
    const std::thread::id Self = std::this_thread::get_id();
    // The first thread to ask becomes the game thread unless one was set.
    GGameThread.compare_exchange_strong(Expected, Self);
    return GGameThread.load() == Self;
}
