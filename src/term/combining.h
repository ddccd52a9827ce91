#pragma once
// Which code points libvterm 0.1.4 appends to the glyph before them instead of drawing a glyph
// of their own: its table, so that what we count as a mark is what libvterm takes as one.
namespace term {

bool is_combining(char32_t cp);

}  // namespace term
