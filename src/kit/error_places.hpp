// vornkit run's account of errors: the place of every error message a run
// writes, with the nested runs that led there, as lines for standard error.
//
// It listens to the runtime's run log, which learns the place of an error
// from the program's table of sites only when the error happens: runs that
// meet no error cost nothing more.
#pragma once

#include "kit/lines.hpp"

#include "core/run_log.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::kit {

class TKitErrorPlaces {
public:
  using TWrite = std::function<void(std::string_view lines)>;

  // Attaches to `runtime` for the script `script` (the text that runs), whose
  // places are written as `name:line:column`.
  TKitErrorPlaces(TVornRuntime& runtime, std::string_view script, std::string name, TWrite write);
  ~TKitErrorPlaces();
  TKitErrorPlaces(const TKitErrorPlaces&) = delete;
  TKitErrorPlaces& operator=(const TKitErrorPlaces&) = delete;

  // Writes what is still to be written; call when the run is over.
  void Finish();
  // How many error messages the runs wrote.
  size_t Count() const { return log_.Count; }

  // Nested runs named around a place, at most; past them a count.
  static constexpr size_t kShownRuns = 4;

private:
  static void Tell(void* context, const TVornErrorRecord& record);
  void Write(const TVornErrorRecord& record);
  // The runs around the error that can be named, innermost first, at most
  // kShownRuns of them.
  std::vector<std::string> RunsAround(const TVornErrorRecord& record);
  std::string Place(size_t offset) const;
  const std::vector<size_t>& BlocksAroundCached(size_t offset, size_t from, size_t to);

  TVornRuntime& runtime_;
  std::string_view script_;
  std::string name_;
  TWrite write_;
  TKitLines lines_;
  TVornRunLog log_;
  TVornRunLog* outer_;
  // Errors met in a loop meet the same place again and again.
  std::unordered_map<size_t, std::vector<size_t>> blocks_;
};

} // namespace vorn::kit
