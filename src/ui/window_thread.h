#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <optional>
#include <type_traits>
#include <utility>

namespace k27305 {

// Runs `work` on the thread of `context` (the window thread) and returns its result. Called from another
// thread, the caller waits until the window thread has run it; called on that thread, it runs at once.
// The window thread must never wait for the caller meanwhile (it would never answer).
template <typename Work>
auto RunOnWindowThread(QObject* context, Work work) -> std::invoke_result_t<Work> {
  using Result = std::invoke_result_t<Work>;
  if (QThread::currentThread() == context->thread()) return work();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::BlockingQueuedConnection);
  } else {
    std::optional<Result> result;
    QMetaObject::invokeMethod(
        context, [&] { result.emplace(work()); }, Qt::BlockingQueuedConnection);
    return std::move(*result);
  }
}

}  // namespace k27305
