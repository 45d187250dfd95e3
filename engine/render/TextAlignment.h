// Horizontal and vertical alignment of text inside its box.
#pragma once

namespace ke {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

} // namespace ke
