#pragma once
// Every event handler runs through Guarded: an error raised by a platform
// operation ends the handler at that point and is shown in the standard error
// box; the program goes on. Nothing is thrown through Qt's own code.
#include <exception>
#include <utility>

#include "ui/modal.h"
#include "ui/text.h"

template <class F>
bool Guarded(F&& handler) {
  try {
    std::forward<F>(handler)();
    return true;
  } catch (const std::exception& e) {
    modal::ShowStandardError(FromFileName(e.what()));
  }
  return false;
}
