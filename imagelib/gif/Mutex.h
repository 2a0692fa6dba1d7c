// A plain pthread mutex, and the one process-wide instance that serialises
// every call into giflib: the library keeps no per-call state of its own but
// is not written to be entered from two threads at once, and the decoders of
// different jobs may run on different threads.
#pragma once

#include <pthread.h>

#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class Mutex : private Noncopyable {
  public:
    Mutex() { pthread_mutex_init(&mutex, nullptr); }
    ~Mutex() { pthread_mutex_destroy(&mutex); }
    void lock() { pthread_mutex_lock(&mutex); }
    void unlock() { pthread_mutex_unlock(&mutex); }

  private:
    pthread_mutex_t mutex;  // default attributes: not recursive, so never taken twice by one thread
};

// Holds a Mutex for the lifetime of the object.
class MutexLock : private Noncopyable {
  public:
    explicit MutexLock(Mutex& m) : mutex(m) { mutex.lock(); }
    ~MutexLock() { mutex.unlock(); }

  private:
    Mutex& mutex;
};

// Held around every giflib call of every GIF decoder in the process.
extern Mutex g_gif_mutex;

}  // namespace LumImgLib
