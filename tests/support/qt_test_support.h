#pragma once
// For the window's tests: the offscreen application and answers to modal windows. Header-only, so that only
// the test programs of the window need Qt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>

namespace k27305::testing {

// Runs the tests of a window test program inside its application, which draws nothing on a screen. The
// application must end before the program's static objects do, so it lives in main, not in a static.
inline int RunWindowTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

// The application of the running test program.
inline QApplication& OffscreenApplication() { return *qApp; }

// Answers the next modal window of type T once it is shown: `answer` fills it in and closes it. Keep the
// object alive until the window has been answered.
class ModalAnswer {
 public:
  template <typename T>
  static std::unique_ptr<ModalAnswer> For(std::function<void(T&)> answer) {
    auto result = std::unique_ptr<ModalAnswer>(new ModalAnswer);
    ModalAnswer* self = result.get();
    QObject::connect(&self->timer_, &QTimer::timeout, [self, answer] {
      if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
        self->timer_.stop();
        self->answered_ = true;
        answer(*window);
      }
    });
    self->timer_.start(10);
    return result;
  }

  bool Answered() const { return answered_; }

 private:
  ModalAnswer() = default;
  QTimer timer_;
  bool answered_ = false;
};

}  // namespace k27305::testing
