// Variables a test changes, given back when the keeper goes out of scope, however the
// test ends (a failed assertion returns from the test body at once).
#pragma once

#include <tuple>

template <class... T>
class TKept_Values {
 public:
  explicit TKept_Values(T&... Values) : Places(Values...), Kept(Values...) {}
  ~TKept_Values() { Places = Kept; }
  TKept_Values(const TKept_Values&) = delete;
  TKept_Values& operator=(const TKept_Values&) = delete;

 private:
  std::tuple<T&...> Places;
  std::tuple<T...> Kept;
};
