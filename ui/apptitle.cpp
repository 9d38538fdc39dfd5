/*
 * Keeps the title in a function-local static, made from tarn::kProductName on first use.
 */
#include "ui/apptitle.h"

#include "tarnlib/settings.h"

namespace {

QString& Title() {
  static QString title = QString::fromLatin1(tarn::kProductName);
  return title;
}

}  // namespace

QString ApplicationTitle() { return Title(); }

void SetApplicationTitle(const QString& title) { Title() = title; }
