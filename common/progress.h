#pragma once
// How long operations report progress and learn that the user wants them to stop.

#include <functional>

namespace kvo {

// Progress in percent (0..100). Called when the value changes, and now and then with the same
// value during long steps so that a window can repaint and notice a Cancel click.
using ProgressCallback = std::function<void(int percent)>;

// Asked between steps; true ends the operation as cancelled.
using CancelCheck = std::function<bool()>;

}  // namespace kvo
