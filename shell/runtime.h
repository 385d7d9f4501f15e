#pragma once
// The asynchronous run time: command bodies run as tasks on a thread pool;
// anything that touches windows is queued to the main thread.

#include <QString>
#include <functional>

namespace shell {

inline constexpr const char* kLoopClosedError = "runtime error: failed to send message to the webview";

// Runs `task` on a worker thread of the pool.
void spawn(std::function<void()> task);

// Queues `fn` to the main thread's event loop. Returns false when the loop
// no longer accepts work (not started yet is fine; ended is not).
bool post_to_main(std::function<void()> fn);

// Marks the loop as closed; later post_to_main() calls fail.
void close_main_queue();
void open_main_queue();

bool on_main_thread();

}  // namespace shell
