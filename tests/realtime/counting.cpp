// The stand-ins: the executable's own definitions of the C library's functions come
// first for every caller in the process (it is linked to export them), and each hands on
// to the real one. Counting only touches a thread-local, so it allocates and locks nothing
// itself.
#include "counting.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <ctime>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace kolvex::testing {
namespace {

thread_local bool counting = false;
thread_local Calls calls;

void allocation() {
  if (counting) ++calls.allocations;
}
void release() {
  if (counting) ++calls.frees;
}
void lock() {
  if (counting) ++calls.locks;
}

// The real function behind a stand-in, looked up on its first call (not at start-up,
// which may be later than the first lock some other start-up code takes).
template <typename F>
F real(std::atomic<void*>& slot, const char* name) {
  void* f = slot.load(std::memory_order_acquire);
  if (f == nullptr) {
    f = dlsym(RTLD_NEXT, name);
    slot.store(f, std::memory_order_release);
  }
  return reinterpret_cast<F>(f);
}

}  // namespace

void startCounting() {
  calls = {};
  counting = true;
}

Calls stopCounting() {
  counting = false;
  return calls;
}

}  // namespace kolvex::testing

using namespace kolvex::testing;

extern "C" {

void* malloc(std::size_t n) {
  allocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  allocation();
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
  allocation();
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  allocation();
  return __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  allocation();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t n) {
  allocation();
  *p = __libc_memalign(alignment, n);
  return *p == nullptr ? 12 /* ENOMEM */ : 0;
}
void free(void* p) {
  release();
  __libc_free(p);
}

int pthread_mutex_lock(pthread_mutex_t* m) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_mutex_t*)>(slot, "pthread_mutex_lock")(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_mutex_t*)>(slot, "pthread_mutex_trylock")(m);
}
int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_mutex_t*, const timespec*)>(slot, "pthread_mutex_timedlock")(m, t);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_rdlock")(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_rwlock_t*)>(slot, "pthread_rwlock_wrlock")(l);
}
int pthread_spin_lock(pthread_spinlock_t* l) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_spinlock_t*)>(slot, "pthread_spin_lock")(l);
}
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_cond_t*, pthread_mutex_t*)>(slot, "pthread_cond_wait")(c, m);
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)>(
      slot, "pthread_cond_timedwait")(c, m, t);
}
int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock,
                           const timespec* t) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)>(
      slot, "pthread_cond_clockwait")(c, m, clock, t);
}
int sem_wait(sem_t* s) {
  lock();
  static std::atomic<void*> slot{nullptr};
  return real<int (*)(sem_t*)>(slot, "sem_wait")(s);
}

}  // extern "C"
