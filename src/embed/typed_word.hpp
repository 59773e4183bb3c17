// A typed host word made from a C++ function, as Runtime::DefineWord makes
// one, for code that defines words on a TVornRuntime of its own (the tests
// that run scripts by both readings).
#pragma once

#include "core/host_words.hpp"
#include "vorn/vorn.hpp"

#include <string_view>
#include <type_traits>
#include <utility>

namespace vorn {

template <class Function> TVornHostWord TypedWordOf(std::string_view name, Function function) {
  using Callable = std::decay_t<Function>;
  using Shape = detail::ShapeOf<Callable>;
  static_assert(detail::IsTypedWord(Shape()));
  using Typed = detail::TypedWord<Callable, typename Shape::WordShape,
                                  std::make_index_sequence<Shape::Count>>;
  return TypedHostWordOf(name, Typed::Signature, new Callable(std::move(function)), &Typed::Destroy,
                         &Typed::Invoke);
}

} // namespace vorn
